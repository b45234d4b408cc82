/*
 * Plays a generated click track, measures how far key presses land from the clicks as heard, and
 * offers the median error as the audio offset. Begin clears the run's state and starts the clip;
 * each Update then draws the beat, pairs new presses with clicks and closes the run once every
 * beat is pressed or the last one has passed. The proposal is stored only when Return is pressed
 * afterwards. Positions are milliseconds into the clip, so the same constants place the clicks and
 * judge the presses.
 */
#include "menus/Calibration.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Clock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "gameplay/Median.h"
#include "gameplay/TimingSettings.h"
#include "hud/Player.h"
#include "menus/MenuMenager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace Marrowbeat {

namespace {
constexpr int kRate = Engine::AudioMixer::kSampleRate;
constexpr int kClicks = Calibration::kCountIn + Calibration::kBeats;

// The clicks: short decaying tones on every beat, the count-in an octave higher.
std::shared_ptr<Engine::AudioClip> MakeClicks() {
    // The last click starts one beat before kClicks beats are over, so a beat and 500 ms follow
    // its start. That keeps the clip running past the point where Update ends the run.
    const int lengthMs = Calibration::kFirstClickMs + kClicks * Calibration::kBeatMs + 500;
    std::vector<float> samples(static_cast<std::size_t>(lengthMs) * (kRate / 1000) * 2, 0.0f);
    for (int k = 0; k < kClicks; ++k) {
        const double hz = k < Calibration::kCountIn ? 1760.0 : 880.0;
        const int start = (Calibration::kFirstClickMs + k * Calibration::kBeatMs) * (kRate / 1000);
        for (int i = 0; i < kRate / 25; ++i) { // 40 ms
            const double t = static_cast<double>(i) / kRate;
            // The sine starts at zero and the decay brings 0.6 down to about 0.016 after 40 ms
            // (exp(-3.6) is about 0.027), so neither end of the tone makes a crack of its own.
            const auto v = static_cast<float>(0.6 * std::sin(2.0 * 3.14159265358979 * hz * t) *
                                              std::exp(-t * 90.0));
            // start and i count stereo frames; doubling gives the index of the first of a frame's
            // two interleaved samples.
            const auto at = static_cast<std::size_t>(start + i) * 2;
            samples[at] = v;
            samples[at + 1] = v;
        }
    }
    return Engine::AudioClip::Create("calibration clicks", std::move(samples));
}

std::string Signed(int ms) {
    return std::string(TimingSettings::Sign(ms)) + std::to_string(ms) + " ms";
}

bool IsPressKey(int code) {
    for (int bank = 1; bank <= 2; ++bank) {
        for (int lane = 0; lane < 4; ++lane) {
            const int keys[2][4] = {{Player::leftArrowKey, Player::downArrowKey, Player::upArrowKey,
                                     Player::rightArrowKey},
                                    {Player::secLeftArrowKey, Player::secDownArrowKey,
                                     Player::secUpArrowKey, Player::secRightArrowKey}};
            if (code == keys[bank - 1][lane]) {
                return true;
            }
        }
    }
    return code == Engine::KeyCode::Space;
}
} // namespace

// Signed distance to the nearest click, positive when the press is late: 30 ms after a click gives
// 30, 30 ms before it gives -30. Presses nearest to a count-in click or beyond the last click give
// nothing.
std::optional<float> Calibration::ErrorOf(double ms) {
    const double beat = (ms - kFirstClickMs) / kBeatMs;
    const auto k = static_cast<int>(std::lround(beat));
    if (k < kCountIn || k >= kClicks) {
        return std::nullopt;
    }
    const double error = ms - (kFirstClickMs + static_cast<double>(k) * kBeatMs);
    // A press exactly midway is rounded to the later click; it belongs to neither, so it is
    // dropped.
    if (std::fabs(error) >= kBeatMs / 2.0) {
        return std::nullopt;
    }
    return static_cast<float>(error);
}

