// One HTTP(S) GET through libcurl, run to its end on the calling thread (the web worker).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

struct CurlTransferResult {
    enum class Outcome { Success, ConnectionError, HttpError, Aborted };
    Outcome outcome = Outcome::ConnectionError;
    long responseCode = 0;
    std::vector<std::uint8_t> body;
    // Empty on success, else a sentence for the log and the user.
    std::string error;
};

class CurlTransfer final {
public:
    // Once, on the main thread, before the worker starts (libcurl's rule).
    static void GlobalInit();
    // Only http and https, also for redirects (at most five, each checked before it is
    // followed; the timeout covers them all). abort is polled during the transfer. An answer
    // over maxBytes is refused: at once when it announces its length,
    // else as soon as that many bytes have come.
    static CurlTransferResult Get(const std::string &url, double timeoutSeconds,
                                  const std::atomic<bool> &abort, std::size_t maxBytes);
    // Whether the address parses as an absolute http or https address with a host. On success
    // *normalized gets libcurl's normalized form of it (spaces and controls escaped).
    static bool IsWebAddress(const std::string &url, std::string *normalized = nullptr);
};

} // namespace Engine
