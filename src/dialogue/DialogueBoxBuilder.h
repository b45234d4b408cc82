// Builds a dialogue box under a canvas: bubble, portrait, text, its sounds and animation.
#pragma once

namespace Engine {
class Transform;
} // namespace Engine

namespace Marrowbeat {

class DialogueBox;

class DialogueBoxBuilder final {
public:
    DialogueBoxBuilder() = delete;

    // The box fills `canvas` (a canvas or an element filling one) and stays hidden until
    // a dialogue starts. The built-in portraits are the PNGs of the assets' "portraits"
    // folder, named by their file names. In test mode the end of a dialogue starts no song.
    static DialogueBox &Build(Engine::Transform &canvas, bool testMode);
};

} // namespace Marrowbeat
