// Makes the menu and game-over music and every sound effect.
#pragma once

#include <filesystem>

namespace Marrowbeat::Content {

class SoundMaker final {
public:
    explicit SoundMaker(std::filesystem::path assets);

    void WriteMenuMusic() const;
    void WriteGameOverMusic() const;
    void WriteEffects() const;

private:
    std::filesystem::path assets_;
};

} // namespace Marrowbeat::Content
