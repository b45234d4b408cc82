#include "editors/ToolPlaytest.h"

#include "core/GlobalDataRudiv.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/scene/SceneManager.h"
#include "gameplay/PlaytestSong.h"
#include "hud/Player.h"
#include "mods/Mod.h"
#include "mods/ModFolder.h"
#include "mods/ModSong.h"
#include "practice/PracticeSession.h"

namespace Marrowbeat {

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
    Playtest::Begin(std::move(song));
    Engine::SceneManager::LoadScene(1);
    return {};
}

bool ToolPlaytest::Finish() {
    if (Playtest::current() == nullptr) {
        return false;
    }
    Playtest::End();
    PracticeSession::End();
    Player::demoMode = false;
    return true;
}

} // namespace Marrowbeat
