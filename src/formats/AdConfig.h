// The two small JSON files the ads read from the server: the interstitial configuration and
// the menu banner list.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowbeat {

// Downloaded JSON above this size is refused before it is parsed.
inline constexpr std::size_t kMaxAdJsonBytes = 1024u * 1024u;

// The interstitial configuration ("ad_config.json").
struct AdData {
    int adPatternMode = 0;
    int orientationMode = 0;
    int clickMode = 0;
    std::string displayUrl;
    std::string clickUrl;
};

// One banner of the menu: the picture's address and the link a tap opens.
struct BannerEntry {
    std::string image;
    std::string link;
};

// The banner list ("banner.json").
struct BannerList {
    bool show_banner = true;
    std::vector<BannerEntry> banners;
    float change_interval = 5.0f;
};

// Both readers take what they know and leave the rest at its default: a key that is missing
// or of another type keeps the default. Nothing (with the reason in *error) when the text is
// too large, is not JSON, or is not an object.
std::optional<AdData> ParseAdData(std::string_view text, std::string *error = nullptr);
// An entry without a "link" gets defaultLink; entries that are not objects are skipped.
std::optional<BannerList> ParseBannerList(std::string_view text, const std::string &defaultLink,
                                          std::string *error = nullptr);

} // namespace Marrowbeat
