/*
 * Fetches web addresses and local files on background threads and hands the results over on the
 * thread that pumps frames. Send builds a shared State, counts it as outstanding and queues it in
 * a lane; a worker thread fills in the result and moves it to the completed list. PumpCompleted,
 * run by a frame hook, then marks it delivered and calls its callbacks. Handles report a result
 * only after that delivery, so a finished request still looks in progress until the next pump. A
 * refused address takes the same route without visiting a thread.
 */
#include "engine/net/WebRequest.h"

#include "engine/core/Files.h"
#include "engine/frame/FrameHooks.h"
#include "engine/log/Log.h"
#include "engine/net/FileUrl.h"
#include "engine/platform/CurlTransfer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Engine {

struct WebRequest::State {
    std::string url;
    WebRequestKind kind = WebRequestKind::Text;
    double timeoutSeconds = WebRequest::kDefaultTimeoutSeconds;
    std::size_t maxBytes = WebRequest::kDefaultMaxBytes;
    std::string localPath;
    // Atomic because Abort and Stop set it while a worker thread may be reading it.
    std::atomic<bool> abort{false};
    // Written by the worker; read by the main thread only after delivery (the worker's
    // mutex orders the two).
    WebRequestResult result = WebRequestResult::InProgress;
    std::string error;
    std::vector<std::uint8_t> bytes;
    long responseCode = 0;
    bool finished = false; // guarded by the worker's mutex
    // Main thread only.
    bool delivered = false;
    // Filled by OnComplete until delivery, then emptied by PumpCompleted. No lock guards it.
    std::vector<std::function<void(const WebRequest &)>> callbacks;
};

namespace {

using StatePtr = std::shared_ptr<WebRequest::State>;

// The web workers, in two lanes: local files on a thread of their own, so that a song's audio
// or the dialogue theme never waits behind a slow server, and web addresses on up to
// kNetworkLanes threads side by side. Threads start when first needed.
class Worker final {
public:
    static constexpr int kNetworkLanes = 4;

    ~Worker() { Stop(); }

    // An empty localPath is what marks a request as a web one, both here and in Run. A new thread
    // starts only if the lane has no idle one and is below its limit; with four network threads
    // busy, a fifth request stays queued until one of them loops round.
    void Enqueue(const StatePtr &state) {
        std::lock_guard lock(mutex);
        Lane &lane = state->localPath.empty() ? network : local;
        // Done under the mutex and before the first web request is queued, so no network thread
        // can start a transfer ahead of it.
        if (!curlReady && state->localPath.empty()) {
            CurlTransfer::GlobalInit();
            curlReady = true;
        }
        lane.queue.push_back(state);
        if (lane.idle == 0 && static_cast<int>(lane.threads.size()) < lane.maxThreads) {
            lane.threads.emplace_back([this, &lane] { Loop(lane); });
        } else {
            lane.wake.notify_one();
        }
    }

    // For a request that failed before reaching a worker: delivered at the next pump.
    void CompleteNow(const StatePtr &state) {
        std::lock_guard lock(mutex);
        state->finished = true;
        completed.push_back(state);
        finishedSignal.notify_all();
    }

    // Blocks the caller until the request is finished. Finishing signals with notify_all, since
    // several waiters may each be waiting for a different request.
    void WaitFinished(const WebRequest::State &state) {
        std::unique_lock lock(mutex);
        finishedSignal.wait(lock, [&] { return state.finished; });
    }

    // Moves the finished requests into out (which is empty); the caller delivers them.
    void TakeCompleted(std::vector<StatePtr> &out) {
        // Only the swap happens under the lock. Callbacks run later without it, so they may send
        // new requests, which need the same mutex.
        std::lock_guard lock(mutex);
        out.swap(completed);
    }

    // Ends the threads without dropping requests: queued ones stay queued, and the threads drain
    // them as aborted before they exit, so each still reaches the completed list. Afterwards the
    // worker can be used again, as the next Enqueue starts new threads.
    void Stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            for (Lane *lane : {&local, &network}) {
                for (const StatePtr &s : lane->queue) {
                    s->abort = true;
                }
                for (const StatePtr &s : lane->running) {
                    s->abort = true;
                }
                lane->wake.notify_all();
                for (std::thread &t : lane->threads) {
                    // The threads are moved out so that they can be joined with the mutex
                    // released. Loop needs that mutex to finish, and joining while holding it
                    // would deadlock.
                    threads.push_back(std::move(t));
                }
                lane->threads.clear();
            }
        }
        for (std::thread &t : threads) {
            t.join();
        }
        std::lock_guard lock(mutex);
        local.idle = 0;
        network.idle = 0;
        stopping = false;
    }

    // Requests sent but not yet delivered, including those a worker has already finished. Send
    // adds one and PumpCompleted takes it off.
    std::atomic<int> outstanding{0};
    // The frame hook that delivers; present only while requests are outstanding, so an idle
    // frame pays nothing for it.
    int hookId = 0;
    // Stops a callback that calls PumpCompleted from swapping the delivering list while the outer
    // call is iterating over it.
    bool pumping = false;
    std::vector<StatePtr> delivering;

