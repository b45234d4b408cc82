// Web requests: GETs of text, bytes, images and audio (http, https, file:///) on worker threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

enum class WebRequestResult {
    InProgress,
    Success,
    ConnectionError,
    ProtocolError,
    DataProcessingError
};

// What the caller will make of the bytes; images and audio are checked for a known format.
enum class WebRequestKind { Text, Bytes, Texture, AudioClip };

// A handle to one request; copies share it. The request starts as soon as it is made, runs on
// a web worker (local files on one of their own, web addresses on up to four side by side, so
// a local file never waits behind a slow server), and is delivered on the main thread by
// PumpCompleted(), which runs as a BeginFrame hook while requests are outstanding: only from then
// on isDone() is true and the results readable, and the completion callbacks run. In a routine:
//     WebRequest request = WebRequest::Get(url);
//     co_await request;
//     if (request.result() == WebRequestResult::Success) Use(request.text());
class WebRequest final {
public:
    static constexpr double kDefaultTimeoutSeconds = 10.0;
    // The most any answer may hold when the caller names no cap.
    static constexpr std::size_t kDefaultMaxBytes = 256u * 1024u * 1024u;

    // A negative timeout takes the default (SetDefaultTimeout); zero waits without limit.
    // maxBytes caps the answer (0: kDefaultMaxBytes): one that says it is larger is refused
    // before its body is read, one that turns out larger is stopped as it arrives, with the
    // error "The answer is larger than N" and no bytes kept.
    static WebRequest Get(std::string url, double timeoutSeconds = -1, std::size_t maxBytes = 0);
    static WebRequest GetBytes(std::string url, double timeoutSeconds = -1,
                               std::size_t maxBytes = 0);
    // The bytes of a PNG or JPEG image, for Texture::LoadFromMemory.
    static WebRequest GetTexture(std::string url, double timeoutSeconds = -1,
                                 std::size_t maxBytes = 0);
    // The bytes of an OGG Vorbis or WAV file (usually a file:/// address), for AudioClip;
    // localPath() names the file of a file:/// address.
    static WebRequest GetAudioClip(std::string url, double timeoutSeconds = -1,
                                   std::size_t maxBytes = 0);
    static WebRequest Send(WebRequestKind kind, std::string url, double timeoutSeconds = -1,
                           std::size_t maxBytes = 0);

    static void SetDefaultTimeout(double seconds);
    static double defaultTimeout();

    // An unset handle: isDone() is false and it never completes.
    WebRequest() = default;
    explicit operator bool() const { return static_cast<bool>(state); }

    bool isDone() const;
    WebRequestResult result() const;
    // Empty on success; otherwise what went wrong, in words for the log.
    const std::string &error() const;
    // The body as text (also for HTTP error pages).
    std::string text() const;
    const std::vector<std::uint8_t> &bytes() const;
    // The HTTP status (0 for file:/// addresses and failed connections).
    long responseCode() const;
    const std::string &url() const;
    // For a file:/// address, the local path it names (empty otherwise).
    const std::string &localPath() const;
    WebRequestKind kind() const;

    // Stops the transfer; the request completes with a ConnectionError "Request aborted".
    void Abort();
    // Runs on the main thread when the request is delivered (at once if it already was).
    void OnComplete(std::function<void(const WebRequest &)> callback);
    // Blocks until the worker has finished this request (tools and tests; the game awaits).
    // PumpCompleted() still delivers it.
    void WaitForWorker() const;

    // Main thread, once per frame: delivers every request the worker has finished.
    static void PumpCompleted();
    // Requests made and not yet delivered.
    static int pendingCount();
    // Aborts every request, stops the workers and delivers what is left (the app at exit).
    static void Shutdown();

    struct State;

private:
    explicit WebRequest(std::shared_ptr<State> s) : state(std::move(s)) {}
    std::shared_ptr<State> state;
};

} // namespace Engine
