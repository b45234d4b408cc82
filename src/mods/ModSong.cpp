#include "mods/ModSong.h"

#include "characters/BfAnimations.h"
#include "characters/opponentAnimations.h"
#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/store/SettingsStore.h"
#include "mods/Mod.h"
#include "stages/StageLoader.h"
#include "stages/StageSceneBuilder.h"
#include "stages/StageSettings.h"

#include <filesystem>
#include <set>
#include <system_error>

namespace Marrowbeat {

namespace {

// The mod song of the gameplay scene being set up, between BeginGameplay and the scene's end.
std::optional<ModSongRef> &Current() {
    static std::optional<ModSongRef> current;
    return current;
}

// In a mod week: the song's place in the week (its index in the stage's lists), and why
// the song cannot be played when the week's track is no song of the mod.
struct StorySong {
    int index = 0;
    std::optional<std::string> refusal;
};
std::optional<StorySong> &CurrentStory() {
    static std::optional<StorySong> story;
    return story;
}

const char *const kDifficultyNames[3] = {"Easy", "Normal", "Hard"};

// Blank input returns early, so the final erase can rely on find_last_not_of finding a character.
// " Hall \r" becomes "Hall".
std::string Trim(std::string s) {
    const char *space = " \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(space);
    if (first == std::string::npos) {
        return {};
    }
    s.erase(0, first);
    s.erase(s.find_last_not_of(space) + 1);
    return s;
}

// Does not follow links: a link whose target is gone still counts as present, so it goes on to the
// mod folder checks instead of being reported as missing. A status that cannot be read counts as
// absent.
bool Exists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Hides the built-in stage's scenery (everything but the stage settings, the camera points
// and the three singers), so that the mod stage is drawn alone behind the singers.
void HideBuiltInScenery(StageSettings &stage, const std::set<Engine::GameObject *> &keep) {
    // selectedStage must already be a valid index into the stage names; BeginGameplay sets it for
    // mod songs.
    Engine::Scene *scene = Engine::SceneManager::GetSceneByName(
        GlobalDataRudiv::stages[static_cast<std::size_t>(GlobalDataRudiv::selectedStage)]);
    if (scene == nullptr) {
        return;
    }
    for (Engine::GameObject *object : scene->GetRootGameObjects()) {
        if (object == &stage.gameObject() || keep.count(object) > 0) {
            continue;
        }
        object->SetActive(false);
    }
}

} // namespace

// Any value other than 0 and 1 gives the hard chart, and Refusal picks its difficulty name by the
// same fallback.
const char *ModSong::ChartFile(int difficulty) {
    switch (difficulty) {
    case 0:
        return "easy.json";
    case 1:
        return "normal.json";
    default:
        return "hard.json";
    }
}

// Has three outcomes: a name, a problem, or neither when the file is absent or its first line is
// blank.
ModSongStage ModSong::ReadStageName(const ModFolder &mod, const std::string &songFolder) {
    ModSongStage out;
    const std::string path = Engine::Paths::Join(songFolder, "stage.txt");
    if (!Exists(path)) {
        return out;
    }
    ModProblem problem;
    std::optional<std::string> text = mod.ReadText(path, &problem);
    if (!text) {
        out.problem = problem;
        return out;
    }
    // Without a line break find_first_of gives npos, and substr then takes the whole text.
    std::string line = text->substr(0, text->find_first_of("\r\n"));
    line = Trim(std::move(line));
    if (line.empty()) {
        return out;
    }
    const std::string stages = Engine::Paths::Join(mod.root(), "Stages");
    // The separator test limits the name to one folder level: "a/b" is refused even where it would
    // resolve inside Stages.
    if (!mod.Resolve(stages, line, &problem) || line.find_first_of("/\\") != std::string::npos) {
        out.problem = ModProblem{path, "names the stage \"" + line +
                                           "\", which is not a folder name inside the mod's "
                                           "Stages; refused"};
        return out;
    }
    out.name = line;
    return out;
}

std::string ModSong::SongsPath(const Mod &mod) {
    return Engine::Paths::Join(mod.modPath, "Songs/");
}

// The path is compared as plain text, so it must be spelled as SongsPath spells it. The returned
// reference shares ownership of the mod.
std::optional<ModSongRef> ModSong::Find(const std::string &songPath, const std::string &name) {
    for (const std::shared_ptr<Mod> &mod : GlobalDataRudiv::mods) {
        if (!mod || SongsPath(*mod) != songPath) {
            continue;
        }
        for (const std::string &song : mod->songNames) {
            if (song == name) {
                return ModSongRef{
                    mod, name,
                    Engine::Paths::Join(Engine::Paths::Join(mod->modPath, "Songs"), name)};
            }
        }
    }
    return std::nullopt;
}

// When several mods have a song of this name, the order of GlobalDataRudiv::mods decides.
std::optional<ModSongRef> ModSong::FindByName(const std::string &name) {
    for (const std::shared_ptr<Mod> &mod : GlobalDataRudiv::mods) {
        if (mod) {
            if (auto found = Find(SongsPath(*mod), name)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

std::vector<ModProblem> ModSong::Problems(const ModSongRef &song, int difficulty) {
    std::vector<ModProblem> problems;
    const ModFolder folder(song.mod->modPath);
    // Files are named inside the mod, short enough for the freeplay panel.
    const std::string root = song.mod->modPath + "/";
    auto inMod = [&root](const std::string &path) {
        return path.rfind(root, 0) == 0 ? path.substr(root.size()) : path;
    };
    const std::string chart = Engine::Paths::Join(song.folder, ChartFile(difficulty));
    const std::string name = kDifficultyNames[difficulty < 0 || difficulty > 2 ? 2 : difficulty];
    if (!Exists(chart)) {
        problems.push_back(
            {chart, "\"" + song.name + "\" has no " + name + " chart (" + inMod(chart) + ")"});
    } else if (ModProblem problem; !folder.ReadText(chart, &problem)) {
        problems.push_back({chart, "the " + name + " chart of \"" + song.name + "\" (" +
                                       inMod(chart) + ") " + problem.reason});
    }
    const std::string inst = Engine::Paths::Join(song.folder, "Inst.ogg");
    if (!Exists(inst)) {
        problems.push_back(
            {inst, "\"" + song.name + "\" has no instrumental (" + inMod(inst) + ")"});
    }
    for (const std::string &audio : {inst, Engine::Paths::Join(song.folder, "Voices.ogg")}) {
        if (Exists(audio) && !folder.Contains(audio)) {
            problems.push_back({audio, inMod(audio) + " leads outside the mod folder; refused"});
        }
    }
    return problems;
}

std::optional<std::string> ModSong::Refusal(const ModSongRef &song, int difficulty) {
    const std::vector<ModProblem> problems = Problems(song, difficulty);
    if (problems.empty()) {
        return std::nullopt;
    }
    return problems.front().reason;
}

namespace {

// The mod song a gameplay start plays: in a mod week the song the week resumes at (its name
// and place in the week), in freeplay the chosen song when a loaded mod has it.
struct ChosenSong {
    bool modStart = false;
    std::optional<ModSongRef> song;
    std::string name;
    int index = 0;
    int weekSongs = 0;
};

ChosenSong Choose() {
    ChosenSong out;
    if (GlobalDataRudiv::isStoryMode) {
        if (GlobalDataRudiv::storyModWeek.empty()) {
            return out;
        }
        out.modStart = true;
        // A mod week resumes at its stored song, as a built-in week does.
        const auto &songs = GlobalDataRudiv::weekSongs;
        out.weekSongs = songs ? static_cast<int>(songs->size()) : 0;
        out.index = Engine::SettingsStore::GetInt(
            GlobalDataRudiv::ModWeekResumeKey(GlobalDataRudiv::storyModWeek), 0);
        if (out.index < 0 || out.index >= out.weekSongs) {
            out.index = 0;
        }
        out.name = out.weekSongs > 0 ? (*songs)[static_cast<std::size_t>(out.index)]
                                     : GlobalDataRudiv::songNameToLoad;
    } else {
        out.name = GlobalDataRudiv::songNameToLoad;
    }
    out.song = ModSong::Find(GlobalDataRudiv::songPath, out.name);
    out.modStart = out.modStart || out.song.has_value();
    return out;
}

// The clips of a mod song: its Inst.ogg, and its Voices.ogg when there is one inside the mod
// (empty otherwise).
std::pair<std::string, std::string> ClipPaths(const ModSongRef &song, const ModFolder &folder) {
    const std::string voices = Engine::Paths::Join(song.folder, "Voices.ogg");
    return {Engine::Paths::Join(song.folder, "Inst.ogg"),
            Exists(voices) && folder.Contains(voices) ? voices : std::string()};
}

// The loaded mod stage the song's stage.txt names (its name, even when the mod has no such
// stage), or nothing when it names none.
struct NamedStage {
    std::string name;
    const Level *level = nullptr;
};
std::optional<NamedStage> StageOf(const ModSongRef &song, const ModFolder &folder) {
    const ModSongStage named = ModSong::ReadStageName(folder, song.folder);
    if (named.name.empty()) {
        return std::nullopt;
    }
    NamedStage out{named.name, nullptr};
    for (const Level &l : song.mod->stages) {
        if (l.levelName == named.name) {
            out.level = &l;
        }
    }
    return out;
}

// Whether the chosen mod song will be played (ApplyToStage refuses it otherwise).
bool Playable(const ChosenSong &chosen) {
    return chosen.song &&
           !ModSong::Refusal(*chosen.song, static_cast<int>(GlobalDataRudiv::selectedDifficulty));
}

// The loaded mod stage a playable song will be played on (ApplyToStage then hides the
// built-in stage's scenery), or null.
const Level *PlayedModStage(const ChosenSong &chosen, bool playable) {
    if (!playable) {
        return nullptr;
    }
    const auto stage = StageOf(*chosen.song, ModFolder(chosen.song->mod->modPath));
    return stage ? stage->level : nullptr;
}

} // namespace

bool ModSong::LoadAhead() {
    const ChosenSong chosen = Choose();
    if (!chosen.modStart) {
        return false;
    }
    const bool playable = Playable(chosen);
    const Level *modStage = PlayedModStage(chosen, playable);
    // The built-in stage the song plays on, with none of its songs; under a mod stage, its
    // singers only (its scenery is hidden before it is drawn).
    StageSceneBuilder::LoadAhead(GlobalDataRudiv::stages.back(), -1, modStage == nullptr);
    if (!playable) {
        return true;
    }
    const ModFolder folder(chosen.song->mod->modPath);
    const auto [inst, voices] = ClipPaths(*chosen.song, folder);
    for (const std::string &clip : {inst, voices}) {
        if (!clip.empty()) {
            (void)Engine::AudioClip::LoadShared(clip);
        }
    }
    if (modStage != nullptr) {
        Engine::Texture::PreloadSharedInBackground(
            StageLoader::LevelImages(*modStage, modStage->stagePath));
    }
    return true;
}

bool ModSong::BeginGameplay() {
    Current().reset();
    CurrentStory().reset();
    const ChosenSong chosen = Choose();
    if (!chosen.modStart) {
        return false;
    }
    StageSettings::sceneryReplaced = PlayedModStage(chosen, Playable(chosen)) != nullptr;
    if (GlobalDataRudiv::isStoryMode) {
        GlobalDataRudiv::songNameToLoad = chosen.name;
        // As for a freeplay mod song, the built-in stage starts decoding none of its own
        // songs; ApplyToStage gives the song its place in the week back.
        GlobalDataRudiv::currentWeekSong = -1;
        StorySong story;
        story.index = chosen.index;
        if (!chosen.song) {
            story.refusal = "the mod week " + GlobalDataRudiv::storyModWeek + " has no song \"" +
                            GlobalDataRudiv::songNameToLoad + "\"";
        }
        Current() = chosen.song;
        CurrentStory() = story;
        GlobalDataRudiv::selectedStage = static_cast<int>(GlobalDataRudiv::stages.size()) - 1;
        if (chosen.song) {
            Engine::Log::Info("mod week " + GlobalDataRudiv::storyModWeek + ": song " +
                              std::to_string(story.index + 1) + " of " +
                              std::to_string(chosen.weekSongs) + ", mod song " + chosen.song->name +
                              " from " + chosen.song->mod->modPath);
        }
        return true;
    }
    const std::optional<ModSongRef> &song = chosen.song;
    Current() = song;
    GlobalDataRudiv::selectedStage = static_cast<int>(GlobalDataRudiv::stages.size()) - 1;
    // No song of the built-in week: the stage starts decoding nothing of its own.
    GlobalDataRudiv::currentWeekSong = -1;
    Engine::Log::Info("mod song " + song->name + " from " + song->mod->modPath);
    return true;
}

bool ModSong::ApplyToStage(StageSettings &stage) {
    const std::optional<StorySong> story = CurrentStory();
    if (story && story->refusal) {
        Engine::Log::Error("The mod song cannot be played: " + *story->refusal);
        Current().reset();
        return false;
    }
    if (!Current()) {
        return true;
    }
    const ModSongRef song = *Current();
    const ModFolder folder(song.mod->modPath);
    const int difficulty = static_cast<int>(GlobalDataRudiv::selectedDifficulty);
    if (const std::optional<std::string> refusal = Refusal(song, difficulty)) {
        Engine::Log::Error("The mod song cannot be played: " + *refusal);
        return false;
    }
    // In freeplay the song is song 0 of a one-song week; in a mod week it takes its place
    // in the week. The charts it lacks stay empty.
    const int index = story ? story->index : 0;
    const auto slots = static_cast<std::size_t>(index) + 1;
    std::vector<std::string> *lists[3] = {&stage.easy, &stage.normal, &stage.hard};
    for (int d = 0; d < 3; ++d) {
        const std::string chart = Engine::Paths::Join(song.folder, ChartFile(d));
        std::optional<std::string> text;
        if (Exists(chart)) {
            text = folder.ReadText(chart, nullptr);
        }
        lists[d]->assign(slots, std::string());
        lists[d]->back() = text.value_or(std::string());
        // Messages about the chart name the mod's file.
        stage.chartFiles[static_cast<std::size_t>(d)].assign(slots, std::string());
        stage.chartFiles[static_cast<std::size_t>(d)].back() = chart;
    }
    const auto [inst, voices] = ClipPaths(song, folder);
    stage.instsPaths.assign(slots, std::string());
    stage.instsPaths.back() = inst;
    stage.voicesPaths.assign(slots, std::string());
    stage.voicesPaths.back() = voices;
    stage.instsWeek.assign(slots, nullptr);
    stage.voicesWeek.assign(slots, nullptr);
    stage.cutVideo.clear();
    GlobalDataRudiv::currentWeekSong = index;
    (void)stage.Inst(index);
    (void)stage.Voices(index);

    const std::optional<NamedStage> stageNamed = StageOf(song, folder);
    if (!stageNamed) {
        return true;
    }
    const NamedStage &named = *stageNamed;
    const Level *level = named.level;
    if (level == nullptr) {
        Engine::Log::Error("Mod stage \"" + named.name + "\" is not loaded; the song plays on " +
                           GlobalDataRudiv::stages.back());
        return true;
    }
    // The stage's cutscene comes before each of its songs in story mode (SongIntro).
    if (const auto video = song.mod->stageCutscenes.find(named.name);
        video != song.mod->stageCutscenes.end()) {
        stage.cutVideo.assign(slots, std::string());
        stage.cutVideo.back() = video->second;
    }
    std::set<Engine::GameObject *> keep = {stage.playerCam.get(), stage.enemyCam.get(),
                                           stage.bf.get(), stage.gf.get()};
    Engine::GameObject *enemy =
        stage.enemyAnimation ? &stage.enemyAnimation->gameObject() : nullptr;
    keep.insert(enemy);
    HideBuiltInScenery(stage, keep);
    if (!StageLoader::LoadStage(*level, level->stagePath)) {
        Engine::Log::Error("Mod stage \"" + named.name + "\" was not fully built");
    }
    auto place = [](Engine::GameObject *singer, const SerializableVector2 &at) {
        if (singer != nullptr) {
            singer->transform().localPosition = Engine::Vec3(at.x, at.y, 0.0f);
        }
    };
    place(stage.bf.get(), level->bfPos);
    place(stage.gf.get(), level->gfPos);
    place(enemy, level->enemyPos);
    Engine::Log::Info("mod stage " + named.name + " built from " + level->stagePath);
    return true;
}

} // namespace Marrowbeat
