#include "engine/platform/Signals.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace Engine::Platform {
namespace {

std::atomic<int> gSignal{0};
int gWakePipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int sig) {
    int expected = 0;
    gSignal.compare_exchange_strong(expected, sig);
    if (gWakePipe[1] >= 0) {
        const char byte = 1;
        // Only async-signal-safe calls here; a full pipe means the watchdog is awake anyway.
        [[maybe_unused]] ssize_t ignored = ::write(gWakePipe[1], &byte, 1);
    }
}

void Watchdog(double graceSeconds) {
    char byte = 0;
    while (::read(gWakePipe[0], &byte, 1) < 0 && errno == EINTR) {
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(graceSeconds));
    // The main loop had its chance to save and quit; it is stuck, so end here.
    ::_exit(128 + gSignal.load());
}

} // namespace

void WatchTerminationSignals(double graceSeconds) {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) {
        return;
    }
    if (::pipe2(gWakePipe, O_CLOEXEC) != 0) {
        gWakePipe[0] = gWakePipe[1] = -1;
    } else {
        std::thread(Watchdog, graceSeconds).detach();
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

int TerminationSignal() {
    return gSignal.load(std::memory_order_relaxed);
}

} // namespace Engine::Platform
