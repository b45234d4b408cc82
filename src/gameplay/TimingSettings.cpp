/*
 * Reads and writes the two offsets through a shared pair of helpers that differ only in the key
 * they are given. Reading checks the stored value afresh on every call and nothing is cached, so a
 * newly set offset is seen by the next read.
 */
#include "gameplay/TimingSettings.h"

#include "engine/log/Log.h"
#include "engine/store/SettingsStore.h"

#include <algorithm>
#include <string>

namespace Marrowbeat {

namespace {
int Read(const char *key) {
    using Engine::SettingsStore;
    if (!SettingsStore::HasKey(key)) {
        return 0;
    }
    if (!SettingsStore::HasInt(key)) {
        Engine::Log::Warning(std::string("Setting ") + key +
                             " is not a whole number of milliseconds; using 0");
        return 0;
    }
    const int v = SettingsStore::GetInt(key, 0);
    // An outlying stored value is dropped, not clamped: a stored 450 reads as 0, whereas setting
    // 450 stores 300.
    if (v < TimingSettings::kMinOffsetMs || v > TimingSettings::kMaxOffsetMs) {
        Engine::Log::Warning(std::string("Setting ") + key + " = " + std::to_string(v) +
                             " ms is outside -300 ... 300; using 0");
        return 0;
    }
    return v;
}

int Write(const char *key, int ms) {
    // The clamped value is what gets stored and returned, so a caller can display the result
    // directly.
    const int v = TimingSettings::Clamp(ms);
    Engine::SettingsStore::SetInt(key, v);
    Engine::SettingsStore::Save();
    return v;
}
} // namespace

int TimingSettings::Clamp(int ms) {
    return std::clamp(ms, kMinOffsetMs, kMaxOffsetMs);
}

int TimingSettings::AudioOffsetMs() {
    return Read(kAudioOffsetKey);
}

int TimingSettings::VisualOffsetMs() {
    return Read(kVisualOffsetKey);
}

int TimingSettings::SetAudioOffsetMs(int ms) {
    return Write(kAudioOffsetKey, ms);
}

int TimingSettings::SetVisualOffsetMs(int ms) {
    return Write(kVisualOffsetKey, ms);
}

} // namespace Marrowbeat
