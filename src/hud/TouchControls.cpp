// Builds the on-screen control layouts of the gameplay scene and their option previews.
#include "hud/TouchControls.h"

#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "hud/LaneButton.h"
#include "hud/LanePlacement.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Marrowbeat {

using Engine::GameObject;
using Engine::Vec2;

namespace {

constexpr std::array<const char *, 3> kLayoutNames = {"Lane strips", "Arrow cross", "Split hands"};
constexpr std::array<const char *, 4> kNoteLayoutNames = {"Both sides", "Yours only", "Centred",
                                                          "Left of centre"};
constexpr std::array<const char *, 4> kLaneFiles = {"left", "down", "up", "right"};
// Lane colours of the strips: purple, cyan, green, red, as the notes.
constexpr std::array<Engine::Color, 4> kLaneColors = {
    Engine::Color{0.76f, 0.29f, 0.60f, 1.0f}, Engine::Color{0.0f, 1.0f, 1.0f, 1.0f},
    Engine::Color{0.07f, 0.98f, 0.02f, 1.0f}, Engine::Color{0.98f, 0.22f, 0.25f, 1.0f}};

// A lane strip: a faint fill with a brighter rim, in the lane's colour.
std::shared_ptr<Engine::Sprite> StripSprite(int lane) {
    static std::array<std::shared_ptr<Engine::Sprite>, 4> cache;
    auto &sprite = cache[static_cast<size_t>(lane)];
    if (sprite)
        return sprite;
    // Wide enough that the stretched rim stays a thin line over the stage.
    constexpr int w = 128;
    constexpr int h = 8;
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    const Engine::Color c = kLaneColors[static_cast<size_t>(lane)];
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool rim = x < 2 || x >= w - 2;
            const size_t i = static_cast<size_t>((y * w + x) * 4);
            rgba[i + 0] = static_cast<uint8_t>(c.r * 255.0f);
            rgba[i + 1] = static_cast<uint8_t>(c.g * 255.0f);
            rgba[i + 2] = static_cast<uint8_t>(c.b * 255.0f);
            rgba[i + 3] = rim ? 110 : 18;
        }
    }
    sprite = Engine::Sprite::FromTexture(
        Engine::Texture::Create(w, h, std::move(rgba), "lane-strip-" + std::to_string(lane)));
    return sprite;
}

std::shared_ptr<Engine::Sprite> ArrowSprite(int lane) {
    const std::string path = Engine::Paths::Join(
        Engine::Paths::AssetsPath(),
        std::string("ui/notes/note-") + kLaneFiles[static_cast<size_t>(lane)] + ".png");
    auto texture = Engine::Texture::LoadShared(path);
    if (!texture) {
        Engine::Log::Warning("lane button image missing: " + path);
        return nullptr;
    }
    return Engine::Sprite::FromTexture(texture);
}

// Where a layout's buttons sit, as fractions of the screen: centre x, centre y, width,
// height.
struct Place {
    float x, y, w, h;
};

std::array<Place, 4> Places(int layout) {
    switch (layout) {
    case 0:
        return {{{0.125f, 0.5f, 0.25f, 1.0f},
                 {0.375f, 0.5f, 0.25f, 1.0f},
                 {0.625f, 0.5f, 0.25f, 1.0f},
                 {0.875f, 0.5f, 0.25f, 1.0f}}};
    case 1:
        // A cross under the right thumb, clear of the health bar.
        return {{{0.82f, 0.25f, 0.075f, 0.17f},
                 {0.89f, 0.10f, 0.075f, 0.17f},
                 {0.89f, 0.40f, 0.075f, 0.17f},
                 {0.96f, 0.25f, 0.075f, 0.17f}}};
    default:
        return {{{0.07f, 0.18f, 0.11f, 0.22f},
                 {0.19f, 0.18f, 0.11f, 0.22f},
                 {0.81f, 0.18f, 0.11f, 0.22f},
                 {0.93f, 0.18f, 0.11f, 0.22f}}};
    }
}

GameObject &Element(const std::string &name, Engine::Transform &parent, const Place &p) {
    GameObject &object = Engine::CreateObject(name, &parent);
    auto &rect = object.AddComponent<Engine::RectTransform>();
    rect.SetAnchors({p.x - p.w / 2, p.y - p.h / 2}, {p.x + p.w / 2, p.y + p.h / 2});
    rect.sizeDelta = {0, 0};
    return object;
}

