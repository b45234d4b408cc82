/*
 * Asks the PulseAudio server how much sound it holds for this process and turns several such
 * answers into one latency in frames. Connect loads libpulse, creates a main loop and a context
 * and waits for the server; ReadOwnStream then needs that context ready and fetches one pair of
 * figures per call. Nothing runs in the background: libpulse callbacks fire only while RunUntil
 * turns the loop on the calling thread. LatencyFramesFromReadings is independent of the connection
 * and works on readings the caller has gathered.
 */
#include "engine/platform/ServerLatency.h"

#include <dlfcn.h>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/operation.h>
#include <pulse/proplist.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace Engine::Platform {

// Adds the three parts of each reading and scales the median by the rate. 30000 us of buffer,
// 10000 us of sink and 0.005 s since the pull make 0.045 s, which at 48000 Hz is 2160 frames.
std::optional<double> LatencyFramesFromReadings(const std::vector<ServerLatencyReading> &readings,
                                                int sampleRate, std::string *why) {
    // Returns nullopt itself, so a failing path can store its reason and leave in one statement.
    auto say = [why](std::string text) {
        if (why)
            *why = std::move(text);
        return std::nullopt;
    };
    if (readings.empty() || sampleRate <= 0)
        return say("no answer from the server");
    std::vector<double> seconds;
    seconds.reserve(readings.size());
    for (const ServerLatencyReading &r : readings) {
        // Unsigned microseconds: a figure past an hour is a negative one, or garbage.
        constexpr uint64_t kHour = uint64_t{3600} * 1000 * 1000;
        // One implausible reading rejects the whole set instead of being skipped. The bound also
        // keeps the sum of the two unsigned figures below from overflowing.
        if (r.bufferMicroseconds > kHour || r.sinkMicroseconds > kHour ||
            !std::isfinite(r.sinceLastPullSeconds))
            return say("the server reported " + std::to_string(r.bufferMicroseconds) + " + " +
                       std::to_string(r.sinkMicroseconds) + " us, not a latency");
        seconds.push_back(static_cast<double>(r.bufferMicroseconds + r.sinkMicroseconds) * 1e-6 +
                          r.sinceLastPullSeconds);
    }
    // Only the middle element needs its sorted place. With an even count this is the upper of the
    // two middle values: 0.040 and 0.050 give 0.050.
    std::nth_element(seconds.begin(), seconds.begin() + static_cast<long>(seconds.size() / 2),
                     seconds.end());
    const double median = seconds[seconds.size() / 2];
    if (!(median > 0.0) || median > 1.0)
        return say("the server's latency of " + std::to_string(median * 1000.0) +
                   " ms is not one a stream can have");
    return median * sampleRate;
}

namespace {

// The few libpulse calls the query makes, found in the library at run time.
struct Pulse {
    void *library = nullptr;
    // The pointer types come from the libpulse headers through decltype, which names the functions
    // without calling them, so the program need not link against the library.
    decltype(&pa_mainloop_new) mainloopNew = nullptr;
    decltype(&pa_mainloop_free) mainloopFree = nullptr;
    decltype(&pa_mainloop_get_api) mainloopApi = nullptr;
    decltype(&pa_mainloop_prepare) prepare = nullptr;
    decltype(&pa_mainloop_poll) poll = nullptr;
    decltype(&pa_mainloop_dispatch) dispatch = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_connect) connect = nullptr;
    decltype(&pa_context_get_state) contextState = nullptr;
    decltype(&pa_context_disconnect) disconnect = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_context_get_sink_input_info_list) sinkInputs = nullptr;
    decltype(&pa_operation_get_state) operationState = nullptr;
    decltype(&pa_operation_cancel) cancel = nullptr;
    decltype(&pa_operation_unref) operationUnref = nullptr;
    decltype(&pa_proplist_gets) propGet = nullptr;

    // Looks up every function even after one is missing and succeeds only when all were found. The
    // other code calls these pointers without checking them, so nothing may be called through this
    // struct after a false result.
    bool Load(std::string *why) {
        // SDL's sound driver has it loaded already when it plays through the server.
        library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            if (why)
                *why = std::string("no libpulse (") + dlerror() + ")";
            return false;
        }
        bool all = true;
        auto find = [&](auto &fn, const char *name) {
            // fn is deduced as a reference, and a cast to the plain pointer type needs that
            // reference removed.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(library, name));
            all = all && fn != nullptr;
        };
        find(mainloopNew, "pa_mainloop_new");
        find(mainloopFree, "pa_mainloop_free");
        find(mainloopApi, "pa_mainloop_get_api");
        find(prepare, "pa_mainloop_prepare");
        find(poll, "pa_mainloop_poll");
        find(dispatch, "pa_mainloop_dispatch");
        find(contextNew, "pa_context_new");
        find(connect, "pa_context_connect");
        find(contextState, "pa_context_get_state");
        find(disconnect, "pa_context_disconnect");
        find(contextUnref, "pa_context_unref");
        find(sinkInputs, "pa_context_get_sink_input_info_list");
        find(operationState, "pa_operation_get_state");
        find(cancel, "pa_operation_cancel");
        find(operationUnref, "pa_operation_unref");
        find(propGet, "pa_proplist_gets");
        if (!all && why)
            *why = "libpulse lacks a function the query needs";
        return all;
    }
};

} // namespace

struct ServerLatencyQuery::State {
    Pulse pulse;
    pa_mainloop *loop = nullptr;
    pa_context *context = nullptr;