private:
    struct Lane {
        explicit Lane(int most) : maxThreads(most) {}
        const int maxThreads;
        std::deque<StatePtr> queue;
        // Requests taken off the queue but not finished. Stop needs this list to abort transfers
        // that are already under way.
        std::vector<StatePtr> running;
        std::vector<std::thread> threads;
        int idle = 0;
        std::condition_variable wake;
    };

    void Loop(Lane &lane) {
        for (;;) {
            StatePtr s;
            {
                std::unique_lock lock(mutex);
                ++lane.idle;
                // The predicate covers wake-ups without work, and requests queued while this
                // thread was busy: it then does not sleep at all.
                lane.wake.wait(lock, [&] { return stopping || !lane.queue.empty(); });
                --lane.idle;
                // An empty queue here means the worker is stopping. While requests remain the
                // thread keeps going even then, so that none is left unfinished.
                if (lane.queue.empty()) {
                    return;
                }
                s = lane.queue.front();
                lane.queue.pop_front();
                lane.running.push_back(s);
            }
            // Runs without the lock, so that a slow transfer holds up neither Enqueue nor the
            // other threads. Taking the mutex afterwards publishes what Run wrote before finished
            // is set.
            Run(*s);
            std::lock_guard lock(mutex);
            s->finished = true;
            completed.push_back(s);
            lane.running.erase(std::find(lane.running.begin(), lane.running.end(), s));
            finishedSignal.notify_all();
        }
    }

    // Looks only at the leading bytes, so a damaged image can still pass. The size tests come
    // first to keep a short body from being read past its end.
    static bool IsImage(const std::vector<std::uint8_t> &b) {
        static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        bool isPng = b.size() >= sizeof png && std::memcmp(b.data(), png, sizeof png) == 0;
        bool isJpeg = b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff;
        return isPng || isJpeg;
    }

    static bool IsAudio(const std::vector<std::uint8_t> &b) {
        bool isOgg = b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
        // Twelve bytes are needed: "RIFF", four bytes of chunk size that are skipped, then "WAVE"
        // at offset 8.
        bool isWav = b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 &&
                     std::memcmp(b.data() + 8, "WAVE", 4) == 0;
        return isOgg || isWav;
    }

    // Carries out one request on a worker thread and leaves its outcome in the State. It must set
    // a result on each path, or the request would be delivered as still in progress. Text and
    // Bytes requests skip the content checks at the end.
    static void Run(WebRequest::State &s) {
        if (s.abort) {
            s.result = WebRequestResult::ConnectionError;
            s.error = "Request aborted";
            return;
        }
        if (!s.localPath.empty()) {
            std::string why;
            std::optional<std::vector<std::uint8_t>> data =
                ReadFileBytes(s.localPath, &why, s.maxBytes);
            if (!data) {
                s.result = WebRequestResult::ConnectionError;
                s.error = "Cannot read the local file " + why;
                return;
            }
            s.bytes = std::move(*data);
        } else {
            CurlTransferResult r = CurlTransfer::Get(s.url, s.timeoutSeconds, s.abort, s.maxBytes);
            // Code, body and error are stored before the outcome is examined, so a request that
            // fails with an HTTP error still offers the server's response.
            s.responseCode = r.responseCode;
            s.bytes = std::move(r.body);
            s.error = std::move(r.error);
            switch (r.outcome) {
            case CurlTransferResult::Outcome::Success:
                break;
            case CurlTransferResult::Outcome::HttpError:
                s.result = WebRequestResult::ProtocolError;
                return;
            case CurlTransferResult::Outcome::ConnectionError:
            case CurlTransferResult::Outcome::Aborted:
                s.result = WebRequestResult::ConnectionError;
                return;
            }
        }
        if (s.kind == WebRequestKind::Texture && !IsImage(s.bytes)) {
            s.result = WebRequestResult::DataProcessingError;
            s.error = "The data is not a PNG or JPEG image";
            return;
        }
        if (s.kind == WebRequestKind::AudioClip && !IsAudio(s.bytes)) {
            s.result = WebRequestResult::DataProcessingError;
            s.error = "The data is not an OGG Vorbis or WAV file";
            return;
        }
        s.result = WebRequestResult::Success;
    }

    std::mutex mutex;
    std::condition_variable finishedSignal;
    std::vector<StatePtr> completed;
    Lane local{1};
    Lane network{kNetworkLanes};
    bool stopping = false;
    bool curlReady = false;
};

