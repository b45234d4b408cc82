/*
 * Synthesises the looping music and the sound effects and saves them as Ogg files under the assets
 * folder. Each public writer fills a Synth with notes and hits placed in seconds, then hands it to
 * Save, which masters and encodes it. The object keeps nothing but the assets path, so the writers
 * can be called in any order. Pitches are MIDI note numbers, and random choices come from fixed
 * seeds, so repeated runs draw the same values.
 */
#include "SoundMaker.h"

#include "OggEncoder.h"
#include "Rng.h"
#include "Synth.h"

#include <cmath>

namespace Marrowbeat::Content {

namespace {

// Master has to run before the samples are fetched, because the encoder takes them as they stand.
// No call here passes its own quality, so 0.2 applies throughout.
void Save(Synth &s, const std::filesystem::path &path, int serial, float quality = 0.2f) {
    s.Master(1.0f);
    OggEncoder::Write(path, s.data(), s.channels(), Synth::kRate, quality, serial);
}

} // namespace

SoundMaker::SoundMaker(std::filesystem::path assets) : assets_(std::move(assets)) {}

void SoundMaker::WriteMenuMusic() const {
    // 16 bars at 102 beats per minute in D major, looping: the last bar leads back to the first.
    const double beat = 60.0 / 102.0;
    // A step is a sixteenth note: 60 / 102 / 4 is about 0.147 s, so a 16-step bar lasts about 2.35
    // s and the whole loop about 37.6 s.
    const double step = beat / 4;
    const int bars = 16;
    Synth s(bars * 4 * beat, 2);
    // The triads D, B minor, G and A repeat every four bars, and the closing A pulls back to D
    // when the file loops. Each bass note lies 24 semitones under its triad's first note.
    const int prog[4][3] = {{62, 66, 69}, {59, 62, 66}, {55, 59, 62}, {57, 61, 64}};
    const int bass[4] = {38, 35, 31, 33};
    const int melody[16] = {74, -1, 76, 78, -1, 76, 74, 71, 69, -1, 71, 74, -1, 73, -1, 69};
    uint64_t seed = 4242;
    Rng rng(77);
    for (int bar = 0; bar < bars; ++bar) {
        const int c = bar % 4;
        const double t0 = bar * 4 * beat;
        for (int i = 0; i < 3; ++i)
            s.Pad(t0, 4 * beat - 0.3, prog[c][i], 0.05f, i * 0.3f - 0.3f);
        for (int st = 0; st < 16; ++st) {
            const double t = t0 + st * step;
            if (st == 0 || st == 6 || st == 8 || (st == 14 && bar % 2))
                s.Kick(t, 0.8f);
            if (st == 4 || st == 12)
                s.Snare(t, 0.4f, seed++);
            if (st % 2 == 0)
                s.Hat(t, 0.14f, st == 14, seed++);
            if (st == 0 || st == 3 || st == 8 || st == 11)
                s.Bass(t, step * 2.5, bass[c], 0.3f);
            if (bar >= 4 && st % 2 == 0) {
                // Even bars read the first eight entries and odd bars the last eight: bar 5, step
                // 6 gives (40 + 3) % 16 = 11, which is note 74.
                int m = melody[(bar * 8 + st / 2) % 16];
                // A -1 is a rest and is tested first, so rests use up no random draw. Bars 8 to 15
                // sound an octave higher.
                if (m > 0 && rng.Chance(0.8))
                    s.Bell(t, m + ((bar / 8) % 2) * 12, 0.07f, 0.2f);
            }
            // Odd steps walk through the triad an octave up, between the hats on the even steps:
            // steps 1, 3, 5, 7 take tones 0, 1, 2, 0.
            if (st % 2 == 1)
                s.Pluck(t, prog[c][(st / 2) % 3] + 12, 0.04f, st % 4 == 1 ? -0.5f : 0.5f);
        }
    }
    Save(s, assets_ / "music" / "menu.ogg", 9001);
}

void SoundMaker::WriteGameOverMusic() const {
    // A slow, sad loop in A minor at 80 beats per minute, 8 bars.
    const double beat = 0.75;
    const int bars = 8;
    Synth s(bars * 4 * beat, 2);
    // A minor, F, G and E major; the G sharp (56) in the last chord leads back to A minor at the
    // loop point.
    const int prog[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 56, 59}};
    const int bass[4] = {33, 29, 31, 28};
    uint64_t seed = 99;
    for (int bar = 0; bar < bars; ++bar) {
        const int c = bar % 4;
        const double t0 = bar * 4 * beat;
        for (int i = 0; i < 3; ++i)
            s.Pad(t0, 4 * beat - 0.3, prog[c][i], 0.06f, i * 0.3f - 0.3f);
        s.Bass(t0, 2 * beat, bass[c], 0.3f);
        s.Bass(t0 + 2.5 * beat, beat, bass[c], 0.22f);
        for (int b = 0; b < 4; ++b) {
            s.Kick(t0 + b * beat, b % 2 ? 0.3f : 0.6f);
            s.Hat(t0 + b * beat + beat / 2, 0.08f, false, seed++);
            s.Pluck(t0 + b * beat, prog[c][b % 3] + 12, 0.05f, b % 2 ? 0.4f : -0.4f);
        }
    }
    Save(s, assets_ / "music" / "gameover.ogg", 9002);
}

