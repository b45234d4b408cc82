/*
 * Paints the dialogue box, builds the controller that animates it, and makes the sounds, portraits
 * and theme that go with each song's dialogue. WriteBox produces the parts shared by all
 * dialogues, while WriteSong fills the folder of one song; neither needs the other to have run
 * first. Both draw with Painter and pass their audio through SaveSynth. The curve helpers name the
 * box's child objects by path, so those paths and the state names form a contract with the game's
 * box.
 */
#include "DialogueArt.h"

#include "CharacterArt.h"
#include "ContentJson.h"
#include "ControllerFile.h"
#include "OggEncoder.h"
#include "Painter.h"
#include "Rng.h"
#include "Synth.h"

#include <fstream>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {

// Fills both the box and its tail, so the two images look like one piece when they overlap.
constexpr Rgb kPaper{0.97, 0.95, 0.9};

// Where the portrait and the bubble's tail stand for a speaker on either side (canvas
// units from the box's centre line; the box builder in the game uses the same values).
constexpr double kSideX = 330;

using Curve = ControllerFile::Curve;

// A single stepped key at time 0 sets the value for the whole clip instead of blending towards it.
Curve Step(const std::string &path, const std::string &property, double value) {
    Curve c;
    c.path = path;
    c.property = property;
    c.step = true;
    c.keys = {{0, value}};
    return c;
}

Curve Keys(const std::string &path, const std::string &property,
           std::vector<std::pair<double, double>> keys) {
    Curve c;
    c.path = path;
    c.property = property;
    c.keys = std::move(keys);
    return c;
}

// A line's state: the portrait and the tail on the speaker's side, the portrait popping in;
// the alternate states shake the bubble and warm its colour.
ControllerFile::Clip SideClip(const std::string &name, double side, bool alt) {
    ControllerFile::Clip c;
    c.name = name;
    c.length = 0.3;
    // Visibility and alpha are set again here because the hidden clip switches both objects off
    // and the disappear clip fades them out. The side is -1 for left and 1 for right, which puts
    // the portrait and the tail at -330 or 330.
    c.curves = {Step("Panel", "active", 1),
                Step("Portrait", "active", 1),
                Step("Panel", "color.a", 1),
                Step("Portrait", "color.a", 1),
                Step("Panel/Text", "color.a", 1),
                Step("Portrait", "anchoredPosition.x", side * kSideX),
                Step("Panel/Tail", "anchoredPosition.x", side * kSideX),
                Keys("Portrait", "scale.x", {{0, 0.9}, {0.1, 1}}),
                Keys("Portrait", "scale.y", {{0, 0.9}, {0.1, 1}})};
    // Lowering green and blue to 0.78 while red is left alone gives the warm tint. The plain
    // states write 1.0, which clears the tint left by an alternate line.
    const double warm = alt ? 0.78 : 1.0;
    c.curves.push_back(Step("Panel", "color.g", warm));
    c.curves.push_back(Step("Panel", "color.b", warm));
    if (alt) {
        // The swings shrink and return to 0 at 0.24, inside the 0.3 length, so the bubble comes to
        // rest in the middle.
        c.curves.push_back(
            Keys("Panel", "anchoredPosition.x",
                 {{0, 0}, {0.04, -12}, {0.08, 12}, {0.12, -8}, {0.16, 8}, {0.2, -3}, {0.24, 0}}));
    } else {
        // Pins the bubble to the centre in case the previous line was cut off in the middle of a
        // shake.
        c.curves.push_back(Step("Panel", "anchoredPosition.x", 0));
    }
    return c;
}

void SaveSynth(Synth &s, const std::filesystem::path &path, int serial) {
    s.Master(1.0f);
    OggEncoder::Write(path, s.data(), s.channels(), Synth::kRate, 0.2f, serial);
}

} // namespace

// The content is held by reference and must outlive this object, while the folder path is its own
// copy.
DialogueArt::DialogueArt(const ContentData &data, std::filesystem::path assets)
    : data_(data), assets_(std::move(assets)) {}

