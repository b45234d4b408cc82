// The options rows added after ghost tapping (keys, volume, scroll, display) and the
// layout of the whole list.
#include "scenes/OptionsPanels.h"

#include "ads/AdsOption.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "menus/DisplayOption.h"
#include "menus/KeysOption.h"
#include "menus/OptionsMenu.h"
#include "menus/ScrollOption.h"
#include "menus/VolumeOption.h"
#include "scenes/TimingPanel.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <string>

namespace Marrowbeat {

using Engine::Color;
using Engine::GameObject;
using Engine::Handle;
using W = MenuWidgets;

namespace {

// Alignments go to AddText as ints, so the scoped enum is cast once here.
constexpr int kCenter = static_cast<int>(Engine::TextAnchor::MiddleCenter);
constexpr int kLeft = static_cast<int>(Engine::TextAnchor::MiddleLeft);
constexpr Color kDim{0.8f, 0.78f, 0.75f, 1.0f};

// A row of the options list: its label (placed by LayOutOptionRows) and the sub-panel it
// opens.
template <typename BuildPanel>
void Row(OptionsMenu &options, Engine::Transform &root, const std::string &label,
         BuildPanel buildPanel) {
    // The position and height given here are provisional: LayOutOptionRows overwrites x, y, height
    // and font size once the number of rows is known. The width of 520 is kept.
    GameObject &entry = W::Node("Option" + label, &root, {0.5f, 0.5f}, {-60, 0}, {520, 90});
    W::AddText(entry, label, 52, W::kInk, kCenter).fontStyle = Engine::FontStyle::Bold;
    // The label and its panel are pushed in the same call, so entry i of TextObject opens entry i
    // of PanelObject as long as both lists had equal length before. Code that adds a row by hand
    // has to push to both.
    options.TextObject.push_back(Handle<GameObject>(&entry));
    GameObject &panel = buildPanel(root);
    // The panel is hidden only after its builder has returned, so builders work on an active
    // object and need not hide it themselves.
    panel.SetActive(false);
    options.PanelObject.push_back(Handle<GameObject>(&panel));
}

// Builds a grid of four lanes by four bindings, two keyboard columns and two pad columns, and
// hands each button's plate and text to KeysOption. The arrays are indexed by lane + 4 * column,
// so all first choices come before all second ones.
GameObject &BuildKeysPanel(Engine::Transform &root) {
    GameObject &panel = W::SubPanel(&root, "KeysPanel", "Keys",
                                    "Arrows to choose, Return to change, Escape cancels a change");
    auto &keys = panel.AddComponent<KeysOption>();
    Engine::Transform *p = &panel.transform();
    // Centres of the five columns, measured from the panel's left edge. Entry 0 holds the lane
    // names, 1 and 2 the keys, 3 and 4 the pad buttons. The binding columns are 230 apart and
    // their buttons 220 wide, which leaves a gap of 10.
    const float columns[5] = {150, 360, 590, 820, 1050};
    const char *headings[5] = {"Lane", "Primary", "Secondary", "Pad", "Second pad"};
    for (int c = 0; c < 5; ++c) {
        GameObject &h = W::Node(std::string("Heading ") + headings[c], p, {0.0f, 0.0f},
                                {columns[c], 540}, {220.0f, 40});
        W::AddText(h, headings[c], 28, W::kAccent, kCenter).fontStyle = Engine::FontStyle::Bold;
    }
    const char *lanes[4] = {"Left", "Down", "Up", "Right"};
    const Handle<KeysOption> hk(&keys);
    for (int lane = 0; lane < 4; ++lane) {
        // Lanes run downwards in steps of 72: 470, 398, 326 and 254. This leaves room for the
        // reset button at 180 and the status line at 112.
        const float y = 470.0f - 72.0f * static_cast<float>(lane);
        GameObject &name = W::Node(std::string("Lane ") + lanes[lane], p, {0.0f, 0.0f},
                                   {columns[0], y}, {180, 56});
        W::AddText(name, lanes[lane], 32, W::kInk, kCenter);
        for (int column = 0; column < 2; ++column) {
            // For example, the second key of lane 2 (Up) is slot 2 + 4 * 1 = 6. The same number
            // goes to Listen and indexes keyPlates and keyTexts.
            const int slot = lane + 4 * column;
            // The callback holds a handle instead of a reference to the component and looks it up
            // on each click, so a click does nothing when the handle yields null.
            auto &button = W::MakeButton("Key " + std::to_string(slot), p, {0.0f, 0.0f},
                                         {columns[1 + column], y}, {220, 56}, "", [hk, slot] {
                                             if (auto *k = hk.get())
                                                 k->Listen(slot);
                                         });
            keys.keyPlates[static_cast<std::size_t>(slot)] =
                button.gameObject().GetComponent<Engine::Image>();
            // The button itself gets an empty caption. The key's name has its own text on a child
            // filling the button, so that KeysOption can reach it through keyTexts.
            GameObject &text = W::Fill("Key Name", &button.transform());
            keys.keyTexts[static_cast<std::size_t>(slot)] =
                &W::AddText(text, "", 28, W::kInk, kCenter);
        }
        for (int column = 0; column < 2; ++column) {
            const int pad = lane + 4 * column;
            // Pad bindings have two numbers: pad, from 0 to 7, indexes padPlates and padTexts,
            // while slot adds kPadSlotBase so that Listen can tell them from keys. Swapping the
            // two would index the wrong entry or listen for the wrong binding.
            const int slot = KeysOption::kPadSlotBase + pad;
            auto &button = W::MakeButton("Pad " + std::to_string(pad), p, {0.0f, 0.0f},
                                         {columns[3 + column], y}, {220, 56}, "", [hk, slot] {
                                             if (auto *k = hk.get())
                                                 k->Listen(slot);
                                         });
            keys.padPlates[static_cast<std::size_t>(pad)] =
                button.gameObject().GetComponent<Engine::Image>();
            GameObject &text = W::Fill("Pad Name", &button.transform());
            keys.padTexts[static_cast<std::size_t>(pad)] =
                &W::AddText(text, "", 24, W::kInk, kCenter);
        }
    }
    auto &reset =
        W::MakeButton("Reset", p, {0.5f, 0.0f}, {0, 180}, {320, 64}, "Reset to defaults", [hk] {
            if (auto *k = hk.get())
                k->ResetToDefaults();
        });
    keys.resetPlate = reset.gameObject().GetComponent<Engine::Image>();
    // The panel's own Done button is the row after the reset.
    if (Engine::Transform *done = p->Find("Done")) {
        keys.donePlate = done->gameObject().GetComponent<Engine::Image>();
    }
    GameObject &status = W::Node("Status", p, {0.5f, 0.0f}, {0, 112}, {1000, 40});
    keys.status = &W::AddText(status, "", 26, W::kInk, kCenter);
    return panel;
}

// A draggable slider: a track, a fill growing from the left and a handle.
Engine::Slider &MakeSlider(const std::string &name, Engine::Transform *parent, Engine::Vec2 at,
                           Engine::Vec2 size) {
    // The frame carries both the track image and the Slider component. The position is measured
    // from the parent's lower left corner, and the parent owns everything made here; callers only
    // keep the returned reference.
    GameObject &frame = W::Node(name, parent, {0.0f, 0.0f}, at, size);
    auto &track = W::AddPlain(frame, {0.18f, 0.15f, 0.24f, 1.0f});
    auto &slider = frame.AddComponent<Engine::Slider>();
    slider.targetGraphic = Handle<Engine::Graphic>(&track);
    GameObject &fill = W::Fill("Fill", &frame.transform());
    // Fill and handle ignore the pointer, so presses over them still reach the track, which is the
    // slider's target graphic.
    W::AddPlain(fill, W::kAccent).raycastTarget = false;
    slider.fillRect = Handle<Engine::RectTransform>(fill.GetComponent<Engine::RectTransform>());
    GameObject &handleArea = W::Fill("Handle Area", &frame.transform());
    // The handle is 16 units taller than the track, so it stands out above and below it: a track
    // 26 high gets a handle 42 high. Its parent is a separate area filling the frame, not the fill
    // image.
    GameObject &handle =
        W::Node("Handle", &handleArea.transform(), {0.0f, 0.5f}, {0, 0}, {18, size.y + 16});
    W::AddPlain(handle, W::kInk).raycastTarget = false;
    slider.handleRect = Handle<Engine::RectTransform>(handle.GetComponent<Engine::RectTransform>());
    // The slider works on a fraction from 0 to 1. No starting value or change callback is set
    // here, so that is left to the component that receives the slider.
    slider.minValue = 0.0f;
    slider.maxValue = 1.0f;
    return slider;
}

// Each row is a plate, a label, a slider and a value text at the same height, stored under the
// row's index in VolumeOption. Values start empty.
GameObject &BuildVolumePanel(Engine::Transform &root) {
    GameObject &panel =
        W::SubPanel(&root, "VolumePanel", "Volume",
                    "Up / Down to choose, Left / Right to change, Return when done");
    auto &volume = panel.AddComponent<VolumeOption>();
    Engine::Transform *p = &panel.transform();
    // The order must match the row numbers VolumeOption uses. If kRows grows without a new name
    // here, the extra entry is null and must not reach the string concatenations below.
    const char *names[VolumeOption::kRows] = {"Master", "Music", "Sound effects"};
    for (int row = 0; row < VolumeOption::kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const float y = 460.0f - 100.0f * static_cast<float>(row);
        GameObject &plate =
            W::Node(std::string("Row ") + names[row], p, {0.5f, 0.0f}, {0, y}, {1040, 80});
        // The plate starts fully transparent. It spans the whole row, including the slider, so it
        // is made first, behind the other parts, and takes no pointer input.
        volume.plates[r] = &W::AddPlain(plate, {0, 0, 0, 0});
        volume.plates[r]->raycastTarget = false;
        GameObject &label =
            W::Node(std::string("Label ") + names[row], p, {0.0f, 0.0f}, {290, y}, {300, 60});
        W::AddText(label, names[row], 34, W::kInk, kLeft);
        volume.sliders[r] =
            &MakeSlider(std::string("Slider ") + names[row], p, {710, y}, {440, 26});
        GameObject &value =
            W::Node(std::string("Value ") + names[row], p, {0.0f, 0.0f}, {1040, y}, {140, 60});
        volume.values[r] = &W::AddText(value, "", 34, W::kAccent, kCenter);
    }
    return panel;
}

// Two rows placed by hand: a speed value between two arrow buttons, and a downscroll toggle.
// ScrollOption receives the plates, the value text and the toggle, and the arrows call back into
// it.
GameObject &BuildScrollPanel(Engine::Transform &root) {
    GameObject &panel =
        W::SubPanel(&root, "ScrollPanel", "Scroll",
                    "Up / Down to choose, Left / Right to change, Return when done");
    auto &scroll = panel.AddComponent<ScrollOption>();
    Engine::Transform *p = &panel.transform();
    const Handle<ScrollOption> hs(&scroll);

    GameObject &speedRow = W::Node("Speed Row", p, {0.5f, 0.0f}, {0, 440}, {1040, 90});
    scroll.speedPlate = &W::AddPlain(speedRow, {0, 0, 0, 0});
    scroll.speedPlate->raycastTarget = false;
    GameObject &speedLabel = W::Node("Speed Label", p, {0.0f, 0.0f}, {290, 440}, {300, 60});
    W::AddText(speedLabel, "Scroll speed", 34, W::kInk, kLeft);
    // The value sits at 810, midway between the arrows at 590 and 1030, 220 units from each.
    GameObject &speedValue = W::Node("Speed Value", p, {0.0f, 0.0f}, {810, 440}, {360, 60});
    scroll.speedText = &W::AddText(speedValue, "", 34, W::kAccent, kCenter);
    W::MakeButton(
        "Speed Left", p, {0.0f, 0.0f}, {590, 440}, {60, 80}, "",
        [hs] {
            if (auto *s = hs.get())
                s->StepSpeed(-1);
        },
        "ui/difficulty/arrow-left.png");
    W::MakeButton(
        "Speed Right", p, {0.0f, 0.0f}, {1030, 440}, {60, 80}, "",
        [hs] {
            if (auto *s = hs.get())
                s->StepSpeed(1);
        },
        "ui/difficulty/arrow-right.png");

    GameObject &downRow = W::Node("Downscroll Row", p, {0.5f, 0.0f}, {0, 320}, {1040, 90});
    scroll.downscrollPlate = &W::AddPlain(downRow, {0, 0, 0, 0});
    scroll.downscrollPlate->raycastTarget = false;
    GameObject &downLabel = W::Node("Downscroll Label", p, {0.0f, 0.0f}, {290, 320}, {300, 60});
    W::AddText(downLabel, "Downscroll", 34, W::kInk, kLeft);
    // The toggle shares the x of the speed value, so both settings line up. Its caption is empty
    // because the label is a separate text on the left.
    auto &toggle = W::MakeToggle("Downscroll", p, {0.0f, 0.0f}, {810, 320}, "");
    scroll.downscrollToggle = Handle<Engine::Toggle>(&toggle);

    GameObject &note = W::Node("Scroll Note", p, {0.5f, 0.0f}, {0, 200}, {1000, 80});
    auto &noteText = W::AddText(note,
                                "Used from the next song. The chart's own speed c moves notes as "
                                "fast as a fixed speed of c + 0.5.",
                                24, kDim, kCenter);
    noteText.wrap = true;
    return panel;
}

// Four rows 90 apart, at 470, 380, 290 and 200. The frame-rate cap gets a value text with arrows;
// the other rows get a toggle stored under their row index.
GameObject &BuildDisplayPanel(Engine::Transform &root) {
    GameObject &panel =
        W::SubPanel(&root, "DisplayPanel", "Display",
                    "Up / Down to choose, Left / Right or Space to change, Return when done");
    auto &display = panel.AddComponent<DisplayOption>();
    Engine::Transform *p = &panel.transform();
    const Handle<DisplayOption> hd(&display);
    // The order is tied to DisplayOption's row numbers: the name at index Cap has to be the
    // frame-rate one, because the loop below picks the arrow controls by that index.
    const char *names[DisplayOption::kRows] = {"Fullscreen (F11, Alt+Enter)", "VSync",
                                               "Frame-rate cap", "FPS counter"};
    for (int row = 0; row < DisplayOption::kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const float y = 470.0f - 90.0f * static_cast<float>(row);
        GameObject &plate =
            W::Node(std::string("Row ") + names[row], p, {0.5f, 0.0f}, {0, y}, {1040, 80});
        display.plates[r] = &W::AddPlain(plate, {0, 0, 0, 0});
        display.plates[r]->raycastTarget = false;
        GameObject &label =
            W::Node(std::string("Label ") + names[row], p, {0.0f, 0.0f}, {400, y}, {540, 60});
        W::AddText(label, names[row], 32, W::kInk, kLeft);
        // This branch leaves toggles[Cap] unset, so code walking the toggles has to expect one
        // entry without a toggle.
        if (row == DisplayOption::Cap) {
            GameObject &value = W::Node("Cap Value", p, {0.0f, 0.0f}, {810, y}, {260, 60});
            display.capText = &W::AddText(value, "", 32, W::kAccent, kCenter);
            W::MakeButton(
                "Cap Left", p, {0.0f, 0.0f}, {650, y}, {60, 70}, "",
                [hd] {
                    if (auto *d = hd.get())
                        d->Change(DisplayOption::Cap, -1);
                },
                "ui/difficulty/arrow-left.png");
            W::MakeButton(
                "Cap Right", p, {0.0f, 0.0f}, {970, y}, {60, 70}, "",
                [hd] {
                    if (auto *d = hd.get())
                        d->Change(DisplayOption::Cap, 1);
                },
                "ui/difficulty/arrow-right.png");
        } else {
            auto &toggle =
                W::MakeToggle(std::string("Toggle ") + names[row], p, {0.0f, 0.0f}, {810, y}, "");
            display.toggles[r] = Handle<Engine::Toggle>(&toggle);
        }
    }
    return panel;
}

} // namespace

// Appends six rows in the order they appear in the list. Call it after the earlier rows are in
// place and before LayOutOptionRows, which only spaces the rows present when it runs.
void BuildMoreOptions(OptionsMenu &options, Engine::Transform &root) {
    Row(options, root, "Keys", BuildKeysPanel);
    Row(options, root, "Volume", BuildVolumePanel);
    Row(options, root, "Scroll", BuildScrollPanel);
    Row(options, root, "Display", BuildDisplayPanel);
    Row(options, root, "Timing", BuildTimingPanel);
    Row(options, root, "Ads", AdsOption::BuildPanel);
    // The hook captures nothing, so it does not depend on this OptionsMenu object staying alive.
    AdsOption::playScrollSound = [] { OptionsMenu::PlayScrollSound(); };
}

// Run this last, when all rows and panels exist. Moving each panel to the end in turn keeps the
// panels' own relative order.
void LayOutOptionRows(OptionsMenu &options) {
    // Every sub-panel covers the whole list, whichever rows were made after it.
    for (auto &panel : options.PanelObject) {
        if (GameObject *p = panel.get()) {
            p->transform().SetAsLastSibling();
        }
    }
    // Between the header (88 units) and the back button's row, at most 130 apart.
    const int count = static_cast<int>(options.TextObject.size());
    // An empty list would divide by zero in the spacing below.
    if (count == 0) {
        return;
    }
    constexpr float kTop = 720.0f - 88.0f - 20.0f;
    constexpr float kBottom = 120.0f;
    constexpr float kListX = 40.0f;
    // The usable height is 612 - 120 = 492. Three rows would get 164 each and are held to 130; ten
    // rows get 49.2.
    const float spacing = std::min(130.0f, (kTop - kBottom) / static_cast<float>(count));
    // Centres the block of rows on the middle of the band, 366. With ten rows the first centre is
    // 366 + 49.2 * 4.5 = 587.4, and half a spacing above that is exactly kTop.
    const float first = (kTop + kBottom) / 2.0f + spacing * static_cast<float>(count - 1) / 2.0f;
    // The highlighted row grows by 1.4: the text fits in a row at that size.
    const int fontSize = std::min(52, static_cast<int>(spacing / 1.4f * 0.8f));
    for (int i = 0; i < count; ++i) {
        GameObject *entry = options.TextObject[static_cast<std::size_t>(i)].get();
        // A missing label keeps its slot empty, so the rows after it do not move up.
        if (entry == nullptr) {
            continue;
        }
        // Heights so far count from the bottom of a 720-unit screen, but the labels are anchored
        // to the centre, hence the 360. The first of ten rows ends up at 587.4 - 360 = 227.4.
        const float y = first - spacing * static_cast<float>(i) - 360.0f;
        // A little right of the middle, clear of the corner toggles of other rows.
        if (auto *rect = entry->GetComponent<Engine::RectTransform>()) {
            rect->anchoredPosition = {kListX, y};
            rect->sizeDelta = {rect->sizeDelta.x, spacing};
        }
        if (auto *text = entry->GetComponent<Engine::Text>()) {
            text->fontSize = fontSize;
        }
        // The ghost-tapping toggle stands beside the third row.
        if (i == 2) {
            if (Engine::Toggle *toggle = options.myToggle.get()) {
                if (auto *rect = toggle->gameObject().GetComponent<Engine::RectTransform>()) {
                    rect->anchoredPosition = {kListX + 340.0f, y};
                }
            }
        }
    }
}

} // namespace Marrowbeat
