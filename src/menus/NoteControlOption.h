// The chooser of the note-lane arrangement ("NoteControlType") and play-as-opponent.
#pragma once

#include "menus/OptionChooser.h"

#include <string>
#include <vector>

namespace Engine {
class Toggle;
} // namespace Engine

namespace Marrowbeat {

class NoteControlOption final : public OptionChooser {
public:
    NoteControlOption() : OptionChooser("NoteControlType") {}

    std::vector<std::string> NoteTExt;
    Engine::Handle<Engine::Toggle> myToggle;

    void Start() override;
    void ToggleValueChanged(bool isOn);

protected:
    const std::vector<std::string> &Labels() const override { return NoteTExt; }
    // Space (or the pad's upper face button, W) flips play-as-opponent.
    void UpdateExtraKeys() override;
    // Also shows the preview's "You" on the side played.
    void ShowPreview(Engine::GameObject &preview, bool chosen) override;
};

} // namespace Marrowbeat
