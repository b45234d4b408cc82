/*
 * Makes a song from its seed and settings. The constructor lays out one-bar sections with their
 * tempo and then places notes on them by seeded chance, in that order because notes need the
 * section times. The write methods turn these two lists into three charts, an instrumental and a
 * voice track without changing them. Times are kept as whole ticks and converted just for output,
 * so charts and audio share the same moments. Notes stay in time order, which the chart and voice
 * writers rely on.
 */
#include "SongMaker.h"

#include "ContentJson.h"
#include "OggEncoder.h"
#include "Rng.h"
#include "Synth.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {

// Semitones of the seven scale degrees above the key note.
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};

// One bar of sixteen steps per instrument, one bit a step.
struct Groove {
    uint16_t kick, snare, hat, openHat, bass;
};

// Bit s set = a hit on step s of the bar.
constexpr uint16_t Steps(std::initializer_list<int> steps) {
    // Steps({0, 8}) gives 1 + 256 = 0x0101. Steps must lie in 0 to 15, since the cast to 16 bits
    // drops higher ones.
    uint16_t m = 0;
    for (int s : steps)
        m = static_cast<uint16_t>(m | (1u << s));
    return m;
}

const Groove kGrooves[6] = {
    {Steps({0, 8}), Steps({4, 12}), Steps({0, 2, 4, 6, 8, 10, 12, 14}), 0,
     Steps({0, 3, 6, 8, 11, 14})},
    {Steps({0, 6, 8, 14}), Steps({4, 12}), 0xFFFF, 0, Steps({0, 2, 6, 8, 10, 14})},
    {Steps({0, 3, 8, 11}), Steps({4, 12}), Steps({0, 2, 4, 6, 8, 10, 12, 14}), Steps({14}),
     Steps({0, 3, 8, 11, 14})},
    {Steps({0, 4, 8, 12}), Steps({4, 12}), Steps({0, 4, 8, 12}), Steps({2, 6, 10, 14}),
     Steps({2, 6, 10, 14})},
    {Steps({0, 10}), Steps({8}), Steps({0, 2, 4, 6, 8, 10, 12, 14}), 0, Steps({0, 7, 10})},
    {Steps({0, 7, 10}), Steps({4, 12, 15}), Steps({0, 2, 4, 6, 8, 10, 12, 14}), Steps({6}),
     Steps({0, 7, 10, 12})},
};

} // namespace

SongMaker::SongMaker(const SongInfo &song) : song_(song) {
    BuildTempoMap();
    BuildNotes();
}

// Writes ticks as exact milliseconds without going through floating point. The padding to four
// digits relies on 10000 ticks per millisecond: a remainder of 625 becomes .0625 and 5000 becomes
// .5. Ticks must not be negative.
std::string SongMaker::TicksToDecimal(int64_t ticks) {
    std::string whole = std::to_string(ticks / kTicksPerMs);
    int64_t frac = ticks % kTicksPerMs;
    if (frac == 0)
        return whole;
    std::string f = std::to_string(frac);
    f = std::string(4 - f.size(), '0') + f;
    while (!f.empty() && f.back() == '0')
        f.pop_back();
    return whole + "." + f;
}

void SongMaker::BuildTempoMap() {
    // A tempo holds until a later section changes it, so bpm lives outside the loop. At 120 a step
    // lasts 125 ms and a bar 2000 ms.
    int bpm = song_.bpm;
    int64_t start = 0;
    for (int k = 0; k < song_.sections; ++k) {
        Section s;
        for (const auto &c : song_.tempoChanges) {
            if (c.section == k) {
                bpm = c.bpm;
                s.changesTempo = true;
            }
        }
        // 15000 / bpm ms per step must be whole ticks, or times could not be written exactly.
        if ((15000LL * kTicksPerMs) % bpm != 0)
            throw std::runtime_error("song " + song_.title + ": tempo " + std::to_string(bpm) +
                                     " has a step that is not a short exact decimal");
        s.bpm = bpm;
        s.startTicks = start;
        s.stepTicks = 15000LL * kTicksPerMs / bpm;
        // The opponent opens; the focus passes every two bars.
        s.mustHit = ((k / 2) % 2) == 1;
        start += 16 * s.stepTicks;
        sections_.push_back(s);
    }
    // The two extra seconds leave room for the last sounds to ring out.
    lengthSeconds_ = TicksToSeconds(start) + 2.0;
}

