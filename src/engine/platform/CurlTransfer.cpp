/*
 * Fetches one address into memory with a curl handle made for that call, and checks addresses with
 * curl's own URL parser. During the blocking curl_easy_perform in Get, curl calls back into
 * OnData, which appends to the result's body up to a limit, and OnProgress, which passes on the
 * caller's abort flag. Both reach the call's state through a Transfer on Get's stack. Afterwards
 * Get turns curl's code and the HTTP status into an outcome and a readable message.
 */
#include "engine/platform/CurlTransfer.h"

#include <curl/curl.h>

#include <cmath>
#include <mutex>

namespace Engine {

namespace {

// Bodies beyond this are refused: nothing the game downloads comes near it, and a hostile
// server must not be able to exhaust memory.
constexpr std::size_t kMaxBody = 256u * 1024u * 1024u;

struct Transfer {
    std::vector<std::uint8_t> *body;
    const std::atomic<bool> *abort;
    bool tooLarge = false;
};

size_t OnData(char *data, size_t size, size_t count, void *user) {
    auto *t = static_cast<Transfer *>(user);
    size_t n = size * count;
    // A body of exactly 268435456 bytes still passes; one byte more stops the transfer, and the
    // flag lets Get tell this from other write errors.
    if (t->body->size() + n > kMaxBody) {
        t->tooLarge = true;
        return 0; // makes curl stop with a write error
    }
    t->body->insert(t->body->end(), reinterpret_cast<std::uint8_t *>(data),
                    reinterpret_cast<std::uint8_t *>(data) + n);
    return n;
}

// Returning 1 makes curl end with CURLE_ABORTED_BY_CALLBACK, which Get reports as Aborted.
int OnProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto *t = static_cast<Transfer *>(user);
    return t->abort->load(std::memory_order_relaxed) ? 1 : 0;
}

std::string TimeoutText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

} // namespace

void CurlTransfer::GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CurlTransferResult CurlTransfer::Get(const std::string &url, double timeoutSeconds,
                                     const std::atomic<bool> &abort) {
    CurlTransferResult result;
    CURL *curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "Cannot start a web request (libcurl did not initialise)";
        return result;
    }
    // OnData fills result.body through this pointer, so result must stay in place until the
    // transfer has ended.
    Transfer transfer{&result.body, &abort};
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    long timeoutMs = 0;
    // To curl a limit of 0 means none, and that is what zero, negative, infinite and NaN timeouts
    // get. Rounding up keeps a tiny limit from turning into none: 0.0004 s is 0.4 ms and becomes
    // 1.
    if (timeoutSeconds > 0 && std::isfinite(timeoutSeconds)) {
        timeoutMs = static_cast<long>(std::ceil(timeoutSeconds * 1000.0));
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    // A sixth redirect fails the transfer and ends in the default case below.
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // we run on a worker thread
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Marrowbeat/0.1");
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnData);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Progress calls are off by default; without this OnProgress would not run and abort would go
    // unseen.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

    CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.responseCode);
    std::string detail = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(code);
    switch (code) {
    case CURLE_OK:
        // A 404 or 500 is a completed transfer to curl, so the status has to be checked here.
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
        result.error = "Unsupported address: only http and https can be fetched (" + detail + ")";
        break;
    case CURLE_WRITE_ERROR:
        result.error = transfer.tooLarge ? std::string("Response too large") : detail;
        break;
    default:
        result.error = "Web request failed (" + detail + ")";
        break;
    }
    // A failed or aborted transfer may have left part of a body, which is dropped. An HttpError
    // keeps the server's answer.
    if (result.outcome != CurlTransferResult::Outcome::Success &&
        result.outcome != CurlTransferResult::Outcome::HttpError) {
        result.body.clear();
    }
    curl_easy_cleanup(curl);
    return result;
}

bool CurlTransfer::IsWebAddress(const std::string &url, std::string *normalized) {
    CURLU *parsed = curl_url();
    if (parsed == nullptr) {
        return false;
    }
    bool ok = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        // Both start as null so that both can be freed below, even when the first lookup fails and
        // the second is skipped.
        char *scheme = nullptr;
        char *host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s = scheme;
            ok = (s == "http" || s == "https") && host[0] != '\0';
        }
        curl_free(scheme);
        curl_free(host);
        if (ok && normalized != nullptr) {
            char *full = nullptr;
            // If the full form cannot be built the answer becomes false, and *normalized keeps its
            // old value.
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
