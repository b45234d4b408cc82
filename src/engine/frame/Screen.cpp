// The window size as last reported by the platform.
#include "engine/frame/Screen.h"

namespace Engine {

namespace {
int g_windowWidth = Screen::kLogicalWidth;
int g_windowHeight = Screen::kLogicalHeight;
} // namespace

int Screen::windowWidth() {
    return g_windowWidth;
}
int Screen::windowHeight() {
    return g_windowHeight;
}

void Screen::SetWindowSize(int w, int h) {
    g_windowWidth = w > 0 ? w : 1;
    g_windowHeight = h > 0 ? h : 1;
}

} // namespace Engine
