// Builds the on-screen control layouts of the gameplay scene and their option previews.
#pragma once

#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine

namespace Marrowbeat {

// The control layouts, indexed by the "controlType" setting:
//   0 "Lane strips"  four full-height strips, one per lane, across the whole screen;
//   1 "Arrow cross"  four arrow buttons in a cross at the bottom right;
//   2 "Split hands"  Left and Down under the left thumb, Up and Right under the right.
// And the note layouts of the "NoteControlType" setting, for the options' previews.
class TouchControls final {
public:
    TouchControls() = delete;

    static int LayoutCount();
    // The "Off" choice after the layouts: a song keeps none of them.
    static constexpr const char *kOffName = "Off";
    static std::string LayoutName(int index);
    static int NoteLayoutCount();
    static std::string NoteLayoutName(int index);

    // Every control layout under `parent` (a canvas, or an element filling the screen),
    // each an inactive object holding its four lane buttons; index = "controlType". The
    // gameplay start keeps the chosen one and destroys the others.
    static std::vector<Engine::GameObject *> BuildLayouts(Engine::Transform &parent);
    static Engine::GameObject &BuildLayout(int index, Engine::Transform &parent);

    // Pictures of a control layout and of a note layout, drawn into `parent` (any size);
    // they take no pointers.
    static void BuildPreview(int index, Engine::Transform &parent);
    // The note layout's picture comes twice, as the children "AsPlayer" and "AsOpponent"
    // (where "You" stands with "Play as the opponent" off and on); the option shows one.
    static void BuildNotePreview(int index, Engine::Transform &parent);
    static constexpr const char *kAsPlayer = "AsPlayer";

    // The lane buttons are for touch screens: they are drawn from the first touch since the
    // game started, and hidden again by a key or pad press in a song (a keyboard player
    // never sees them). Hidden, they still take touches, and the next touch shows them.
    // Observe reads this frame's input once a frame, from the menus and the lane buttons.
    static void Observe(bool inSong);
    static bool shown();
    // Back to a game that has seen no touch (tests).
    static void ResetShown();
    static constexpr const char *kAsOpponent = "AsOpponent";
};

} // namespace Marrowbeat