// Index of the latest click already sounded, or -1 before the first. It rounds down where ErrorOf
// rounds to the nearest: 2.9 beats after the first click gives 2 here, but 3 there. The upper
// limit holds the last click through the clip's tail.
int Calibration::ClickReached(double ms) {
    if (ms < kFirstClickMs) {
        return -1;
    }
    return std::min(kClicks - 1, static_cast<int>(std::floor((ms - kFirstClickMs) / kBeatMs)));
}

float Calibration::LampAt(double ms) {
    const int k = ClickReached(ms);
    if (k < 0) {
        return 0.0f;
    }
    // Brightness falls in a straight line from 1 at the click to 0 after kFlashMs; a quarter of
    // the way through it is 0.75.
    const double since = ms - (kFirstClickMs + static_cast<double>(k) * kBeatMs);
    return since >= kFlashMs ? 0.0f : static_cast<float>(1.0 - since / kFlashMs);
}

void Calibration::ShowBeat() {
    // A stopped clip counts as a time before the first click, which darkens the lamp and all dots.
    const double ms = clicks->isPlaying()
                          ? clicks->HeardSamplesAt(Engine::Clock::Ticks()) / (kRate / 1000)
                          : -1.0;
    const int reached = ClickReached(ms);
    if (lamp != nullptr) {
        const float on = LampAt(ms);
        const Engine::Color dark{0.25f, 0.22f, 0.32f, 1.0f};
        const Engine::Color bright = reached >= 0 && reached < kCountIn
                                         ? Engine::Color{0.98f, 0.80f, 0.36f, 1.0f}
                                         : Engine::Color{0.96f, 0.94f, 0.90f, 1.0f};
        lamp->color = {dark.r + (bright.r - dark.r) * on, dark.g + (bright.g - dark.g) * on,
                       dark.b + (bright.b - dark.b) * on, 1.0f};
    }
    for (std::size_t i = 0; i < dots.size(); ++i) {
        if (dots[i] == nullptr) {
            continue;
        }
        const int k = static_cast<int>(i);
        const bool come = k <= reached;
        // An early press marks its click in taken_ before the click sounds, so the test for
        // reached comes first and the dot turns green only on the beat.
        dots[i]->color = !come          ? Engine::Color{0.3f, 0.27f, 0.38f, 1.0f}
                         : k < kCountIn ? Engine::Color{0.98f, 0.80f, 0.36f, 1.0f}
                         : i < taken_.size() && taken_[i]
                             ? Engine::Color{0.35f, 0.85f, 0.45f, 1.0f}
                             : Engine::Color{0.96f, 0.94f, 0.90f, 1.0f};
    }
}

// Medians keep a stray press from moving the result: errors of 20, 30 and 200 give an offset of 30
// and distances of 10, 0 and 170, so a spread of 10. The spread is taken around the median before
// clamping.
std::optional<Calibration::Proposal> Calibration::Propose(const std::vector<float> &errorsMs) {
    if (static_cast<int>(errorsMs.size()) < kBeats / 2) {
        return std::nullopt;
    }
    const float median = *Median(errorsMs);
    std::vector<float> distances;
    for (float e : errorsMs) {
        distances.push_back(std::fabs(e - median));
    }
    Proposal p;
    p.offsetMs = TimingSettings::Clamp(static_cast<int>(std::lround(median)));
    p.spreadMs = static_cast<int>(std::lround(*Median(distances)));
    p.presses = static_cast<int>(errorsMs.size());
    return p;
}

void Calibration::Start() {
    Begin();
}

// Serves both the first run and a retry with R, so everything a run leaves behind is reset before
// the clip plays.
void Calibration::Begin() {
    errors_.clear();
    taken_.assign(kClicks, false);
    proposal_.reset();
    done_ = false;
    announced_ = false;
    if (clicks != nullptr) {
        clicks->clip = MakeClicks();
        clicks->Play();
    }
    Engine::Log::Info("calibration: started");
    Show();
}