void DialogueArt::WriteBox() const {
    const auto dir = assets_ / "ui" / "dialogue";
    std::filesystem::create_directories(dir);
    {
        Painter p(1160, 220);
        // The rim keeps a margin of 6 on every side: 6 + 1148 + 6 = 1160 across and 6 + 208 + 6 =
        // 220 down.
        p.RoundRect(6, 6, 1148, 208, 34);
        p.FillOutline(kPaper, 8);
        p.RoundRect(22, 22, 1116, 176, 24);
        p.SetColour({0.85, 0.8, 0.72}, 0.5);
        cairo_set_line_width(p.cr(), 3);
        cairo_stroke(p.cr());
        p.Save(dir / "box.png");
    }
    {
        // The bubble's tail, pointing up at the speaker; its foot hides under the box's rim.
        Painter p(80, 60);
        cairo_t *cr = p.cr();
        cairo_move_to(cr, 8, 60);
        cairo_line_to(cr, 40, 6);
        cairo_line_to(cr, 72, 60);
        p.FillOutline(kPaper, 6);
        p.Save(dir / "tail.png");
    }

    ControllerFile c;
    c.Trigger("disappear");
    ControllerFile::Clip hidden;
    hidden.name = "hidden";
    hidden.length = 0.1;
    hidden.curves = {Step("Panel", "active", 0), Step("Portrait", "active", 0)};
    c.AddClip(hidden);
    ControllerFile::Clip appear;
    // The portrait is not touched here; the side clips switch it on, as they know where the
    // speaker stands.
    appear.name = "appear";
    appear.length = 0.15;
    appear.curves = {Step("Panel", "active", 1), Keys("Panel", "scale.x", {{0, 0.9}, {0.15, 1}}),
                     Keys("Panel", "scale.y", {{0, 0.9}, {0.15, 1}})};
    c.AddClip(appear);
    c.AddClip(SideClip("left", -1, false));
    c.AddClip(SideClip("right", 1, false));
    c.AddClip(SideClip("left-alt", -1, true));
    c.AddClip(SideClip("right-alt", 1, true));
    ControllerFile::Clip gone;
    gone.name = "disappear";
    gone.length = 0.3;
    // Alpha reaches 0 at 0.25, the objects switch off at 0.26 and the event fires at 0.28, all
    // within the 0.3 length. Keep that order when changing the times.
    gone.curves = {Keys("Panel", "color.a", {{0, 1}, {0.25, 0}}),
                   Keys("Panel/Text", "color.a", {{0, 1}, {0.25, 0}}),
                   Keys("Portrait", "color.a", {{0, 1}, {0.25, 0}}),
                   Keys("Panel", "active", {{0, 1}, {0.25, 1}, {0.26, 0}}),
                   Keys("Portrait", "active", {{0, 1}, {0.25, 1}, {0.26, 0}})};
    // Indices 3 and 4 are the two "active" curves in the list above, so reordering that list means
    // changing these. Stepping makes the flag jump from 1 to 0 with no fractions between 0.25 and
    // 0.26.
    gone.curves[3].step = true;
    gone.curves[4].step = true;
    // The song starts once the box has gone.
    gone.events = {{0.28, "PlaySong"}};
    c.AddClip(gone);
    c.State("Hidden", "hidden");
    c.State("appear", "appear");
    c.State("Left", "left");
    c.State("Right", "right");
    c.State("Left Alt", "left-alt");
    c.State("Right Alt", "right-alt");
    c.State("Disappear", "disappear");
    // This is the controller's only transition, so the other states can be reached only by name,
    // apart from the default. Refusing a transition to itself keeps a second trigger from
    // restarting the fade and its PlaySong event.
    c.AnyState("Disappear", {{"disappear", "trigger", 0}}, false);
    c.Default("Hidden");
    c.Write(dir / "box.json");

    const auto sounds = assets_ / "sounds";
    std::filesystem::create_directories(sounds);
    {
        // A short, dry talking blip.
        Synth s(0.06, 1);
        s.Pluck(0.0, 79, 0.35f, 0);
        SaveSynth(s, sounds / "dialogue-blip.ogg", 9300);
    }
    {
        Synth s(0.4, 1);
        // Two notes 7 semitones apart, a rising fifth, with the second starting 0.06 seconds after
        // the first.
        s.Bell(0.0, 81, 0.3f, 0);
        s.Bell(0.06, 88, 0.22f, 0);
        SaveSynth(s, sounds / "dialogue-next.ogg", 9301);
    }
}

