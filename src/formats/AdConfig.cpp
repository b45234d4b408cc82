/*
 * Reads two kinds of advertising JSON leniently into structs. ParseObject rejects text that is too
 * large, malformed or not an object, and only then do the parsers return nothing. Inside a valid
 * object, a value of the wrong type leaves the struct's default in place.
 */
#include "formats/AdConfig.h"

#include "formats/FormatError.h"
#include "formats/JsonDocument.h"

#include <cmath>
#include <limits>

namespace Marrowbeat {

namespace {

// The document's root object, or nothing with the reason in *error.
std::optional<JsonDocument> ParseObject(std::string_view text, const char *what,
                                        std::string *error) {
    auto fail = [&](std::string why) -> std::optional<JsonDocument> {
        if (error != nullptr) {
            *error = std::move(why);
        }
        return std::nullopt;
    };
    // Checked before parsing, so oversized text costs no parsing work.
    if (text.size() > kMaxAdJsonBytes) {
        return fail(std::string(what) + " is larger than 1 MiB (" + std::to_string(text.size()) +
                    " bytes)");
    }
    try {
        JsonDocument document = JsonDocument::Parse(text, what);
        if (!document.root().IsObject()) {
            return fail(std::string(what) + " is not a JSON object");
        }
        return document;
    } catch (const FormatError &e) {
        // A parse error becomes a plain failure with its message; exceptions of other types pass
        // through.
        return fail(e.what());
    }
}

int IntOr(const JsonValue &value, int fallback) {
    if (!value.IsNumber()) {
        return fallback;
    }
    double d = value.AsDouble(fallback);
    // Converting a double outside int's range is undefined in C++, so it is ruled out first. 3e9
    // gives the fallback, while 2.9 passes and is cut to 2.
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(d);
}

std::string TextOr(const JsonValue &value, const std::string &fallback) {
    return value.IsString() ? value.AsString(fallback) : fallback;
}

} // namespace

std::optional<AdData> ParseAdData(std::string_view text, std::string *error) {
    std::optional<JsonDocument> document = ParseObject(text, "ad configuration", error);
    if (!document) {
        return std::nullopt;
    }
    JsonValue root = document->root();
    AdData data;
    // Each default is the struct's own initial value, passed as the fallback.
    data.adPatternMode = IntOr(root["adPatternMode"], data.adPatternMode);
    data.orientationMode = IntOr(root["orientationMode"], data.orientationMode);
    data.clickMode = IntOr(root["clickMode"], data.clickMode);
    data.displayUrl = TextOr(root["displayUrl"], data.displayUrl);
    data.clickUrl = TextOr(root["clickUrl"], data.clickUrl);
    return data;
}

std::optional<BannerList> ParseBannerList(std::string_view text, const std::string &defaultLink,
                                          std::string *error) {
    std::optional<JsonDocument> document = ParseObject(text, "banner list", error);
    if (!document) {
        return std::nullopt;
    }
    JsonValue root = document->root();
    BannerList list;
    if (root["show_banner"].IsBool()) {
        list.show_banner = root["show_banner"].AsBool(list.show_banner);
    }
    if (root["change_interval"].IsNumber()) {
        double seconds = root["change_interval"].AsDouble(list.change_interval);
        // Limits the size, not the sign: -5 is taken, 1e12 keeps the default.
        if (std::isfinite(seconds) && std::abs(seconds) <= 1e9) {
            list.change_interval = static_cast<float>(seconds);
        }
    }
    if (root["banners"].IsArray()) {
        for (const JsonValue &item : root["banners"].Items()) {
            // Other items are skipped, so positions can shift: an object, a 5 and an object give
            // two entries.
            if (!item.IsObject()) {
                continue;
            }
            BannerEntry entry;
            // An entry is kept even without a usable image: an image of 7 becomes empty text, and
            // a link of 7 becomes defaultLink.
            entry.image = TextOr(item["image"], {});
            entry.link = TextOr(item["link"], defaultLink);
            list.banners.push_back(std::move(entry));
        }
    }
    return list;
}

} // namespace Marrowbeat
