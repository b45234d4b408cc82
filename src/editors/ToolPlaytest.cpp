#include "editors/ToolPlaytest.h"

#include "core/GlobalDataRudiv.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/SongHooks.h"
#include "hud/Player.h"
#include "mods/Mod.h"
#include "mods/ModFolder.h"
#include "mods/ModSong.h"
#include "practice/PracticeSession.h"
#include "stages/StageSettings.h"

#include <optional>

namespace Marrowbeat {

namespace {

// The chart tried out: the gameplay scenes play this chart text with this music in place of
// the chosen song's own, on the chosen song's stage, and go back to the tool's scene (not the
// menu) when the song ends, is left or cannot start.
struct PlaytestSong {
    std::string chartText;
    std::string chartFile; // named in messages about the chart
    std::string instPath;
    std::string voicesPath; // empty: no voices
    int returnScene = 0;
};

std::optional<PlaytestSong> &Current() {
    static std::optional<PlaytestSong> song;
    return song;
}

// Once the stage is up: its charts (every difficulty) and music are the playtest's, as song 0
// of a one-song week.
void ApplyToStage(const PlaytestSong &song, StageSettings &stage) {
    stage.easy = {song.chartText};
    stage.normal = {song.chartText};
    stage.hard = {song.chartText};
    for (std::vector<std::string> &files : stage.chartFiles) {
        files = {song.chartFile};
    }
    stage.instsPaths = {song.instPath};
    stage.voicesPaths = {song.voicesPath};
    stage.instsWeek.assign(1, nullptr);
    stage.voicesWeek.assign(1, nullptr);
    stage.cutVideo.clear();
    GlobalDataRudiv::currentWeekSong = 0;
    (void)stage.Inst(0);
    (void)stage.Voices(0);
    Engine::Log::Info("playtest of " + song.chartFile);
}

} // namespace

std::string ToolPlaytest::Start(const ToolPlaytestRequest &r) {
    const std::string instPath = Engine::Paths::Join(r.songFolder, "Inst.ogg");
    const std::string voicesPath = Engine::Paths::Join(r.songFolder, "Voices.ogg");
    const bool inMod = !r.modPath.empty();
    if (!Engine::FileExists(instPath) || (inMod && !ModFolder(r.modPath).Contains(instPath))) {
        return "no Inst.ogg in " + r.songFolder + ": a playtest needs the song's music";
    }
    PracticeChoice choice;
    choice.rateHundredths = r.rateHundredths;
    choice.fromSection = r.fromSection;
    if (std::string error; !PracticeSession::CheckChoice(choice, error)) {
        return error;
    }
    // The song's stage: a built-in song's week, a loaded mod song's own, else the last one.
    GlobalDataRudiv::isStoryMode = false;
    GlobalDataRudiv::weekSongs.reset();
    GlobalDataRudiv::songNameToLoad = r.title;
    GlobalDataRudiv::songPath = Engine::Paths::WorkingFolder() + "/data/Songs/";
    GlobalDataRudiv::selectedDifficulty = static_cast<Diffuculty>(r.difficulty);
    GlobalDataRudiv::selectedStage = static_cast<int32_t>(GlobalDataRudiv::stages.size()) - 1;
    for (const std::shared_ptr<Mod> &mod : GlobalDataRudiv::mods) {
        if (mod && inMod && mod->modPath == r.modPath) {
            GlobalDataRudiv::songPath = ModSong::SongsPath(*mod);
        }
    }
    PlaytestSong song;
    song.chartText = r.chartText;
    song.chartFile = r.chartFile;
    song.instPath = instPath;
    const bool voices =
        Engine::FileExists(voicesPath) && (!inMod || ModFolder(r.modPath).Contains(voicesPath));
    song.voicesPath = voices ? voicesPath : std::string();
    song.returnScene = r.returnScene;
    Player::demoMode = r.bot;
    PracticeSession::Begin(choice);
    Current() = std::move(song);
    SongHooks &hooks = SongHooks::installed();
    hooks.applyPlaytest = [](StageSettings &stage) {
        if (const auto &playtest = Current()) {
            ApplyToStage(*playtest, stage);
        }
    };
    hooks.returnScene = [] { return Current() ? Current()->returnScene : 0; };
    Engine::SceneManager::LoadScene(1);
    return {};
}

bool ToolPlaytest::Finish() {
    if (!Current()) {
        return false;
    }
    Current().reset();
    SongHooks &hooks = SongHooks::installed();
    hooks.applyPlaytest = nullptr;
    hooks.returnScene = nullptr;
    PracticeSession::End();
    Player::demoMode = false;
    return true;
}

} // namespace Marrowbeat
