/*
 * Keeps at most one playtest song and writes it over a stage's charts and music. Begin fills the
 * slot, ApplyToStage and ReturnScene read it, and End empties it; with the slot empty the stage
 * stays unchanged and the return scene is 0.
 */
#include "gameplay/PlaytestSong.h"

#include "core/GlobalDataRudiv.h"
#include "engine/log/Log.h"
#include "stages/StageSettings.h"

namespace Marrowbeat {

namespace {
std::optional<PlaytestSong> &Current() {
    static std::optional<PlaytestSong> song;
    return song;
}
} // namespace

void Playtest::Begin(PlaytestSong song) {
    Current() = std::move(song);
}

void Playtest::End() {
    Current().reset();
}

// The pointer refers into the slot, so it must not be kept across End.
const PlaytestSong *Playtest::current() {
    return Current() ? &*Current() : nullptr;
}

void Playtest::ApplyToStage(StageSettings &stage) {
    const PlaytestSong *song = current();
    if (song == nullptr) {
        return;
    }
    stage.easy = {song->chartText};
    stage.normal = {song->chartText};
    stage.hard = {song->chartText};
    for (std::vector<std::string> &files : stage.chartFiles) {
        files = {song->chartFile};
    }
    stage.instsPaths = {song->instPath};
    stage.voicesPaths = {song->voicesPath};
    // Drops whatever the stage's own week held and leaves a single null slot, matching the
    // one-entry path lists above.
    stage.instsWeek.assign(1, nullptr);
    stage.voicesWeek.assign(1, nullptr);
    stage.cutVideo.clear();
    GlobalDataRudiv::currentWeekSong = 0;
    (void)stage.Inst(0);
    (void)stage.Voices(0);
    Engine::Log::Info("playtest of " + song->chartFile);
}

int Playtest::ReturnScene() {
    const PlaytestSong *song = current();
    return song != nullptr ? song->returnScene : 0;
}

} // namespace Marrowbeat