void SoundMaker::WriteEffects() const {
    const auto dir = assets_ / "sounds";
    // Goes up by one per saved file, so three.ogg gets 9100, go.ogg 9103 and chimes.ogg 9113.
    // Inserting an effect shifts the numbers of the later ones.
    int serial = 9100;
    {
        // Count-in: three rising blips and a bright chord for "go".
        const double pitches[3] = {69, 71, 73};
        const char *names[3] = {"three.ogg", "two.ogg", "one.ogg"};
        for (int i = 0; i < 3; ++i) {
            Synth s(0.45, 1);
            s.Voice(0.0, 0.16, pitches[i], 0, 0.5f);
            s.Kick(0.0, 0.5f);
            Save(s, dir / names[i], serial++);
        }
        Synth go(0.9, 1);
        for (int m : {76, 80, 83})
            go.Voice(0.0, 0.35, m, 0, 0.3f);
        go.Snare(0.0, 0.4f, 5);
        go.Kick(0.0, 0.6f);
        Save(go, dir / "go.ogg", serial++);
    }
    for (int i = 0; i < 3; ++i) {
        // Misses: a dull, falling "bonk" of knocked bones.
        Synth s(0.5, 1);
        // Each variant starts lower and falls further: 55 to 40, 53 to 37, 51 to 34.
        s.Sweep(0.0, 0.3, 55 - i * 2, 40 - i * 3, 0.45f);
        s.Noise(0.0, 0.12, 0.35f, 0.3 + i * 0.1, 700 + static_cast<uint64_t>(i));
        s.Hat(0.02 * i, 0.2f, false, 800 + static_cast<uint64_t>(i));
        Save(s, dir / ("miss" + std::to_string(i + 1) + ".ogg"), serial++);
    }
    {
        Synth s(0.12, 1);
        s.Pluck(0.0, 84, 0.5f, 0);
        s.Hat(0.0, 0.3f, false, 1);
        Save(s, dir / "scroll.ogg", serial++);
    }
    {
        Synth s(0.8, 1);
        s.Bell(0.0, 76, 0.3f, 0);
        s.Bell(0.07, 81, 0.3f, 0);
        s.Bell(0.14, 88, 0.3f, 0);
        Save(s, dir / "select.ogg", serial++);
    }
    {
        Synth s(0.5, 1);
        s.Pluck(0.0, 72, 0.45f, 0);
        s.Pluck(0.09, 67, 0.45f, 0);
        Save(s, dir / "back.ogg", serial++);
    }
    {
        Synth s(2.2, 2);
        for (int m : {57, 64, 69, 72, 76})
            s.Pad(0.0, 1.4, m, 0.09f, (m % 3) * 0.3f - 0.3f);
        for (int m : {81, 88})
            s.Bell(0.0, m, 0.15f, 0);
        s.Kick(0.0, 0.8f);
        s.Noise(0.0, 1.5, 0.2f, 0.6, 33);
        Save(s, dir / "gameover-confirm.ogg", serial++);
    }
    {
        Synth s(0.7, 1);
        s.Noise(0.0, 0.6, 0.4f, 0.2, 44);
        s.Sweep(0.0, 0.5, 48, 72, 0.2f);
        Save(s, dir / "start.ogg", serial++);
    }
    {
        // Thunder over the manor: a crack, then a long low rumble.
        Synth s(3.0, 2);
        s.Noise(0.0, 0.25, 0.3f, 0.9, 51);
        s.Noise(0.1, 2.8, 0.45f, 0.03, 52);
        s.Noise(0.6, 2.0, 0.3f, 0.02, 53);
        Save(s, dir / "thunder.ogg", serial++);
    }
    {
        // Wind chimes for the lights in the frosty sky.
        Synth s(3.0, 2);
        Rng rng(61);
        const int notes[6] = {84, 88, 91, 93, 96, 100};
        // Bells start about 0.18 s apart, the last near 1.44 s, which leaves roughly half of the 3
        // s buffer for the sound to ring out.
        for (int i = 0; i < 9; ++i)
            s.Bell(i * 0.18 + rng.Unit() * 0.05, notes[rng.Range(0, 5)], 0.14f, rng.Noise() * 0.6f);
        Save(s, dir / "chimes.ogg", serial++);
    }
}

} // namespace Marrowbeat::Content