void SongMaker::BuildNotes() {
    // All draws come from this one source in a fixed order, so adding, dropping or moving a single
    // draw changes the notes that follow it. That includes draws skipped by a short-circuited
    // condition.
    Rng rng(song_.seed);
    int lane = rng.Range(0, 3);
    const int last = song_.sections - 1;
    // The first bar stays without notes and the last is kept for the closing note. The song needs
    // at least one section, as the last one is read below.
    for (int k = 1; k < last; ++k) {
        const Section &sec = sections_[static_cast<size_t>(k)];
        // The song breathes: the first bars and one bar in eight stay lighter.
        double density = song_.density * (k < 3 ? 0.6 : 1.0) * ((k % 8) == 7 ? 0.7 : 1.0);
        // Odd bars end a two-bar turn; no note starts after step 12 there, which leaves a rest
        // before the focus can pass.
        const bool phraseEnd = (k % 2) == 1;
        const int lastStep = phraseEnd ? 12 : 15;
        int s = 0;
        while (s <= lastStep) {
            // Beats nearly always get a note, the even steps between them fewer and the odd steps
            // fewest. With a density of 0.6 the chances are 0.92, 0.57 and 0.24.
            double p = (s % 4 == 0) ? 0.92 : (s % 2 == 0) ? density * 0.95 : density * 0.4;
            if (!rng.Chance(p)) {
                ++s;
                continue;
            }
            Note n;
            n.section = k;
            n.player = sec.mustHit;
            n.ticks = sec.startTicks + s * sec.stepTicks;
            // A melodic walk over the lanes, with the odd leap.
            int move = rng.Range(-1, 1);
            if (rng.Chance(0.2))
                move = rng.Range(-3, 3);
            lane = std::clamp(lane + move, 0, 3);
            // When the walk stays put, half of the time the note jumps two lanes, 1 to 3 or 3 to
            // 1, which breaks up repeats.
            if (move == 0 && rng.Chance(0.5))
                lane = (lane + 2) % 4;
            n.lane = lane;
            int len = 0;
            // Holds start on beats with at least five steps left, so even the longest, four steps,
            // ends before lastStep. The chance grows with the week: 0.18 in week 5.
            if (s % 4 == 0 && lastStep - s >= 5 && rng.Chance(0.16 + 0.04 * song_.week / 10.0))
                len = rng.Range(2, 4);
            n.lengthTicks = len * sec.stepTicks;
            // The difficulties nest: easy notes lie on beats, normal ones on even steps, and the
            // hard chart takes them all.
            n.inNormal = (s % 2) == 0;
            n.inEasy = (s % 4) == 0 && (len > 0 || rng.Chance(0.7));
            notes_.push_back(n);
            // A hold of 3 steps moves on by 4, so the next note starts at least one step after it
            // ends.
            s += std::max(1, len + 1);
        }
    }
    // Closing note: the singer in focus holds the first half of the last bar.
    const Section &end = sections_[static_cast<size_t>(last)];
    // Lane 1 is the chord root in WriteVoices, so the singing ends on the root.
    Note n;
    n.section = last;
    n.player = end.mustHit;
    n.ticks = end.startTicks;
    n.lane = 1;
    n.lengthTicks = 8 * end.stepTicks;
    n.inEasy = n.inNormal = true;
    notes_.push_back(n);
}

