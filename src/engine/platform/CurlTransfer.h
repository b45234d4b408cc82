// One HTTP(S) GET through libcurl, run to its end on the calling thread (the web worker).
#pragma once

#include <atomic>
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
    // Only http and https, also for redirects. abort is polled during the transfer.
    static CurlTransferResult Get(const std::string &url, double timeoutSeconds,
                                  const std::atomic<bool> &abort);
    // Whether the address parses as an absolute http or https address with a host. On success
    // *normalized gets libcurl's normalized form of it (spaces and controls escaped).
    static bool IsWebAddress(const std::string &url, std::string *normalized = nullptr);
};

} // namespace Engine
