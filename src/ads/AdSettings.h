// The ads' stored settings: on or off, the mediation key and ad units, and the servers.
#pragma once

#include <string>

namespace Marrowbeat {

class AdSettings final {
public:
    AdSettings() = delete;

    // Keys of the settings store.
    static constexpr const char *kEnabledKey = "adsEnabled";                    // int, 1
    static constexpr const char *kAppKeyKey = "adAppKey";                       // text
    static constexpr const char *kInterstitialUnitKey = "adInterstitialUnitId"; // text
    static constexpr const char *kRewardedUnitKey = "adRewardedUnitId";         // text
    static constexpr const char *kServerKey = "adServer";   // text, a base address
    static constexpr const char *kModHostKey = "adModHost"; // text, a base address

    static constexpr const char *kDefaultAppKey =
        "nFIGLj5M7YYpHCOTHUtuJvbipRdkJAWZ4moUxm-yI5B-KGnplJJpdu0ol29vX6N-631mG8YE5-is-I4cZ2cSV8";
    static constexpr const char *kDefaultInterstitialUnit = "3f9a1c7e5b2d8046";
    static constexpr const char *kDefaultRewardedUnit = "8d2e6b0a4c9f1735";
    // Nothing listens there (the discard port on this machine): with no server set, every
    // ad request fails at once and sends nothing out.
    static constexpr const char *kDefaultServer = "http://127.0.0.1:9";

    // Ads on (the default): interstitials, the banner, rewarded ads. Off: none of them, and a
    // reward is paid without an ad.
    static bool Enabled();
    static void SetEnabled(bool on);

    static std::string AppKey();
    static std::string InterstitialUnitId();
    static std::string RewardedUnitId();

    // <adServer>/ad_config.json
    static std::string ConfigUrl();
    // <adServer>/zib/quenby/banner/banner.json
    static std::string BannerListUrl();
    // <adModHost>/quenby/zibmod: the link of a banner that names none.
    static std::string DefaultBannerLink();
};

} // namespace Marrowbeat
