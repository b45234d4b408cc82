// Builds the on-screen control layouts of the gameplay scene and their option previews.
#include "hud/TouchControls.h"

#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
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

// A layout's index is its position here, and LayoutCount takes its value from this array. Places
// and AddLaneImage branch on the same index, so a name added or moved here needs the matching
// change there; an index without its own case gets the split-hands placement.
constexpr std::array<const char *, 3> kLayoutNames = {"Lane strips", "Arrow cross", "Split hands"};
constexpr std::array<const char *, 4> kNoteLayoutNames = {"Both sides", "Yours only", "Centred",
                                                          "Left of centre"};
// Indexed by lane, in the order left, down, up, right that the colours, the places and the button
// names also follow.
constexpr std::array<const char *, 4> kLaneFiles = {"left", "down", "up", "right"};
// Lane colours of the strips: purple, cyan, green, red, as the notes.
constexpr std::array<Engine::Color, 4> kLaneColors = {
    Engine::Color{0.76f, 0.29f, 0.60f, 1.0f}, Engine::Color{0.0f, 1.0f, 1.0f, 1.0f},
    Engine::Color{0.07f, 0.98f, 0.02f, 1.0f}, Engine::Color{0.98f, 0.22f, 0.25f, 1.0f}};

// A lane strip in the lane's colour: a solid rim on both sides and a fill that is
// strongest at the bottom, where the thumbs are, and fades out towards the top so the
// stage stays clear. `pressed` is the brighter picture laid over it while it is held.
std::shared_ptr<Engine::Sprite> StripSprite(int lane, bool pressed) {
    // Kept for the life of the program: the first index is released or pressed, the second the
    // lane. Each picture is drawn on its first request and shared afterwards, so a caller must not
    // alter it. The lane has to be 0 to 3, as nothing checks it.
    static std::array<std::array<std::shared_ptr<Engine::Sprite>, 4>, 2> cache;
    auto &sprite = cache[pressed ? 1 : 0][static_cast<size_t>(lane)];
    if (sprite)
        return sprite;
    // Wide enough that the stretched rim stays a thin line over the stage.
    constexpr int w = 128;
    constexpr int h = 64;
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    const Engine::Color c = kLaneColors[static_cast<size_t>(lane)];
    const float bottomFill = pressed ? 140.0f : 90.0f;
    const float topFill = pressed ? 30.0f : 8.0f;
    for (int y = 0; y < h; ++y) {
        // Rows from the top: 0 at the top, 1 at the bottom.
        const float down = static_cast<float>(y) / static_cast<float>(h - 1);
        // Squaring keeps the upper half faint: a released strip has alpha 8 at the top, 8 + 82 *
        // 0.25 = 28.5 halfway down and 90 at the bottom. Dividing by h - 1 above makes the last
        // row reach exactly 1.
        const float fill = topFill + (bottomFill - topFill) * down * down;
        for (int x = 0; x < w; ++x) {
            // Three columns at each edge are fully opaque on every row, so the strip's borders
            // stay visible where the fill has almost faded.
            const bool rim = x < 3 || x >= w - 3;
            const size_t i = static_cast<size_t>((y * w + x) * 4);
            // The pressed picture is lighter: the lane colour mixed towards white.
            const float mix = pressed ? 0.45f : 0.0f;
            // Each channel moves 45% of its way to white when pressed: the cyan lane's red goes
            // from 0 to 114 (114.75 cut down), while its green and blue stay at 255. With a mix of
            // 0 the lane colour is unchanged.
            rgba[i + 0] = static_cast<uint8_t>((c.r + (1.0f - c.r) * mix) * 255.0f);
            rgba[i + 1] = static_cast<uint8_t>((c.g + (1.0f - c.g) * mix) * 255.0f);
            rgba[i + 2] = static_cast<uint8_t>((c.b + (1.0f - c.b) * mix) * 255.0f);
            rgba[i + 3] = static_cast<uint8_t>(rim ? 255.0f : fill);
        }
    }
    sprite = Engine::Sprite::FromTexture(Engine::Texture::Create(
        w, h, std::move(rgba),
        std::string(pressed ? "lane-strip-pressed-" : "lane-strip-") + std::to_string(lane)));
    return sprite;
}

