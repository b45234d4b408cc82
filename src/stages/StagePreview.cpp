/*
 * Plays a stage without the gameplay scene. Start turns the chart into a time-sorted list of
 * poses, sets the tempo and starts the instrumental and voices; Update then copies the
 * instrumental's position to the song clock and hands each pose that has come due to its singer.
 * The nextPose_ cursor moves forward only, so the preview runs through the list once. A missing or
 * unreadable chart still leaves the audio and the beat running.
 */
#include "stages/StagePreview.h"

#include "characters/BfAnimations.h"
#include "characters/opponentAnimations.h"
#include "chart/ChartError.h"
#include "chart/ZibSong.h"
#include "core/Songdata.h"
#include "engine/app/Application.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "stages/StageSettings.h"

#include <algorithm>

namespace Marrowbeat {

namespace {
// Indexed by Pose::lane, so the order must match the chart's lanes 0 to 3.
constexpr const char *kLaneNames[4] = {"Sing Left", "Sing Down", "Sing Up", "Sing Right"};
}

std::vector<StagePreview::Pose> StagePreview::PosesOfChart(const std::string &chartJson) {
    std::vector<Pose> poses;
    if (chartJson.empty()) {
        return poses; // no chart for this song: the singers only bop
    }
    try {
        ZibSong song(chartJson, ZibSong::DataReadType::AsRawJson);
        for (const ZibSong::ZibSection &section : song.Sections) {
            for (const auto &note : section.Notes) {
                const int type = static_cast<int>(note->Type);
                // Types outside 0-7 have no lane or side here; skipping them keeps lane within
                // kLaneNames.
                if (type < 0 || type > 7) {
                    continue;
                }
                // Lanes 0-3 belong to the section's focused singer, 4-7 to the other one.
                const bool player = section.MustHitSection() != (type >= 4);
                // Chart times are in milliseconds: a note at 1500 is stored as 1.5 seconds, the
                // unit Update compares with the audio position.
                poses.push_back({note->Time.ToDouble() / 1000.0, player, type % 4});
            }
        }
    } catch (const std::exception &e) {
        Engine::Log::Warning(std::string("Stage preview: chart not read: ") + e.what());
    }
    // Update stops at the first pose still in the future, so an out-of-order one would hold back
    // those behind it. The stable sort keeps chart order for notes at the same time.
    std::stable_sort(poses.begin(), poses.end(),
                     [](const Pose &a, const Pose &b) { return a.timeSeconds < b.timeSeconds; });
    return poses;
}

void StagePreview::Start() {
    StageSettings *settings = StageSettings::instance;
    if (settings == nullptr) {
        return;
    }
    const std::string &chart = settings->ChartText(1, 0);
    poses_ = PosesOfChart(chart);
    float bpm = 100.0f;
    try {
        if (!chart.empty()) {
            bpm = static_cast<float>(ZibSong(chart, ZibSong::DataReadType::AsRawJson).Bpm());
        }
    } catch (const std::exception &) {
        // Already reported by PosesOfChart; the default tempo keeps the bop going.
    }
    // Guards against a chart whose tempo is zero or negative, which falls back to 100 like a
    // missing chart.
    Songdata::Initialize(bpm > 0.0f ? bpm : 100.0f);
    inst_ = &gameObject().AddComponent<Engine::AudioSource>();
    voices_ = &gameObject().AddComponent<Engine::AudioSource>();
    inst_->clip = settings->Inst(0);
    voices_->clip = settings->Voices(0);
    // The manual clock of a headless run does not wait for the loader thread; without this
    // the song would start seconds late in every screenshot.
    if (Engine::Application::isHeadless()) {
        for (const auto &clip : {inst_->clip, voices_->clip}) {
            if (clip) {
                clip->WaitUntilLoaded();
            }
        }
    }
    if (inst_->clip) {
        inst_->Play();
    }
    if (voices_->clip) {
        voices_->Play();
    }
    // Without an instrumental there is no position to follow, so Update does nothing: no song time
    // is set and no pose is played, even if the voices are sounding.
    started_ = inst_->clip != nullptr;
    Engine::Log::Info("Stage preview: " + std::to_string(poses_.size()) + " notes at " +
                      std::to_string(static_cast<int>(bpm)) + " bpm" +
                      (started_ ? "" : ", no instrumental"));
}

void StagePreview::Update() {
    if (!started_) {
        return;
    }
    const float position = inst_->time();
    Songdata::SetSongTime(position);
    StageSettings *settings = StageSettings::instance;
    // A loop, not a single step, because several notes can fall due between two updates. With
    // poses at 1.00, 1.01 and 1.20 and a position of 1.05, the first two play now and the third
    // waits.
    while (nextPose_ < poses_.size() && poses_[nextPose_].timeSeconds <= position) {
        const Pose &pose = poses_[nextPose_++];
        if (settings == nullptr) {
            // The pose is already consumed at this point, so notes that pass while there are no
            // settings are dropped instead of being played late in a burst.
            continue;
        }
        const std::string name = kLaneNames[pose.lane];
        if (pose.player && settings->boyfriendAnimation) {
            settings->boyfriendAnimation->BoyfriendPlayAnimation(name);
        } else if (!pose.player && settings->enemyAnimation) {
            settings->enemyAnimation->PlayAnimation(name);
        }
    }
}

} // namespace Marrowbeat
