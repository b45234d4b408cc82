// The screen orientation the game asks for. A desktop window does not turn: the request is
// kept (and read back) so that game code behaves as it does on a phone.
#pragma once

namespace Engine {

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight, AutoRotation };

class Orientation final {
public:
    Orientation() = delete;
    static ScreenOrientation current();
    static void Set(ScreenOrientation orientation);
    // Requests made since start (tests).
    static int changes();
};

} // namespace Engine
