// The voices track sings every chart note: a sung onset within 10 ms of each note, found
// by measuring the decoded signal, and the voice still sounding through each hold.
#include "content/ContentAssets.h"

#include "chart/ZibSong.h"
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace MbContentTest;
using Marrowbeat::ZibSong;

namespace {

// Mean energy of each millisecond of the track (mono mix).
class EnergyTrack final {
public:
    explicit EnergyTrack(const Engine::AudioClip &clip) {
        const int perMs = Engine::AudioClip::frequency() / 1000;
        const int64_t frames = clip.frameCount();
        energy_.resize(static_cast<size_t>(frames / perMs), 0.0);
        for (size_t ms = 0; ms < energy_.size(); ++ms) {
            double sum = 0;
            for (int i = 0; i < perMs; ++i) {
                const size_t f = ms * static_cast<size_t>(perMs) + static_cast<size_t>(i);
                const double s = 0.5 * (clip.sample(2 * f) + clip.sample(2 * f + 1));
                sum += s * s;
            }
            energy_[ms] = sum / perMs;
        }
    }

    double Mean(long from, long to) const {
        from = std::max(0L, from);
        to = std::min(static_cast<long>(energy_.size()), to);
        if (to <= from)
            return 0;
        double sum = 0;
        for (long i = from; i < to; ++i)
            sum += energy_[static_cast<size_t>(i)];
        return sum / static_cast<double>(to - from);
    }

    // An onset at `ms`: the next 5 ms are loud and much louder than the 12 ms before.
    bool OnsetAt(long ms) const {
        const double after = Mean(ms, ms + 5);
        const double before = Mean(ms - 15, ms - 3);
        return after > 1e-4 && after > 8.0 * before + 1e-7;
    }

    bool OnsetNear(double ms, double tolerance) const {
        for (long t = static_cast<long>(std::floor(ms - tolerance));
             t <= static_cast<long>(std::ceil(ms + tolerance)); ++t)
            if (OnsetAt(t))
                return true;
        return false;
    }

    size_t size() const { return energy_.size(); }

private:
    std::vector<double> energy_;
};

class VoicesOnsets : public ::testing::TestWithParam<SongRef> {};

} // namespace

TEST_P(VoicesOnsets, EveryChartNoteHasASungOnsetWithinTenMilliseconds) {
    const auto folder = AssetsDir() / "songs" / GetParam().title;
    auto clip = Engine::AudioClip::LoadNow((folder / "Voices.ogg").string());
    ASSERT_TRUE(clip->isLoaded()) << clip->error();
    EnergyTrack track(*clip);

    // The hard chart holds every note of the easier ones (the chart test checks that).
    ZibSong song((folder / "hard.json").string(), ZibSong::DataReadType::AsLocalFile);
    int checked = 0, missed = 0, sustained = 0, holds = 0;
    std::vector<double> times;
    for (const auto &section : song.Sections) {
        for (const auto &note : section.Notes) {
            const double t = note->Time.ToDouble();
            const double len = note->Length.ToDouble();
            times.push_back(t);
            ++checked;
            if (!track.OnsetNear(t, 10.0)) {
                ++missed;
                ADD_FAILURE() << "no sung onset within 10 ms of the note at "
                              << note->Time.ToString() << " ms";
            }
            if (len > 0) {
                // Sung through the hold: still clearly audible shortly before its end.
                ++holds;
                const long endMs = static_cast<long>(t + len);
                if (track.Mean(endMs - 30, endMs - 10) >
                    0.05 * track.Mean(static_cast<long>(t) + 2, static_cast<long>(t) + 30))
                    ++sustained;
            }
        }
    }
    ASSERT_GT(checked, 50);
    EXPECT_EQ(missed, 0);
    EXPECT_EQ(sustained, holds) << "every hold is sung for its length";
    EXPECT_GE(static_cast<double>(track.size()), times.back());

    // The detector tells notes apart: in the middle of the quiet gaps between notes more
    // than 300 ms apart it finds nothing.
    int gaps = 0, falseOnsets = 0;
    std::sort(times.begin(), times.end());
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        if (times[i + 1] - times[i] < 600)
            continue;
        ++gaps;
        const double mid = times[i] + 300;
        if (track.OnsetNear(mid, 10.0))
            ++falseOnsets;
    }
    EXPECT_EQ(falseOnsets, 0) << "of " << gaps << " quiet gaps";
}

TEST_P(VoicesOnsets, InstrumentalRunsAsLongAsTheVoicesWithoutClipping) {
    const auto folder = AssetsDir() / "songs" / GetParam().title;
    auto inst = Engine::AudioClip::LoadNow((folder / "Inst.ogg").string());
    auto voices = Engine::AudioClip::LoadNow((folder / "Voices.ogg").string());
    ASSERT_TRUE(inst->isLoaded()) << inst->error();
    ASSERT_TRUE(voices->isLoaded()) << voices->error();
    EXPECT_GE(inst->length(), 60.0f);
    EXPECT_LE(inst->length(), 100.0f);
    EXPECT_NEAR(inst->length(), voices->length(), 0.05f);
    // Decoded clips are 16-bit, so music louder than full scale shows as samples held at it.
    int64_t atFullScale = 0;
    double sum = 0;
    for (int64_t i = 0; i < inst->frameCount() * 2; ++i) {
        const float v = inst->sample(static_cast<size_t>(i));
        atFullScale += std::abs(v) >= 1.0f ? 1 : 0;
        sum += double(v) * v;
    }
    EXPECT_LE(atFullScale, inst->frameCount() * 2 / 10000) << "the instrumental clips";
    EXPECT_GT(std::sqrt(sum / double(inst->frameCount() * 2)), 0.05)
        << "the instrumental is too quiet";
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, VoicesOnsets, ::testing::ValuesIn(AllSongs()),
                         [](const auto &p) { return SongParamName(p.param.title); });

TEST(VoicesOnsetDetector, FindsNothingInSilenceAndAClickInASilentTrack) {
    std::vector<float> samples(48000 * 2, 0.0f);
    // A click at 500 ms.
    for (int i = 0; i < 480; ++i) {
        float v = 0.5f * std::sin(static_cast<float>(i) * 0.2f);
        samples[static_cast<size_t>((24000 + i) * 2)] = v;
        samples[static_cast<size_t>((24000 + i) * 2 + 1)] = v;
    }
    auto clip = Engine::AudioClip::Create("click", samples);
    EnergyTrack track(*clip);
    EXPECT_TRUE(track.OnsetNear(500, 10));
    EXPECT_FALSE(track.OnsetNear(200, 10));
    EXPECT_FALSE(track.OnsetNear(530, 10));
}