// Created on first use. Its destructor at program exit stops and joins the threads, but delivers
// nothing.
Worker &TheWorker() {
    static Worker worker;
    return worker;
}

std::atomic<double> defaultTimeoutSeconds{WebRequest::kDefaultTimeoutSeconds};

// The address as it may appear in the log: no user name or password, no query or fragment
// (where tokens and keys travel).
std::string Redacted(const std::string &url) {
    std::string shown = url.substr(0, url.find_first_of("?#"));
    std::size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        std::size_t hostStart = scheme + 3;
        std::size_t pathStart = shown.find('/', hostStart);
        std::size_t at =
            shown.rfind('@', pathStart == std::string::npos ? shown.size() : pathStart);
        // The search runs backwards from the first slash after the host, so an "@" in the path is
        // left alone: behind the scheme, "user@host/a@b" becomes "host/a@b".
        if (at != std::string::npos && at >= hostStart) {
            shown.erase(hostStart, at + 1 - hostStart);
        }
    }
    return shown;
}

// A static object, so that accessors returning a reference have something lasting to refer to when
// there is no result or no State.
const std::string &EmptyText() {
    static const std::string empty;
    return empty;
}

const std::vector<std::uint8_t> &EmptyBytes() {
    static const std::vector<std::uint8_t> empty;
    return empty;
}

} // namespace

WebRequest WebRequest::Get(std::string url, double timeoutSeconds, std::size_t maxBytes) {
    return Send(WebRequestKind::Text, std::move(url), timeoutSeconds, maxBytes);
}

WebRequest WebRequest::GetBytes(std::string url, double timeoutSeconds, std::size_t maxBytes) {
    return Send(WebRequestKind::Bytes, std::move(url), timeoutSeconds, maxBytes);
}

WebRequest WebRequest::GetTexture(std::string url, double timeoutSeconds, std::size_t maxBytes) {
    return Send(WebRequestKind::Texture, std::move(url), timeoutSeconds, maxBytes);
}

WebRequest WebRequest::GetAudioClip(std::string url, double timeoutSeconds, std::size_t maxBytes) {
    return Send(WebRequestKind::AudioClip, std::move(url), timeoutSeconds, maxBytes);
}

// The four Get functions differ only in the kind they pass here. Failures are not reported by the
// call: even a refused address gives a handle that is in progress until the next pump. The hook id
// and the callbacks have no lock, so sending belongs on the thread that pumps.
WebRequest WebRequest::Send(WebRequestKind kind, std::string url, double timeoutSeconds,
                            std::size_t maxBytes) {
    auto s = std::make_shared<State>();
    s->url = std::move(url);
    s->kind = kind;
    s->maxBytes = maxBytes > 0 ? maxBytes : kDefaultMaxBytes;
    // A negative timeout means the current default, copied now, so a later SetDefaultTimeout does
    // not affect this request. Zero is passed on as it is.
    s->timeoutSeconds = timeoutSeconds < 0 ? defaultTimeout() : timeoutSeconds;
    Worker &worker = TheWorker();
    // Counted before queueing, because PumpCompleted returns early when the count is zero.
    worker.outstanding.fetch_add(1);
    if (worker.hookId == 0) {
        // Early in the frame, so that a routine awaiting the request resumes in that frame.
        worker.hookId = FrameHooks::Add(
            FramePhase::BeginFrame, "web requests", [] { WebRequest::PumpCompleted(); }, -100);
    }

    std::string refusal;
    if (FileUrl::IsFileUrl(s->url)) {
        std::optional<std::string> path = FileUrl::ToLocalPath(s->url, &refusal);
        if (path) {
            s->localPath = std::move(*path);
        } else {
            refusal = "Refused file address: " + refusal;
        }
    } else if (!CurlTransfer::IsWebAddress(s->url)) {
        // Only picks the wording of the refusal; the address has been rejected already.
        bool looksWeb = s->url.rfind("http://", 0) == 0 || s->url.rfind("https://", 0) == 0;
        refusal = looksWeb ? "Malformed web address (spaces and control characters must be "
                             "percent-escaped, and a host is needed)"
                           : "Unsupported address: only http://, https:// and file:/// can be "
                             "fetched";
    }
    if (!refusal.empty()) {
        s->result = WebRequestResult::ConnectionError;
        s->error = std::move(refusal);
        worker.CompleteNow(s);
    } else {
        worker.Enqueue(s);
    }
    return WebRequest(std::move(s));
}

