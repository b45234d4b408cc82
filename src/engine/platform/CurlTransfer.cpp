/*
 * Runs a blocking GET through a libcurl easy handle and turns the outcome into a result with a
 * readable error. Get performs the request once per hop, reads the redirect target itself and
 * either loops with the new address or stops with a refusal. While a hop runs, libcurl calls
 * OnData and OnProgress, which share one Transfer living on Get's stack. After the loop the
 * refusal or curl code is mapped to an outcome, and the body is kept only for Success and
 * HttpError. IsWebAddress only parses an address and touches no network.
 */
#include "engine/platform/CurlTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace Engine {

namespace {

// Hops a request may take before it is refused.
constexpr int kMaxRedirects = 5;

// What the two callbacks see of a running Get. The pointers are borrowed from Get's result and its
// caller, so a Transfer must not outlive that call.
struct Transfer {
    std::vector<std::uint8_t> *body;
    const std::atomic<bool> *abort;
    std::size_t maxBytes = 0;
    // Set by OnData so that Get can tell the cap from other causes of the same curl write error.
    bool tooLarge = false;
};

// Appends one chunk to the body unless that would pass the cap. With a cap of 1000 and 900 bytes
// held, a chunk of 100 is taken (exactly 1000) and one of 101 stops the transfer with nothing of
// it stored.
size_t OnData(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<Transfer *>(user);
    size_t n = size * count;
    // Stopped as it arrives: a server that sends more than it said (or says nothing) cannot
    // make the game hold more than the cap.
    if (t->body->size() + n > t->maxBytes) {
        t->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    t->body->insert(t->body->end(), reinterpret_cast<std::uint8_t *>(data),
                    reinterpret_cast<std::uint8_t *>(data) + n);
    // Any count other than n would be taken by libcurl as a failed write.
    return n;
}

// Polled by libcurl during a transfer; a non-zero return ends it with CURLE_ABORTED_BY_CALLBACK.
// Relaxed order is enough because the flag guards no other data.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto *t = static_cast<Transfer *>(user);
    return t->abort->load(std::memory_order_relaxed) ? 1 : 0;
}

// %g drops trailing zeros, so 30.0 reads "30" and 2.5 reads "2.5".
std::string TimeoutText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Uses the largest unit that divides the size exactly, so nothing is rounded: 8388608 gives "8
// MiB", 1572864 gives "1536 KiB" and 1500 gives "1500 bytes".
std::string SizeText(std::size_t bytes) {
    if (bytes >= 1024u * 1024u && bytes % (1024u * 1024u) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    if (bytes >= 1024u && bytes % 1024u == 0) {
        return std::to_string(bytes >> 10) + " KiB";
    }
    return std::to_string(bytes) + " bytes";
}

// The scheme a Location names, in lower case, or empty for a relative one.
std::string SchemeOf(const std::string &location) {
    std::size_t i = 0;
    while (i < location.size() && (location[i] == ' ' || location[i] == '\t')) {
        ++i;
    }
    const std::size_t start = i;
    // A scheme starts with a letter, so "/path", "?q" and an empty value count as relative. The
    // cast matters: isalpha is undefined for negative char values.
    if (i >= location.size() || !std::isalpha(static_cast<unsigned char>(location[i]))) {
        return {};
    }
    while (i < location.size()) {
        const auto c = static_cast<unsigned char>(location[i]);
        if (c == ':') {
            std::string scheme = location.substr(start, i - start);
            for (char &ch : scheme) {
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
            return scheme;
        }
        // A character no scheme may hold came before any colon, so a later colon belongs to the
        // path: "dir/a:b" is relative.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return {};
        }
        ++i;
    }
    return {};
}

// Shortens an address for an error message: the query and fragment are dropped, at most 120 bytes
// stay, and control characters become '?' so they cannot break up the log line. Without '?' or '#'
// the search gives npos and the 120 applies.
std::string Shown(const std::string &address) {
    std::string shown = address.substr(0, std::min<std::size_t>(address.find_first_of("?#"), 120));
    for (char &c : shown) {
        auto u = static_cast<unsigned char>(c);
        c = (u < 0x20 || u == 0x7f) ? '?' : c;
    }
    return shown;
}

} // namespace

// Later calls do nothing, and a call made while the first is still running waits for it.
void CurlTransfer::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransferResult CurlTransfer::Get(const std::string &url, double timeoutSeconds,
                                     const std::atomic<bool> &abort, std::size_t maxBytes) {
    CurlTransferResult result;
    CURL *curl = curl_easy_init();
    if (curl == nullptr) {
        // The outcome stays at its default, ConnectionError, here and in each branch below that
        // sets only the error text.
        result.error = "Cannot start a web request (libcurl did not initialise)";
        return result;
    }
    // At least 1, because libcurl reads a maximum file size of 0 as no limit.
    Transfer transfer{&result.body, &abort, std::max<std::size_t>(1, maxBytes)};
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    // One time limit for the whole request, redirects included.
    const bool limited = timeoutSeconds > 0 && std::isfinite(timeoutSeconds);
    // A steady clock keeps the limit true when the system time is changed. Rounding up turns a
    // tiny limit such as 0.0002 s into 1 ms instead of 0.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(
                              limited ? static_cast<long>(std::ceil(timeoutSeconds * 1000.0)) : 0);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, so each target is checked first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // we run on a worker thread
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Marrowbeat/0.1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // An answer that says it is larger than the cap is refused before its body comes.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.maxBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves progress calls off by default; without this OnProgress would not run and
    // abort would go unnoticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    std::string current = url;
    CURLcode code = CURLE_OK;
    std::string refusal;
    // hop is the number of redirects already followed.
    for (int hop = 0;; ++hop) {
        long timeoutMs = 0;
        if (limited) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            // Each hop gets only what is left: with a 10 s limit and 4 s used, 6000 ms. An expired
            // deadline gives 1 and not 0, since 0 means no timeout to libcurl.
            timeoutMs = std::max<long>(1, static_cast<long>(left));
        }
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(curl, CURLOPT_URL, current.c_str());
        errorBuffer[0] = '\0';
        // Drops the body of the redirect just followed, so the cap counts from zero for each hop.
        result.body.clear();
        code = curl_easy_perform(curl);
        result.responseCode = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.responseCode);
        if (code != CURLE_OK || result.responseCode < 300 || result.responseCode > 399) {
            break;
        }
        std::string location;
        curl_header *header = nullptr;
        if (curl_easy_header(curl, "Location", 0, CURLH_HEADER, -1, &header) == CURLHE_OK &&
            header != nullptr && header->value != nullptr) {
            location = header->value;
        }
        char *next = nullptr;
        // libcurl resolves a relative Location against the current address here. The string
        // belongs to the handle, so it is copied into current before the next perform.
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &next);
        if (location.empty() && next == nullptr) {
            break; // a 3xx without a place to go: its body is the answer
        }
        // Tested on the header as sent; an empty scheme means a relative target, which keeps the
        // current one.
        const std::string scheme = SchemeOf(location);
        if (!scheme.empty() && scheme != "http" && scheme != "https") {
            refusal = "Redirected to a " + scheme + ": address (" + Shown(location) +
                      "), which is refused: only http and https are followed";
            break;
        }
        if (next == nullptr) {
            refusal = "Redirected to an address that cannot be read (" + Shown(location) + ")";
            break;
        }
        // Hops 0 to 4 may each follow a redirect; a redirect answered at hop 5 is the sixth and is
        // refused.
        if (hop >= kMaxRedirects) {
            refusal = "Too many redirects (more than " + std::to_string(kMaxRedirects) + ")";
            break;
        }
        current = next;
    }
    std::string detail = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    // Must come before the switch: a refused redirect leaves code at CURLE_OK with a 3xx status,
    // which would otherwise count as Success.
    if (!refusal.empty()) {
        result.error = std::move(refusal);
    } else {
        switch (code) {
        case CURLE_OK:
            if (result.responseCode >= 400) {
                result.outcome = CurlTransferResult::Outcome::HttpError;
                result.error = "HTTP error " + std::to_string(result.responseCode);
            } else {
                result.outcome = CurlTransferResult::Outcome::Success;
            }
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            result.outcome = CurlTransferResult::Outcome::Aborted;
            result.error = "Request aborted";
            break;
        case CURLE_OPERATION_TIMEDOUT:
            result.error = "Request timed out after " + TimeoutText(timeoutSeconds) + " s";
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            result.error = "Cannot resolve destination host (" + detail + ")";
            break;
        case CURLE_COULDNT_CONNECT:
            result.error = "Cannot connect to destination host (" + detail + ")";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            result.error =
                "Unsupported address: only http and https can be fetched (" + detail + ")";
            break;
        case CURLE_FILESIZE_EXCEEDED:
            result.error = "The answer is larger than " + SizeText(transfer.maxBytes) +
                           " (refused before it was read)";
            break;
        case CURLE_WRITE_ERROR:
            result.error = transfer.tooLarge
                               ? "The answer is larger than " + SizeText(transfer.maxBytes) +
                                     " (stopped as it arrived)"
                               : detail;
            break;
        case CURLE_PARTIAL_FILE:
            result.error = "The answer ended before the length it announced (" + detail + ")";
            break;
        default:
            result.error = "Web request failed (" + detail + ")";
            break;
        }
    }
    // A partial body is not handed out. An HTTP error keeps its body, which may explain the
    // failure.
    if (result.outcome != CurlTransferResult::Outcome::Success &&
        result.outcome != CurlTransferResult::Outcome::HttpError) {
        result.body.clear();
        result.body.shrink_to_fit();
    }
    curl_easy_cleanup(curl);
    return result;
}

// Parses with no flags, so a missing scheme is an error and not guessed. *normalized is written
// only when the result is true, and after url was last read, so both may be the same string.
bool CurlTransfer::IsWebAddress(const std::string &url, std::string *normalized) {
    CURLU *parsed = curl_url();
    if (parsed == nullptr) {
        return false;
    }
    bool ok = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr;
        char *host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s = scheme;
            ok = (s == "http" || s == "https") && host[0] != '\0';
        }
        // Either may still be null if its read failed; curl_free accepts that.
        curl_free(scheme);
        curl_free(host);
        if (ok && normalized != nullptr) {
            char *full = nullptr;
            if (curl_url_get(parsed, CURLUPART_URL, &full, 0) == CURLUE_OK) {
                *normalized = full;
            } else {
                ok = false;
            }
            curl_free(full);
        }
    }
    curl_url_cleanup(parsed);
    return ok;
}

} // namespace Engine
