// The dialogue box's art and sounds, and the dialogues of the songs that open with one.
#pragma once

#include "ContentData.h"

#include <filesystem>

namespace Marrowbeat::Content {

class DialogueArt final {
public:
    DialogueArt(const ContentData &data, std::filesystem::path assets);

    // ui/dialogue/ (box, tail, controller) and the blip and advance sounds.
    void WriteBox() const;
    // songs/<song>/dialogue.json, portraits/*.png and dialogueTheme.ogg.
    void WriteSong(const DialogueInfo &dialogue) const;

private:
    const ContentData &data_;
    std::filesystem::path assets_;
};

} // namespace Marrowbeat::Content
