/*
 * Keeps the last requested orientation, LandscapeLeft until then, and counts each request, even
 * one that repeats the current value.
 */
#include "engine/app/Orientation.h"

namespace Engine {

namespace {
ScreenOrientation currentOrientation = ScreenOrientation::LandscapeLeft;
int changeCount = 0;
} // namespace

ScreenOrientation Orientation::current() {
    return currentOrientation;
}

void Orientation::Set(ScreenOrientation orientation) {
    currentOrientation = orientation;
    ++changeCount;
}

int Orientation::changes() {
    return changeCount;
}

} // namespace Engine