// Difficulty 0 is easy, 1 normal and 2 hard; it sets the scroll speed and filters the notes, while
// sections and tempo are the same in each chart.
std::string SongMaker::ChartJson(int difficulty) const {
    JsonWriter j;
    j.StartObject().Key("song").StartObject();
    j.Key("player2").String(song_.opponent);
    j.Key("player1").String("bf");
    j.Key("speed").Int(difficulty + 1);
    j.Key("needsVoices").Bool(true);
    j.Key("sectionLengths").StartArray().EndArray();
    j.Key("song").String(song_.title);
    j.Key("notes").StartArray();
    size_t ni = 0;
    for (size_t k = 0; k < sections_.size(); ++k) {
        const Section &sec = sections_[k];
        j.StartObject();
        j.Key("mustHitSection").Bool(sec.mustHit);
        j.Key("typeOfSection").Int(0);
        j.Key("lengthInSteps").Int(16);
        j.Key("sectionNotes").StartArray();
        // Notes are sorted by section, so one index walks both lists in a single pass. It moves on
        // for dropped notes too, or the loop would never end.
        while (ni < notes_.size() && notes_[ni].section == static_cast<int>(k)) {
            const Note &n = notes_[ni++];
            bool keep =
                difficulty == 2 || (difficulty == 1 && n.inNormal) || (difficulty == 0 && n.inEasy);
            if (!keep)
                continue;
            j.StartArray()
                .RawNumber(TicksToDecimal(n.ticks))
                .Int(n.lane)
                .RawNumber(TicksToDecimal(n.lengthTicks))
                .EndArray();
        }
        j.EndArray();
        if (sec.changesTempo) {
            j.Key("bpm").Int(sec.bpm);
            j.Key("changeBPM").Bool(true);
        }
        j.EndObject();
    }
    j.EndArray();
    j.Key("bpm").Int(song_.bpm);
    j.Key("sections").Int64(static_cast<int64_t>(sections_.size()));
    j.EndObject();
    j.Key("bpm").Int(song_.bpm);
    j.Key("sections").Int64(static_cast<int64_t>(sections_.size()));
    j.Key("notes").Null();
    j.EndObject();
    return j.str();
}

void SongMaker::WriteCharts(const std::filesystem::path &folder) const {
    static const char *kNames[3] = {"easy.json", "normal.json", "hard.json"};
    for (int d = 0; d < 3; ++d) {
        std::ofstream out(folder / kNames[d], std::ios::binary);
        out << ChartJson(d);
        // This also catches a file that could not be opened, since writing to it leaves the stream
        // failed.
        if (!out)
            throw std::runtime_error("cannot write " + (folder / kNames[d]).string());
    }
}

int SongMaker::ChordRoot(int bar) const {
    const int *scale = song_.minor ? kMinor : kMajor;
    // The progression counts degrees from 1 to 7 and repeats: with four chords, bar 5, counted
    // from 0, takes the second.
    int degree = song_.progression[static_cast<size_t>(bar) % song_.progression.size()] - 1;
    return song_.key + scale[degree];
}

std::vector<int> SongMaker::ChordTones(int bar) const {
    const int *scale = song_.minor ? kMinor : kMajor;
    int degree = song_.progression[static_cast<size_t>(bar) % song_.progression.size()] - 1;
    std::vector<int> tones;
    // Stacks every other scale degree into a triad and moves up an octave past the seventh. Degree
    // 5 in major uses indexes 4, 6 and 8, giving 7, 11 and 14 semitones above the key.
    for (int i = 0; i < 3; ++i) {
        int d = degree + 2 * i;
        tones.push_back(song_.key + scale[d % 7] + 12 * (d / 7));
    }
    return tones;
}