void AddLaneImage(GameObject &object, int layout, int lane, bool touchable) {
    auto &image = object.AddComponent<Engine::Image>();
    image.sprite = layout == 0 ? StripSprite(lane) : ArrowSprite(lane);
    image.preserveAspect = layout != 0;
    image.color = Engine::Color(1.0f, 1.0f, 225.0f / 255.0f, LaneButton::kReleasedAlpha);
    image.raycastTarget = touchable;
}

void AddLaneScript(GameObject &object, int lane) {
    switch (lane) {
    case 0:
        object.AddComponent<LeftBtnScripte>();
        break;
    case 1:
        object.AddComponent<DownBtnScripte>();
        break;
    case 2:
        object.AddComponent<UpBtnScripte>();
        break;
    default:
        object.AddComponent<RightBtnScripte>();
        break;
    }
}

} // namespace

int TouchControls::LayoutCount() {
    return static_cast<int>(kLayoutNames.size());
}

std::string TouchControls::LayoutName(int index) {
    return index >= 0 && index < LayoutCount() ? kLayoutNames[static_cast<size_t>(index)] : "";
}

int TouchControls::NoteLayoutCount() {
    return static_cast<int>(kNoteLayoutNames.size());
}

std::string TouchControls::NoteLayoutName(int index) {
    return index >= 0 && index < NoteLayoutCount() ? kNoteLayoutNames[static_cast<size_t>(index)]
                                                   : "";
}

GameObject &TouchControls::BuildLayout(int index, Engine::Transform &parent) {
    GameObject &layout = Engine::CreateObject("ControlType" + std::to_string(index), &parent);
    layout.AddComponent<Engine::RectTransform>().Stretch();
    const auto places = Places(index);
    const char *names[4] = {"LeftButton", "DownButton", "UpButton", "RightButton"};
    for (int lane = 0; lane < 4; ++lane) {
        GameObject &button =
            Element(names[lane], layout.transform(), places[static_cast<size_t>(lane)]);
        AddLaneImage(button, index, lane, true);
        AddLaneScript(button, lane);
    }
    layout.SetActive(false);
    return layout;
}

std::vector<GameObject *> TouchControls::BuildLayouts(Engine::Transform &parent) {
    std::vector<GameObject *> layouts;
    for (int i = 0; i < LayoutCount(); ++i)
        layouts.push_back(&BuildLayout(i, parent));
    return layouts;
}

void TouchControls::BuildPreview(int index, Engine::Transform &parent) {
    const auto places = Places(index);
    for (int lane = 0; lane < 4; ++lane) {
        GameObject &piece = Element("PreviewLane" + std::to_string(lane), parent,
                                    places[static_cast<size_t>(lane)]);
        AddLaneImage(piece, index, lane, false);
    }
}

void TouchControls::BuildNotePreview(int index, Engine::Transform &parent) {
    // The stage is 12.8 units wide; the receptor groups stand at x -3.2 (opponent) and
    // 3.2 (the player) unless the layout moves them.
    constexpr float kDefaultLeft = -3.2f;
    constexpr float kDefaultRight = 3.2f;
    const auto xs = LanePlacement::For(index, false);
    const float groups[2] = {xs.leftNote.value_or(kDefaultLeft),
                             xs.rightNote.value_or(kDefaultRight)};
    for (int g = 0; g < 2; ++g) {
        const float centre = 0.5f + groups[g] / 12.8f;
        if (centre < 0.0f || centre > 1.0f)
            continue;
        for (int lane = 0; lane < 4; ++lane) {
            const float x = centre + (static_cast<float>(lane) - 1.5f) * 0.06f;
            GameObject &piece = Element("PreviewNote" + std::to_string(g) + std::to_string(lane),
                                        parent, {x, 0.72f, 0.055f, 0.16f});
            auto &image = piece.AddComponent<Engine::Image>();
            image.sprite = ArrowSprite(lane);
            image.preserveAspect = true;
            image.raycastTarget = false;
            image.color = g == 1 ? Engine::Color::white() : Engine::Color(0.7f, 0.7f, 0.7f, 0.8f);
        }
        GameObject &label =
            Element("PreviewSide" + std::to_string(g), parent, {centre, 0.52f, 0.3f, 0.14f});
        auto &text = label.AddComponent<Engine::Text>();
        text.text = g == 1 ? "You" : "Opponent";
        text.fontSize = 24;
        text.alignment = Engine::TextAnchor::MiddleCenter;
        text.raycastTarget = false;
        text.color = g == 1 ? Engine::Color::white() : Engine::Color(0.7f, 0.7f, 0.7f, 1.0f);
    }
}

} // namespace Marrowbeat
