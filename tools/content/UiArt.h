// Draws the gameplay, HUD, pause, game-over and menu art with their controllers.
#pragma once

#include "ContentData.h"

#include <filesystem>

namespace Marrowbeat::Content {

class UiArt final {
public:
    UiArt(const ContentData &data, std::filesystem::path assets);

    void WriteNotes() const;
    void WriteHud() const;     // ratings, count-in, health and time bars
    void WriteScreens() const; // pause, game over, fades
    void WriteMenus() const;   // title, main menu, difficulties
    void WriteWeeks() const;   // week banners, opponent previews, portrait

private:
    const ContentData &data_;
    std::filesystem::path assets_;
};

} // namespace Marrowbeat::Content