void Calibration::Show() {
    if (status != nullptr) {
        status->text = done_ ? "Done."
                             : "Listen to (or watch the lamp flash) four high clicks, then press "
                               "on each of the next " +
                                   std::to_string(kBeats) + " (" + std::to_string(errors_.size()) +
                                   Engine::Text::kNoBreakSpace + "so" +
                                   Engine::Text::kNoBreakSpace + "far).";
    }
    if (result != nullptr) {
        if (!done_) {
            result->text = "Current audio offset: " + Signed(TimingSettings::AudioOffsetMs());
        } else if (proposal_) {
            result->text = "Proposed audio offset: " + Signed(proposal_->offsetMs) + " (spread ±" +
                           std::to_string(proposal_->spreadMs) + " ms over " +
                           std::to_string(proposal_->presses) +
                           " presses)\nReturn accepts, R tries again, Escape goes back";
        } else {
            result->text = "Too few presses on the beat.\nR tries again, Escape goes back";
        }
    }
}

void Calibration::BackToTiming() {
    MenuMenager::openOnOptionsEntry = fromOptionsEntry;
    fromOptionsEntry = -1;
    Engine::SceneManager::LoadScene(0);
}

void Calibration::Update() {
    using Engine::Input;
    if (clicks == nullptr) {
        return;
    }
    ShowBeat();
    if (!announced_) {
        // Once the clicks are mixed, the moment the first one is heard (test scripts press
        // against it).
        if (const auto at = clicks->TicksWhenHeard(int64_t{kFirstClickMs} * (kRate / 1000))) {
            announced_ = true;
            char buf[64];
            std::snprintf(buf, sizeof buf, "calibration: first click clock=%.3f",
                          static_cast<double>(Engine::Clock::NanosecondsFromTicks(*at)) / 1e6);
            Engine::Log::Info(buf);
        }
    }
    // Escape and R are handled before the done_ check so they work during and after a run. Both
    // return at once, so presses of the same frame do not count in a restarted run.
    if (Input::GetKeyDown(Engine::KeyCode::Escape)) {
        BackToTiming();
        return;
    }
    if (Input::GetKeyDown('r')) {
        Begin();
        return;
    }
    if (done_) {
        if (proposal_ && Input::GetKeyDown(Engine::KeyCode::Return)) {
            const int stored = TimingSettings::SetAudioOffsetMs(proposal_->offsetMs);
            Engine::Log::Info("calibration: audio offset set to " + Signed(stored));
            BackToTiming();
        }
        return;
    }
    // Each press at its own moment of the clicks as heard.
    for (const Engine::KeyEvent &e : Input::GetKeyEvents()) {
        if (!e.down || !IsPressKey(e.code)) {
            continue;
        }
        // The event's own time is used because the frame's time could be about 17 ms late at 60
        // frames a second, which would go straight into the error.
        const double ms =
            clicks->HeardSamplesAt(Engine::Clock::TicksFromNanoseconds(e.timeNs)) / (kRate / 1000);
        const std::optional<float> error = ErrorOf(ms);
        if (!error) {
            continue;
        }
        // The same rounding as in ErrorOf, which has already limited the click to the beats after
        // the count-in, so the index fits taken_.
        const auto k = static_cast<std::size_t>(
            std::lround((ms - kFirstClickMs) / static_cast<double>(kBeatMs)));
        if (taken_[k]) {
            continue; // one press a click
        }
        taken_[k] = true;
        errors_.push_back(*error);
    }
    const double heardMs = clicks->HeardSamplesAt(Engine::Clock::Ticks()) / (kRate / 1000);
    // Half a beat after the last click ErrorOf accepts nothing more, so waiting longer cannot add
    // a press.
    const bool over = heardMs >= kFirstClickMs + kClicks * kBeatMs - kBeatMs / 2.0;
    if (static_cast<int>(errors_.size()) >= kBeats || over) {
        done_ = true;
        proposal_ = Propose(errors_);
        if (proposal_) {
            Engine::Log::Info("calibration: proposes audio offset " + Signed(proposal_->offsetMs) +
                              " spread=" + std::to_string(proposal_->spreadMs) +
                              " presses=" + std::to_string(proposal_->presses));
        } else {
            Engine::Log::Info("calibration: too few presses (" + std::to_string(errors_.size()) +
                              ")");
        }
    }
    Show();
}

} // namespace Marrowbeat
