// Fuzz target: the two JSON files the ads download, the interstitial configuration and the
// banner list, read through the game's own readers.
#include "formats/AdConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view text(reinterpret_cast<const char *>(data), size);
    std::string error;
    std::optional<Marrowbeat::AdData> ad = Marrowbeat::ParseAdData(text, &error);
    if (!ad && error.empty()) {
        __builtin_trap(); // a refusal always says why
    }
    error.clear();
    std::optional<Marrowbeat::BannerList> list =
        Marrowbeat::ParseBannerList(text, "https://mods.example/quenby/zibmod", &error);
    if (!list && error.empty()) {
        __builtin_trap();
    }
    if (list) {
        // Each banner comes from an object of at least "{}" in the text.
        if (list->banners.size() * 2 > size) {
            __builtin_trap();
        }
        for (const Marrowbeat::BannerEntry &entry : list->banners) {
            if (entry.image.size() > size) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
