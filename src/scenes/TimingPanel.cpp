/*
 * Builds the timing panel: two offset rows with a value and arrow buttons, a third row with a
 * button that opens calibration, and a note on what the signs mean. The builder creates the
 * widgets and stores the plates and value texts in a TimingOption component on the panel. Clicks
 * travel back through a handle to that component's Change or OpenCalibrate. The panel is returned
 * still active, and the caller hides it and adds it to the options list.
 */
#include "scenes/TimingPanel.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "menus/TimingOption.h"
#include "widgets/MenuWidgets.h"

#include <string>

namespace Marrowbeat {

Engine::GameObject &BuildTimingPanel(Engine::Transform &root) {
    using W = MenuWidgets;
    using Engine::GameObject;
    constexpr int kLeft = static_cast<int>(Engine::TextAnchor::MiddleLeft);
    constexpr int kCenter = static_cast<int>(Engine::TextAnchor::MiddleCenter);
    GameObject &panel =
        W::SubPanel(&root, "TimingPanel", "Timing",
                    "Up / Down to choose, Left / Right to change (Shift: 10 ms), Return when done");
    auto &timing = panel.AddComponent<TimingOption>();
    Engine::Transform *p = &panel.transform();
    const Engine::Handle<TimingOption> ht(&timing);
    // The order must follow TimingOption's row numbers, since the index is passed to Change and
    // compared with Calibrate.
    const char *names[TimingOption::kRows] = {"Audio offset", "Visual offset", "Calibrate"};
    for (int row = 0; row < TimingOption::kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        // Rows stand 100 apart, at 460, 360 and 260, which keeps them above the note at 130.
        const float y = 460.0f - 100.0f * static_cast<float>(row);
        GameObject &plate =
            W::Node(std::string("Row ") + names[row], p, {0.5f, 0.0f}, {0, y}, {1040, 80});
        timing.plates[r] = &W::AddPlain(plate, {0, 0, 0, 0});
        timing.plates[r]->raycastTarget = false;
        GameObject &label =
            W::Node(std::string("Label ") + names[row], p, {0.0f, 0.0f}, {330, y}, {380, 60});
        W::AddText(label, names[row], 34, W::kInk, kLeft);
        if (row == TimingOption::Calibrate) {
            W::MakeButton("Calibrate Open", p, {0.0f, 0.0f}, {810, y}, {260, 64}, "Start", [ht] {
                if (auto *t = ht.get())
                    t->OpenCalibrate();
            });
            // The calibrate row has no number to show, so values[Calibrate] is not set here and
            // needs a check before use.
            continue;
        }
        GameObject &value =
            W::Node(std::string("Value ") + names[row], p, {0.0f, 0.0f}, {810, y}, {260, 60});
        timing.values[r] = &W::AddText(value, "", 34, W::kAccent, kCenter);
        // One pass per arrow: -1 makes the left one at 650, 1 the right one at 970, each 160 from
        // the value's centre. The callback copies row and dir because it runs long after the loop
        // has ended.
        for (int dir : {-1, 1}) {
            W::MakeButton(
                std::string(names[row]) + (dir < 0 ? " Left" : " Right"), p, {0.0f, 0.0f},
                {dir < 0 ? 650.0f : 970.0f, y}, {60, 70}, "",
                [ht, row, dir] {
                    if (auto *t = ht.get())
                        t->Change(row, dir);
                },
                dir < 0 ? "ui/difficulty/arrow-left.png" : "ui/difficulty/arrow-right.png");
        }
    }
    GameObject &note = W::Node("Timing Note", p, {0.5f, 0.0f}, {0, 130}, {1000, 100});
    auto &text = W::AddText(note,
                            "Audio offset: + when you hear the music late (presses are taken as "
                            "that much earlier). Visual offset: + draws the notes later.",
                            24, {0.8f, 0.78f, 0.75f, 1.0f}, kCenter);
    text.wrap = true;
    return panel;
}

} // namespace Marrowbeat
