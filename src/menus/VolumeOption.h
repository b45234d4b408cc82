// The Volume panel of the options: master, music and sound-effect sliders, applied at once
// and stored ("volume", "musicVolume", "sfxVolume").
#pragma once

#include "engine/scene/Component.h"

#include <array>

namespace Engine {
class Image;
class Slider;
class Text;
} // namespace Engine

namespace Marrowbeat {

class VolumeOption final : public Engine::Component {
public:
    static constexpr int kRows = 3; // master, music, sound effects
    static const std::array<const char *, kRows> kKeys;
    // One press of Left or Right.
    static constexpr float kStep = 0.05f;

    std::array<Engine::Slider *, kRows> sliders{};
    std::array<Engine::Text *, kRows> values{};
    std::array<Engine::Image *, kRows> plates{};

    // Reads the three stored volumes into the mixer's listener (defaults 1).
    static void LoadStored();
    // The volume of a row now (the listener's).
    static float Volume(int row);
    // Sets, applies and stores a row's volume (clamped to 0..1).
    static void SetVolume(int row, float volume);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Show();
    int row_ = 0;
    int openedFrame_ = -1;
};

} // namespace Marrowbeat