// Returns null after a warning when the picture can't be loaded. The callers store that null in
// the image and carry on, so a missing file costs the picture but not the button.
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
    // The centre is measured from the bottom left: in the cross, Down has y 0.10 and Up 0.40.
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
    // Takes index 2 and also any index without a case, so the caller always gets four places.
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
    // Turns centre and size into corner anchors: the first strip, centre 0.125 and width 0.25,
    // spans 0 to 0.25 of the parent. With the zero sizeDelta below, the rectangle is exactly that
    // share and follows the parent's size, which lets the same numbers serve the full screen and a
    // small preview.
    rect.SetAnchors({p.x - p.w / 2, p.y - p.h / 2}, {p.x + p.w / 2, p.y + p.h / 2});
    rect.sizeDelta = {0, 0};
    return object;
}

void AddLaneImage(GameObject &object, int layout, int lane, bool touchable) {
    auto &image = object.AddComponent<Engine::Image>();
    image.sprite = layout == 0 ? StripSprite(lane, false) : ArrowSprite(lane);
    // Strips must stretch over their whole place, while arrows keep their proportions inside it.
    image.preserveAspect = layout != 0;
    image.color = Engine::Color(1.0f, 1.0f, 225.0f / 255.0f, LaneButton::kReleasedAlpha);
    image.raycastTarget = touchable;
}

// Each lane has its own script type; the shared base reference lets BuildLayout set pressedLook
// without knowing which one it got. Lane 3 falls to the default.
LaneButton &AddLaneScript(GameObject &object, int lane) {
    switch (lane) {
    case 0:
        return object.AddComponent<LeftBtnScripte>();
    case 1:
        return object.AddComponent<DownBtnScripte>();
    case 2:
        return object.AddComponent<UpBtnScripte>();
    default:
        return object.AddComponent<RightBtnScripte>();
    }
}

struct Seen {
    bool shown = false;
    // No frame has been observed yet, so the first call to Observe gets past its same-frame check.
    int frame = -1;
};

Seen &TouchSeen() {
    static Seen seen;
    return seen;
}

} // namespace

void TouchControls::Observe(bool inSong) {
    Seen &seen = TouchSeen();
    // The first call in a frame does the work and later ones return at once, so that first
    // caller's inSong counts for the whole frame.
    if (seen.frame == Engine::Time::frameCount) {
        return;
    }
    seen.frame = Engine::Time::frameCount;
    using Engine::Input;
    // Presses are handled before touches, so when a key and a new touch arrive in the same frame
    // the buttons end up shown. Outside a song, presses leave the state alone.
    if (inSong) {
        bool pressed = false;
        for (const Engine::KeyEvent &e : Input::GetKeyEvents()) {
            pressed = pressed || e.down;
        }
        for (const Engine::PadEvent &e : Input::GetPadEvents()) {
            pressed = pressed || e.down;
        }
        if (pressed) {
            seen.shown = false;
        }
    }
    for (int i = 0; i < Input::touchCount(); ++i) {
        // Only a touch that begins counts. A finger already resting on the screen does not bring
        // the buttons back after a key press has hidden them.
        if (Input::GetTouch(i).phase == Engine::TouchPhase::Began) {
            seen.shown = true;
        }
    }
}

bool TouchControls::shown() {
    return TouchSeen().shown;
}

void TouchControls::ResetShown() {
    TouchSeen() = Seen{};
}

int TouchControls::LayoutCount() {
    return static_cast<int>(kLayoutNames.size());
}

std::string TouchControls::LayoutName(int index) {
    // An index outside the list, negative ones included, gives an empty string.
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
        LaneButton &script = AddLaneScript(button, lane);
        if (index == 0) {
            // Strips light up while held: a brighter copy over the strip.
            GameObject &glow = Engine::CreateObject("Pressed", &button.transform());
            glow.AddComponent<Engine::RectTransform>().Stretch();
            auto &image = glow.AddComponent<Engine::Image>();
            image.sprite = StripSprite(lane, true);
            // The glow covers the whole strip, so it must let touches through to the strip beneath
            // it.
            image.raycastTarget = false;
            // Fully transparent at the start; the lane script receives the image through
            // pressedLook. Only strips get one, the arrow layouts leave pressedLook as it was.
            image.color = Engine::Color(1.0f, 1.0f, 1.0f, 0.0f);
            script.pressedLook = Engine::Handle<Engine::Image>(&image);
        }
    }
    // Switched off last, after the buttons are in place, so the layout shows nothing until a
    // caller activates it.
    layout.SetActive(false);
    return layout;
}