    // Runs the loop until done() or timeoutMs have passed; false on the timeout.
    template <typename Done> bool RunUntil(int timeoutMs, Done done) {
        using Steady = std::chrono::steady_clock;
        const auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before the clock, so something already done succeeds even with
        // no time left.
        while (!done()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(deadline - Steady::now());
            if (left.count() <= 0)
                return false;
            // One wait lasts 20 ms at most, so the condition and deadline are looked at again
            // regularly: with 100 ms left it polls for up to 20000 us, with 7 ms left for 7000. A
            // loop error ends the wait with false, just as the timeout does.
            if (pulse.prepare(loop, static_cast<int>(std::min<int64_t>(left.count(), 20000))) < 0 ||
                pulse.poll(loop) < 0 || pulse.dispatch(loop) < 0)
                return false;
        }
        return true;
    }
};

ServerLatencyQuery::ServerLatencyQuery() : state_(std::make_unique<State>()) {}

// The context goes before the loop, whose API it was created with. If loading failed both are
// still null, so no unset function pointer is called.
ServerLatencyQuery::~ServerLatencyQuery() {
    State &s = *state_;
    if (s.context != nullptr) {
        s.pulse.disconnect(s.context);
        s.pulse.contextUnref(s.context);
    }
    if (s.loop != nullptr)
        s.pulse.mainloopFree(s.loop);
    // libpulse stays loaded: its threads and atexit handlers may outlive this object.
}

bool ServerLatencyQuery::Connect(int timeoutMs, std::string *why) {
    State &s = *state_;
    if (s.context != nullptr)
        return true;
    if (!s.pulse.Load(why))
        return false;
    s.loop = s.pulse.mainloopNew();
    if (s.loop != nullptr)
        s.context = s.pulse.contextNew(s.pulse.mainloopApi(s.loop), "Marrowbeat latency");
    if (s.context == nullptr) {
        if (why)
            *why = "libpulse could not make a connection";
        return false;
    }
    // The server the game's stream went to (the same environment finds it); never one
    // started for this.
    if (s.pulse.connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (why)
            *why = "no sound server to ask";
        return false;
    }
    pa_context_state_t state = PA_CONTEXT_UNCONNECTED;
    // Connecting only starts here and finishes while the loop runs. The states in between keep the
    // wait going; these three are final, and state keeps the last one seen for the check below.
    const bool answered = s.RunUntil(timeoutMs, [&] {
        state = s.pulse.contextState(s.context);
        return state == PA_CONTEXT_READY || state == PA_CONTEXT_FAILED ||
               state == PA_CONTEXT_TERMINATED;
    });
    if (answered && state == PA_CONTEXT_READY)
        return true;
    if (why)
        *why = answered ? "the sound server refused the connection"
                        : "the sound server did not answer in " + std::to_string(timeoutMs) + " ms";
    return false;
}

bool ServerLatencyQuery::ReadOwnStream(int timeoutMs, uint64_t *bufferMicroseconds,
                                       uint64_t *sinkMicroseconds, std::string *why) {
    State &s = *state_;
    if (s.context == nullptr || s.pulse.contextState(s.context) != PA_CONTEXT_READY) {
        if (why)
            *why = "not connected to the sound server";
        return false;
    }
    // Carries the callback's results. It lives on this stack frame, so the callback must not run
    // once the function has returned.
    struct Found {
        const Pulse *pulse = nullptr;
        std::string pid;
        bool any = false;
        uint32_t index = 0;
        uint64_t buffer = 0;
        uint64_t sink = 0;
        bool done = false;
    } found;
    found.pulse = &s.pulse;
    found.pid = std::to_string(static_cast<long>(::getpid()));
    // Captures nothing, because libpulse takes a plain function pointer; what it needs arrives
    // through user. It is called once per stream and then with eol set, which is tested first
    // because that last call brings no stream. A negative eol reports an error and ends the wait
    // too.
    auto each = [](pa_context *, const pa_sink_input_info *info, int eol, void *user) {
        auto *f = static_cast<Found *>(user);
        if (eol != 0) {
            f->done = true;
            return;
        }
        if (info == nullptr || info->proplist == nullptr)
            return;
        const char *pid = f->pulse->propGet(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
        // The property is text, hence the string comparison. Among several streams of this process
        // the highest index wins in whatever order they are listed: of 12 and 15, 15 stays.
        if (pid == nullptr || f->pid != pid || (f->any && info->index < f->index))
            return;
        f->any = true;
        f->index = info->index;
        f->buffer = info->buffer_usec;
        f->sink = info->sink_usec;
    };
    pa_operation *op = s.pulse.sinkInputs(s.context, each, &found);
    if (op == nullptr) {
        if (why)
            *why = "the sound server would not list its streams";
        return false;
    }
    const bool answered = s.RunUntil(timeoutMs, [&] { return found.done; });
    // Cancelling makes sure the callback is not called later with a pointer to found, which is
    // gone by then. The reference to the operation is released in either case.
    if (!answered)
        s.pulse.cancel(op);
    s.pulse.operationUnref(op);
    if (!answered || !found.any) {
        if (why)
            *why = !answered
                       ? "the sound server did not answer in " + std::to_string(timeoutMs) + " ms"
                       : "the sound server plays no stream of this process";
        return false;
    }
    *bufferMicroseconds = found.buffer;
    *sinkMicroseconds = found.sink;
    // The outputs are written only on this path; after a failure the caller's values are
    // untouched.
    return true;
}

} // namespace Engine::Platform