void WebRequest::SetDefaultTimeout(double seconds) {
    defaultTimeoutSeconds = seconds < 0 ? kDefaultTimeoutSeconds : seconds;
}

double WebRequest::defaultTimeout() {
    return defaultTimeoutSeconds.load();
}

// Depends on delivered, not finished, so the fields written by the worker are read only after the
// pump has taken the mutex.
bool WebRequest::isDone() const {
    return state && state->delivered;
}

WebRequestResult WebRequest::result() const {
    return isDone() ? state->result : WebRequestResult::InProgress;
}

const std::string &WebRequest::error() const {
    return isDone() ? state->error : EmptyText();
}

// Copies the bytes unchanged, with no check of their encoding. The result is empty until delivery.
std::string WebRequest::text() const {
    const std::vector<std::uint8_t> &b = bytes();
    return std::string(b.begin(), b.end());
}

const std::vector<std::uint8_t> &WebRequest::bytes() const {
    return isDone() ? state->bytes : EmptyBytes();
}

// Stays 0 for local files and refused addresses, as only a web transfer sets it.
long WebRequest::responseCode() const {
    return isDone() ? state->responseCode : 0;
}

const std::string &WebRequest::url() const {
    return state ? state->url : EmptyText();
}

// Empty for web addresses and refused ones. Like the url, it is set before Send returns and can be
// read before delivery.
const std::string &WebRequest::localPath() const {
    return state ? state->localPath : EmptyText();
}

WebRequestKind WebRequest::kind() const {
    return state ? state->kind : WebRequestKind::Text;
}

// Only raises a flag. The request is still finished and delivered with its callbacks, and one that
// has already finished keeps its result.
void WebRequest::Abort() {
    if (state) {
        state->abort = true;
    }
}

// After delivery the callback runs at once, inside this call; before it, the callback is kept for
// the pump. An empty function is dropped, since calling it would throw.
void WebRequest::OnComplete(std::function<void(const WebRequest &)> callback) {
    if (!state || !callback) {
        return;
    }
    if (state->delivered) {
        callback(*this);
    } else {
        state->callbacks.push_back(std::move(callback));
    }
}

// Returning from here does not make isDone true: PumpCompleted must still run to deliver the
// result.
void WebRequest::WaitForWorker() const {
    if (state) {
        TheWorker().WaitFinished(*state);
    }
}

void WebRequest::PumpCompleted() {
    Worker &worker = TheWorker();
    if (worker.outstanding.load() == 0 || worker.pumping) {
        return;
    }
    // Reset even if a callback throws, so that later frames still deliver.
    struct PumpGuard {
        Worker &w;
        ~PumpGuard() {
            w.delivering.clear();
            w.pumping = false;
            // Checked after the callbacks, so the hook stays if one of them has sent a new
            // request.
            if (w.outstanding.load() == 0 && w.hookId != 0) {
                FrameHooks::Remove(w.hookId);
                w.hookId = 0;
            }
        }
    } guard{worker};
    worker.pumping = true;
    worker.TakeCompleted(worker.delivering);
    for (StatePtr &s : worker.delivering) {
        // Set before the callbacks run, so that the handle they receive shows its result and an
        // OnComplete made inside one is called directly.
        s->delivered = true;
        worker.outstanding.fetch_sub(1);
        if (s->result != WebRequestResult::Success) {
            // The asker decides what a failure means (the ads retry for ever): the
            // terminal does not repeat every one.
            Log::Chatter(LogLevel::Warning,
                         "Web request " + Redacted(s->url) + " failed: " + s->error);
        }
        std::vector<std::function<void(const WebRequest &)>> callbacks;
        // Taking the callbacks out of the State frees them after this delivery. One that captured
        // its own request's handle would otherwise keep that State alive for ever.
        callbacks.swap(s->callbacks);
        WebRequest handle(s);
        for (auto &callback : callbacks) {
            callback(handle);
        }
    }
}

int WebRequest::pendingCount() {
    return TheWorker().outstanding.load();
}

// The order matters: Stop first makes every queued or running request finish, then the pump
// delivers them, so callbacks run inside this call.
void WebRequest::Shutdown() {
    TheWorker().Stop();
    PumpCompleted();
}

} // namespace Engine
