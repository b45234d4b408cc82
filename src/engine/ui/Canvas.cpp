#include "engine/ui/Canvas.h"

#include "engine/frame/Screen.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

std::vector<Canvas *> &Canvases() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *canvases = new std::vector<Canvas *>();
    return *canvases;
}
uint64_t nextOrder = 1;

} // namespace

Canvas::Canvas() : creationOrder_(nextOrder++) {
    Canvases().push_back(this);
}
Canvas::~Canvas() {
    std::erase(Canvases(), this);
}

const std::vector<Canvas *> &Canvas::all() {
    return Canvases();
}

float Canvas::scaleFactor() const {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
    // A blend in log space, so that halfway between width and height is fair to both.
    const float lw = std::log2(w / referenceResolution.x);
    const float lh = std::log2(h / referenceResolution.y);
    const float t = Clamp01(matchWidthOrHeight);
    return std::exp2(lw + (lh - lw) * t);
}

Rect Canvas::rect() const {
    const float k = scaleFactor();
    return {0.0f, 0.0f, static_cast<float>(Screen::width()) / k,
            static_cast<float>(Screen::height()) / k};
}

Canvas *Canvas::RootOf(const GameObject &object) {
    Canvas *root = nullptr;
    for (const Transform *t = &object.transform(); t != nullptr; t = t->parent()) {
        if (auto *c = t->gameObject().GetComponent<Canvas>())
            root = c;
    }
    return root;
}

} // namespace Engine