std::vector<GameObject *> TouchControls::BuildLayouts(Engine::Transform &parent) {
    std::vector<GameObject *> layouts;
    for (int i = 0; i < LayoutCount(); ++i)
        layouts.push_back(&BuildLayout(i, parent));
    return layouts;
}

// Uses the same places and pictures as BuildLayout, but adds no lane scripts and takes no touches.
// The pieces go straight into the parent, without a layout object around them.
void TouchControls::BuildPreview(int index, Engine::Transform &parent) {
    const auto places = Places(index);
    for (int lane = 0; lane < 4; ++lane) {
        GameObject &piece = Element("PreviewLane" + std::to_string(lane), parent,
                                    places[static_cast<size_t>(lane)]);
        AddLaneImage(piece, index, lane, false);
    }
}

void TouchControls::BuildNotePreview(int index, Engine::Transform &parent) {
    // The stage is 12.8 units wide; the receptor groups stand at x -3.2 (the opponent's, on
    // the left) and 3.2 (the player's) unless the layout moves them. Playing as the
    // opponent, "You" are the left group.
    constexpr float kDefaultLeft = -3.2f;
    constexpr float kDefaultRight = 3.2f;
    for (const bool asEnemy : {false, true}) {
        GameObject &side = Engine::CreateObject(asEnemy ? kAsOpponent : kAsPlayer, &parent);
        side.AddComponent<Engine::RectTransform>().Stretch();
        const auto xs = LanePlacement::For(index, asEnemy);
        // Index 0 is the left group and 1 the right; a side the layout does not move keeps its
        // default position.
        const float groups[2] = {xs.leftNote.value_or(kDefaultLeft),
                                 xs.rightNote.value_or(kDefaultRight)};
        const int you = asEnemy ? 0 : 1;
        for (int g = 0; g < 2; ++g) {
            // Maps stage units to a share of the width: x 3.2 gives 0.5 + 0.25 = 0.75 and x -3.2
            // gives 0.25. A group whose centre falls outside 0 to 1 is off the stage and gets
            // neither notes nor label.
            const float centre = 0.5f + groups[g] / 12.8f;
            if (centre < 0.0f || centre > 1.0f)
                continue;
            const bool mine = g == you;
            for (int lane = 0; lane < 4; ++lane) {
                // Subtracting 1.5 centres the four notes on the group: around 0.75 they stand at
                // 0.66, 0.72, 0.78 and 0.84. A width of 0.055 against the 0.06 spacing leaves a
                // small gap between them.
                const float x = centre + (static_cast<float>(lane) - 1.5f) * 0.06f;
                GameObject &piece =
                    Element("PreviewNote" + std::to_string(g) + std::to_string(lane),
                            side.transform(), {x, 0.72f, 0.055f, 0.16f});
                auto &image = piece.AddComponent<Engine::Image>();
                image.sprite = ArrowSprite(lane);
                image.preserveAspect = true;
                image.raycastTarget = false;
                image.color = mine ? Engine::Color::white() : Engine::Color(0.7f, 0.7f, 0.7f, 0.8f);
            }
            // The label spans 0.45 to 0.59 of the height and the notes start at 0.64, so the two
            // don't overlap.
            GameObject &label = Element("PreviewSide" + std::to_string(g), side.transform(),
                                        {centre, 0.52f, 0.3f, 0.14f});
            auto &text = label.AddComponent<Engine::Text>();
            text.text = mine ? "You" : "Opponent";
            text.fontSize = 24;
            text.alignment = Engine::TextAnchor::MiddleCenter;
            text.raycastTarget = false;
            text.color = mine ? Engine::Color::white() : Engine::Color(0.7f, 0.7f, 0.7f, 1.0f);
        }
    }
}

} // namespace Marrowbeat
