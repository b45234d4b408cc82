/*
 * Renders short cutscenes picture by picture and encodes them together with synthesized sound.
 * Write walks the weeks and passes each matching song's path to WriteIntro, which looks up both
 * characters, opens the encoder, paints the pictures in time order and then builds the sound. A
 * picture depends only on its own time, with no state carried over from the one before. The sound
 * has to reach the encoder before the file is finished.
 */
#include "VideoArt.h"

#include "CharacterArt.h"
#include "Painter.h"
#include "Synth.h"
#include "VideoEncoder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Marrowbeat::Content {

namespace {
constexpr const char *kIntroSong = "Tutorame";

// Starts fast and slows to a stop: 0.5 gives 0.75. Times outside 0 to 1 are clamped, so a finished
// move holds its end position.
double Ease(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return 1 - (1 - t) * (1 - t);
}
} // namespace

bool VideoArt::HasCutscene(const std::string &song) {
    return song == kIntroSong;
}

VideoArt::VideoArt(const ContentData &data, std::filesystem::path assets)
    : data_(data), assets_(std::move(assets)) {}

void VideoArt::Write() const {
    for (const auto &week : data_.weeks)
        for (const auto &song : week.songs)
            if (HasCutscene(song))
                WriteIntro(week, assets_ / "songs" / song / kFileName);
}

void VideoArt::WriteIntro(const WeekInfo &week, const std::filesystem::path &path) const {
    // Both lookups are settled before the encoder opens, so a missing character leaves no
    // half-written video.
    const CharacterInfo *bf = data_.FindCharacter("bf");
    const CharacterInfo *opp = data_.FindCharacter(week.opponent);
    if (!bf || !opp)
        throw std::runtime_error("the cutscene of week " + week.name + " needs bf and " +
                                 week.opponent);
    std::filesystem::create_directories(path.parent_path());
    VideoEncoder video(path, kWidth, kHeight, kFps, Synth::kRate);
    const CharacterArt bfArt(*bf), oppArt(*opp);
    const int frames = static_cast<int>(kSeconds * kFps);
    const double beat = 0.5; // 120 beats a minute
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kFps;
        Painter p(kWidth, kHeight);
        p.VerticalGradient(0, 0, kWidth, kHeight, {0.16, 0.1, 0.32}, {0.85, 0.42, 0.38});
        // The alley's skyline, drifting slowly.
        for (int b = 0; b < 9; ++b) {
            const double x = b * 170 - 40 - t * 12;
            // Uneven heights without a random source, the same in every picture: b = 3 gives 220 +
            // 219 % 160 = 279.
            const double h = 220 + (b * 73 % 160);
            p.RoundRect(x, kHeight - 180 - h, 150, h + 10, 6);
            p.FillOutline({0.22, 0.14, 0.3}, 4);
        }
        p.RoundRect(-10, kHeight - 190, kWidth + 20, 200, 0);
        p.FillOutline({0.3, 0.26, 0.34}, 6);
        // The two singers walk in and bob on the beat.
        const double in = Ease(t / 1.8);
        // The absolute value makes one bump per beat: 0 at 0 s and 0.5 s, 0.02 at 0.25 s.
        const double bob = std::fabs(std::sin(t * M_PI / beat)) * 0.02;
        CharacterArt::Pose pose;
        pose.bob = bob;
        pose.mouth = t > 2.2 ? 0.4 : 0.0;
        // The x positions end at 360 and 900 after 1.8 s; at 0.9 s the eased value is 0.75, giving
        // 205 and 1055.
        oppArt.Draw(p, pose, -260 + in * 620, kHeight - 60, 500);
        bfArt.Draw(p, pose, kWidth + 240 - in * 620, kHeight - 60, 400);
        // The week's name pops in on the third beat.
        if (t >= 1.5) {
            const double pop = Ease((t - 1.5) / 0.25);
            p.Text(week.name, kWidth / 2.0, 150, 60 + 30 * pop, {1.0, 0.86, 0.4}, 8, true, pop,
                   kWidth - 120);
            p.Text("bf  vs  " + week.opponent, kWidth / 2.0, 250, 44, {0.97, 0.95, 0.9}, 6, true,
                   pop);
        }
        // Cairo may hold drawing back, so it must be flushed before the pixels are read directly.
        cairo_surface_flush(p.surface());
        video.AddPicture(cairo_image_surface_get_data(p.surface()),
                         cairo_image_surface_get_stride(p.surface()), true);
    }
    // A drum walk-in, a rising sweep and a chord as the name appears.
    Synth s(kSeconds, 2);
    for (int b = 0; b < static_cast<int>(kSeconds / beat); ++b) {
        s.Kick(b * beat, 0.6f);
        s.Hat(b * beat + beat / 2, 0.12f, false, 600 + static_cast<uint64_t>(b));
    }
    s.Sweep(0.3, 1.2, 48, 72, 0.15f);
    for (int m : {60, 64, 67, 72})
        s.Pad(1.5, 2.3, m, 0.08f, (m % 3) * 0.3f - 0.3f);
    s.Bell(1.5, 84, 0.2f, 0);
    s.Master(1.0f);
    video.SetSound(s.data());
    video.Finish();
}

} // namespace Marrowbeat::Content