void DialogueArt::WriteSong(const DialogueInfo &d) const {
    const auto folder = assets_ / "songs" / d.song;
    const auto portraits = folder / "portraits";
    std::filesystem::create_directories(portraits);

    JsonWriter j;
    j.StartObject().Key("dialogues").StartArray();
    for (const auto &line : d.lines) {
        // The keys repeat the DialogueLine field names letter for letter, "sentece" included,
        // because they are the file's format.
        j.StartObject()
            .Key("character")
            .String(line.character)
            .Key("isRight")
            .Bool(line.isRight)
            .Key("altAnim")
            .Bool(line.altAnim)
            .Key("sentece")
            .String(line.sentece)
            .EndObject();
    }
    j.EndArray().EndObject();
    std::ofstream out(folder / "dialogue.json", std::ios::binary);
    out << j.str();
    if (!out)
        throw std::runtime_error("cannot write the dialogue of " + d.song);

    for (const auto &portrait : d.portraits) {
        const CharacterInfo *who = data_.FindCharacter(portrait.character);
        Painter p(400, 400);
        p.Circle(200, 200, 190);
        p.FillOutline(Painter::Mix(who->outfit, {1, 1, 1}, 0.25), 8);
        CharacterArt art(*who);
        CharacterArt::Pose pose;
        pose.mouth = portrait.mouth;
        pose.sweat = portrait.sweat;
        art.DrawHead(p, pose, 200, 190, 140, false);
        p.Save(portraits / (portrait.name + ".png"));
    }

    // The theme: eight bars of soft pads, bass and plucks in the dialogue's key, looping.
    const double beat = 60.0 / d.themeBpm;
    const int bars = 8;
    // The buffer is exactly eight bars long so that it can loop: at 96 bpm a beat is 0.625 seconds
    // and the theme lasts 20.
    Synth s(bars * 4 * beat, 2);
    const int third = d.themeMinor ? 3 : 4;
    // Chord roots in semitones above the key, played twice over the eight bars. Root 57 in major
    // gives 57, 66, 62, 64. The third above is the same for all four chords, so a major theme has
    // only major chords.
    const int chords[4] = {0, d.themeMinor ? 8 : 9, 5, 7};
    Rng rng(d.themeSeed);
    for (int bar = 0; bar < bars; ++bar) {
        const int root = d.themeRoot + chords[bar % 4];
        const double t0 = bar * 4 * beat;
        // Each pad stops 0.2 seconds before the bar ends. The last argument comes to -0.3, 0 or
        // 0.3 by note number: 57 gives -0.3 and 61 gives 0.
        for (int m : {root, root + third, root + 7})
            s.Pad(t0, 4 * beat - 0.2, m, 0.05f, (m % 3) * 0.3f - 0.3f);
        s.Bass(t0, 2 * beat, root - 12, 0.25f);
        s.Bass(t0 + 2 * beat, 1.5 * beat, root - 12, 0.18f);
        for (int b = 0; b < 8; ++b) {
            // Eight half-beat slots a bar, each filled with chance 0.7. A note is picked only when
            // the slot is filled, so an added or removed draw shifts all later choices for the
            // same seed.
            if (rng.Chance(0.7)) {
                const int pick[3] = {root + 12, root + 12 + third, root + 19};
                s.Pluck(t0 + b * beat / 2, pick[rng.Range(0, 2)], 0.05f, b % 2 ? 0.4f : -0.4f);
            }
        }
    }
    // The remainder keeps the serial between 9400 and 9899, apart from the two box sounds: seed
    // 1234 gives 9634.
    SaveSynth(s, folder / "dialogueTheme.ogg", 9400 + static_cast<int>(d.themeSeed % 500));
}

} // namespace Marrowbeat::Content