void SongMaker::WriteInstrumental(const std::filesystem::path &path) const {
    Synth synth(lengthSeconds_, 2);
    const Groove &g = kGrooves[song_.groove % 6];
    // The seed rises with each snare and hat hit, so hits get different seeds yet stay the same on
    // every run.
    uint64_t seed = song_.seed * 17;
    const int last = static_cast<int>(sections_.size()) - 1;
    for (int k = 0; k < static_cast<int>(sections_.size()); ++k) {
        const Section &sec = sections_[static_cast<size_t>(k)];
        const double t0 = TicksToSeconds(sec.startTicks);
        const double step = TicksToSeconds(sec.stepTicks);
        const bool intro = k == 0;
        const bool outro = k == last;
        // These are the bars that BuildNotes thins out; here they lose the plucks and the kicks
        // after step 8.
        const bool breakdown = (k % 8) == 7;
        const std::vector<int> chord = ChordTones(k);
        const int root = ChordRoot(k);
        for (int s = 0; s < 16; ++s) {
            const double t = t0 + s * step;
            const uint16_t bit = static_cast<uint16_t>(1u << s);
            // The last bar plays its first step and then just the two-second pad.
            if (outro && s > 0)
                break;
            if ((g.kick & bit) && !(breakdown && s > 8))
                synth.Kick(t, 0.9f);
            if ((g.snare & bit) && !intro)
                synth.Snare(t, 0.5f, seed++);
            if (g.hat & bit)
                synth.Hat(t, (s % 4 == 0) ? 0.28f : 0.18f, false, seed++);
            if ((g.openHat & bit) && !intro)
                synth.Hat(t, 0.16f, true, seed++);
            if ((g.bass & bit) && !intro) {
                // A bass note lasts until the next bass hit in the bar, at most four steps,
                // shortened to 85 percent to separate the notes. In the first groove the hit on
                // step 0 meets the next on 3 and sounds for 2.55 steps.
                int next = s + 1;
                while (next < 16 && !(g.bass & (1u << next)))
                    ++next;
                synth.Bass(t, std::min(4, next - s) * step * 0.85, 36 + (root % 12), 0.32f);
            }
            // A plucked arpeggio on the off-beats keeps the harmony moving.
            if (!intro && (s % 2) == 1 && !breakdown)
                synth.Pluck(t, 72 + chord[static_cast<size_t>((s / 2) % 3)] % 12, 0.06f,
                            (s % 4 == 1) ? -0.4f : 0.4f);
        }
        if (!intro) {
            const double dur = outro ? 2.0 : 16 * step;
            // Tones more than 7 semitones up drop an octave, which keeps the pad between 56 and 67
            // for keys of zero or more.
            for (size_t i = 0; i < chord.size(); ++i)
                synth.Pad(t0, dur, 60 + chord[i] % 12 - (chord[i] % 12 > 7 ? 12 : 0), 0.05f,
                          static_cast<float>(i) * 0.3f - 0.3f);
        }
    }
    synth.Master(0.8f);
    // The voice file adds 2 instead of 1, so the two streams of a song have different serials.
    OggEncoder::Write(path, synth.data(), 2, Synth::kRate, 0.1f,
                      static_cast<int>(song_.seed % 100000) + 1);
}

void SongMaker::WriteVoices(const std::filesystem::path &path) const {
    Synth synth(lengthSeconds_, 1);
    // Sings the full note list, which is the hard chart, whichever difficulty is played.
    for (size_t i = 0; i < notes_.size(); ++i) {
        const Note &n = notes_[i];
        const double t = TicksToSeconds(n.ticks);
        double dur;
        if (n.lengthTicks > 0) {
            dur = TicksToSeconds(n.lengthTicks);
        } else {
            // A tap sings until shortly before the next note, leaving a gap so every note
            // starts from quiet.
            double gap = i + 1 < notes_.size() ? TicksToSeconds(notes_[i + 1].ticks) - t : 0.4;
            // With the next note 0.125 s away a tap lasts 0.085 s; long gaps stop at 0.22 s.
            dur = std::clamp(gap - 0.04, 0.04, 0.22);
        }
        if (n.lengthTicks > 0 && i + 1 < notes_.size()) {
            double gap = TicksToSeconds(notes_[i + 1].ticks) - t;
            dur = std::min(dur, gap - 0.04);
        }
        const std::vector<int> chord = ChordTones(n.section);
        // Lanes 0 to 3 sing the third, the root, the fifth and the root an octave up, so the tune
        // follows both the chart and the chord.
        static const int kToneOfLane[4] = {1, 0, 2, 3};
        int tone = kToneOfLane[n.lane];
        int pitch = tone == 3 ? chord[0] % 12 + 12 : chord[static_cast<size_t>(tone)] % 12;
        // The player sings 14 semitones above the opponent for the same lane and chord, which
        // helps to tell the two apart.
        if (n.player)
            synth.Voice(t, dur, 64 + pitch, 0, 0.42f);
        else
            synth.Voice(t, dur, 50 + pitch, 1, 0.42f);
    }
    OggEncoder::Write(path, synth.data(), 1, Synth::kRate, 0.0f,
                      static_cast<int>(song_.seed % 100000) + 2);
}

} // namespace Marrowbeat::Content
