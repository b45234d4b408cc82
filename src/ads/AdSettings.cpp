/*
 * Reads the ad switch, the ids and the server addresses from the settings store on each call, so a
 * changed setting counts from the next read, and joins the base addresses with fixed paths.
 */
#include "ads/AdSettings.h"

#include "engine/store/SettingsStore.h"

namespace Marrowbeat {

namespace {

// Drops every trailing slash, because the paths joined to the result begin with one: a stored
// "a//" becomes "a", and then "a/ad_config.json".
std::string Base(const char *key) {
    std::string base = Engine::SettingsStore::GetString(key, AdSettings::kDefaultServer);
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base;
}

} // namespace

bool AdSettings::Enabled() {
    // Any stored number but 0 counts as on.
    return Engine::SettingsStore::GetInt(kEnabledKey, 1) != 0;
}

void AdSettings::SetEnabled(bool on) {
    Engine::SettingsStore::SetInt(kEnabledKey, on ? 1 : 0);
    Engine::SettingsStore::Save();
}

std::string AdSettings::AppKey() {
    return Engine::SettingsStore::GetString(kAppKeyKey, kDefaultAppKey);
}

std::string AdSettings::InterstitialUnitId() {
    return Engine::SettingsStore::GetString(kInterstitialUnitKey, kDefaultInterstitialUnit);
}

std::string AdSettings::RewardedUnitId() {
    return Engine::SettingsStore::GetString(kRewardedUnitKey, kDefaultRewardedUnit);
}

std::string AdSettings::ConfigUrl() {
    return Base(kServerKey) + "/ad_config.json";
}

std::string AdSettings::BannerListUrl() {
    return Base(kServerKey) + "/zib/quenby/banner/banner.json";
}

std::string AdSettings::DefaultBannerLink() {
    return Base(kModHostKey) + "/quenby/zibmod";
}

} // namespace Marrowbeat
