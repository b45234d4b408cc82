#include "mbtool/ModCheck.h"

#include "chart/ChartRules.h"
#include "chart/ZibSong.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Paths.h"
#include "formats/AtomicFile.h"
#include "formats/ExportableZibCharacter.h"
#include "formats/JsonWriter.h"
#include "formats/TextureAtlasXml.h"
#include "gameplay/BuiltInSongTable.h"
#include "gameplay/LaneMapping.h"
#include "mods/Mod.h"
#include "mods/ModFolder.h"
#include "mods/ModLoader.h"
#include "mods/ModSong.h"
#include "mods/ModWeek.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <system_error>

namespace Marrowbeat {

namespace {

namespace fs = std::filesystem;

void WriteProblem(JsonWriter &w, const ModProblem &p) {
    w.StartObject().Key("file").String(p.file).Key("reason").String(p.reason).EndObject();
}

bool Exists(const std::string &path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// An error whose text starts with the file it is about, without that file (the problem
// names it).
std::string WithoutFile(std::string text, const std::string &file) {
    if (text.rfind(file, 0) == 0) {
        text.erase(0, file.size());
        while (!text.empty() && (text.front() == ':' || text.front() == ' ')) {
            text.erase(0, 1);
        }
    }
    return text;
}

// Adds the problem unless the same file and reason are there already.
void AddOnce(std::vector<ModProblem> &list, ModProblem problem) {
    for (const ModProblem &p : list) {
        if (p.file == problem.file && p.reason == problem.reason) {
            return;
        }
    }
    list.push_back(std::move(problem));
}

// One song: its stage, its charts (notes of each side), its audio; what the game would
// refuse when it is picked goes into warnings.
void WriteSong(JsonWriter &w, const ModSongRef &ref, std::vector<ModProblem> &warnings) {
    static const char *const kNames[3] = {"easy", "normal", "hard"};
    const ModFolder folder(ref.mod->modPath);
    w.StartObject().Key("name").String(ref.name);
    const ModSongStage stage = ModSong::ReadStageName(folder, ref.folder);
    w.Key("stage").String(stage.name);
    w.Key("difficulties").StartObject();
    for (int d = 0; d < 3; ++d) {
        // What the game refuses before it reads the chart: the chart or the music missing,
        // too large, or leading outside.
        for (ModProblem &problem : ModSong::Problems(ref, d)) {
            AddOnce(warnings, std::move(problem));
        }
        const std::string chart = Engine::Paths::Join(ref.folder, ModSong::ChartFile(d));
        if (!Exists(chart)) {
            continue;
        }
        const std::optional<std::string> text = folder.ReadText(chart, nullptr);
        if (!text) {
            continue; // Problems named it
        }
        try {
            // The game's own rules for a chart it plays.
            ZibSong song(*text, ZibSong::DataReadType::AsRawJson, chart);
            ChartRules::Check(song, *text, chart);
            int64_t sides[2] = {0, 0};
            for (const auto &section : song.Sections) {
                for (const auto &note : section.Notes) {
                    const auto where = LaneMapping::Map(static_cast<int64_t>(note->Type),
                                                        section.MustHitSection());
                    ++sides[where.side == 1 ? 0 : 1];
                }
            }
            w.Key(kNames[d]).StartObject();
            w.Key("notes").Int64(sides[0] + sides[1]);
            w.Key("playerNotes").Int64(sides[0]).Key("opponentNotes").Int64(sides[1]);
            w.Key("opponent").String(song.Player2());
            w.EndObject();
        } catch (const std::exception &e) {
            AddOnce(warnings, ModProblem{chart, WithoutFile(e.what(), chart) +
                                                    "; the game refuses the song at this "
                                                    "difficulty"});
        }
    }
    w.EndObject();
    const std::string inst = Engine::Paths::Join(ref.folder, "Inst.ogg");
    const std::string voices = Engine::Paths::Join(ref.folder, "Voices.ogg");
    w.Key("instrumental").Bool(Exists(inst) && folder.Contains(inst));
    w.Key("voices").Bool(Exists(voices) && folder.Contains(voices));
    // What each track holds, from its headers, checked as the game checks a track it loads.
    w.Key("audio").StartObject();
    for (const std::string &track : {inst, voices}) {
        if (!Exists(track) || !folder.Contains(track)) {
            continue;
        }
        const Engine::Platform::AudioFileInfo info = Engine::AudioClip::ReadFileInfo(track);
        const std::string name = track == inst ? "Inst.ogg" : "Voices.ogg";
        if (!info.ok) {
            AddOnce(warnings,
                    ModProblem{track, WithoutFile(info.error, track) +
                                          (track == inst ? "; the game cannot start the song"
                                                         : "; the song plays without voices")});
            continue;
        }
        w.Key(name).StartObject();
        w.Key("format").String(info.format).Key("rate").Int(info.rate);
        w.Key("channels").Int(info.channels).Key("seconds").Double(info.seconds);
        w.EndObject();
    }
    w.EndObject();
    w.EndObject();
}

// The pixels of every image a stage's pieces show, decoded as the game decodes them when a
// song builds the stage: the build stops at a piece whose image does not decode.
void CheckStageImages(const Level &stage, const ModFolder &folder,
                      std::vector<ModProblem> &warnings) {
    auto decodes = [&warnings](const std::string &image) {
        DecodedImage pixels;
        std::string error;
        if (ModLoader::DecodeImageFile(image, pixels, error)) {
            return true;
        }
        warnings.push_back(ModProblem{
            image, ModLoader::DecodeReason(image, error) +
                       "; when a song builds the stage, the build stops at this piece: it and "
                       "the pieces after it are left out"});
        return false;
    };
    for (const ExportableLevelObject &piece : stage.levelObjects) {
        // The loader refused the mod for names that do not resolve; these do.
        const std::optional<std::string> image =
            folder.Resolve(stage.stagePath, piece.imageName, nullptr);
        if (!image || !decodes(*image)) {
            continue;
        }
        if (!piece.hasAnimation) {
            continue;
        }
        const std::string atlasPath = ModLoader::AtlasBeside(*image);
        try {
            const std::optional<std::string> xml = folder.ReadText(atlasPath, nullptr);
            const TextureAtlasXml atlas = TextureAtlasXml::Parse(xml.value_or(""), atlasPath);
            if (auto sheet = folder.Resolve(stage.stagePath, atlas.imagePath, nullptr)) {
                decodes(*sheet);
            }
        } catch (const std::exception &) {
            // The loader refused the mod for an atlas that does not read.
        }
    }
}

// The names another mod folder brings that can clash: its songs and its characters.
struct ModNames {
    std::string folderName;
    std::set<std::string> songs;
    std::set<std::string> characters;
};

ModNames NamesOf(const std::string &path, const std::string &folderName) {
    ModNames names;
    names.folderName = folderName;
    const ModFolder folder(path);
    for (const std::string &song : ModFolder::SubFolders(Engine::Paths::Join(path, "Songs"))) {
        names.songs.insert(song);
    }
    const std::string characters = Engine::Paths::Join(path, "Characters");
    for (const std::string &c : ModFolder::SubFolders(characters)) {
        const std::string record =
            Engine::Paths::Join(Engine::Paths::Join(characters, c), "character.dat");
        const std::optional<std::string> bytes = folder.ReadText(record, nullptr);
        if (!bytes) {
            continue;
        }
        try {
            names.characters.insert(
                ExportableZibCharacter::FromNrbf(
                    std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes->data()),
                                             bytes->size()),
                    record)
                    .characterName);
        } catch (const std::exception &) {
            // That mod's own check reports it.
        }
    }
    return names;
}

// Names this mod shares with the built-in songs and with the other mods of its mods folder
// (the folder it lies in), and which one the game takes.
void CheckClashes(const std::string &path, const std::string &folderName,
                  const PreparedMod &prepared, std::vector<ModProblem> &warnings) {
    const std::string songs = Engine::Paths::Join(path, "Songs");
    for (const std::string &song : prepared.songNames) {
        if (BuiltInSongTable::Find(song)) {
            warnings.push_back(
                ModProblem{Engine::Paths::Join(songs, song),
                           "a built-in song is called \"" + song +
                               "\" too: --play plays the built-in "
                               "one, and both keep their statistics in one file (songdata/" +
                               song + "/stats.dat); rename the folder"});
        }
    }
    const fs::path parent = fs::path(path).parent_path();
    std::vector<ModNames> others;
    for (const std::string &name : ModFolder::SubFolders(parent.string())) {
        const std::string other = (parent / name).generic_string();
        if (name == folderName || !Exists(Engine::Paths::Join(other, "meta.json"))) {
            continue;
        }
        others.push_back(NamesOf(other, name));
    }
    // Mods load in the order of their folder names.
    for (const ModNames &other : others) {
        const bool otherFirst = other.folderName < folderName;
        for (const std::string &song : prepared.songNames) {
            if (other.songs.count(song) == 0) {
                continue;
            }
            const std::string &winner = otherFirst ? other.folderName : folderName;
            warnings.push_back(ModProblem{
                Engine::Paths::Join(songs, song),
                "the mod \"" + other.folderName + "\" has a song \"" + song +
                    "\" too: --play plays the one of \"" + winner +
                    "\", which loads first, and both keep their statistics in one file"});
        }
        for (const PreparedMod::Character &c : prepared.characters) {
            const std::string &name = c.record.characterName;
            if (other.characters.count(name) == 0) {
                continue;
            }
            const std::string &winner = otherFirst ? folderName : other.folderName;
            warnings.push_back(ModProblem{Engine::Paths::Join(c.folder, "character.dat"),
                                          "the mod \"" + other.folderName +
                                              "\" has a character \"" + name +
                                              "\" too: a chart naming it gets the one of \"" +
                                              winner + "\", which loads last"});
        }
    }
}

} // namespace

int ModCheck::Run(const std::string &folderIn, std::ostream &out) {
    std::string path = folderIn;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    PreparedMod prepared = ModLoader::Prepare(path);
    // What is left out, or refused when it is picked, while the mod itself loads.
    std::vector<ModProblem> warnings = prepared.warnings;
    prepared.warnings.clear(); // reported below, not logged
    // What mod-check lists comes from the prepared record, which holds every part that
    // passed its checks, also when the mod as a whole would be skipped.
    const PreparedMod listed = [&prepared] {
        PreparedMod copy;
        copy.characters = prepared.characters;
        copy.weeks = prepared.weeks;
        copy.songNames = prepared.songNames;
        copy.stages = prepared.stages;
        return copy;
    }();
    std::optional<Mod> built;
    if (prepared.problems.empty()) {
        built = ModLoader::Build(prepared);
    }
    const bool loads = built.has_value();
    auto mod = std::make_shared<Mod>(built ? std::move(*built) : Mod{});
    mod->modPath = path;
    mod->songNames = listed.songNames;
    mod->stages = listed.stages;

    JsonWriter w;
    w.StartObject();
    w.Key("mod").String(path);
    w.Key("title").String(ModLoader::Title(prepared.data, prepared.folderName));
    w.Key("loads").Bool(loads);
    w.Key("characters").StartArray();
    for (const PreparedMod::Character &c : listed.characters) {
        w.StartObject().Key("name").String(c.record.characterName).Key("frames").StartObject();
        for (const char *anim : ZibCharacter::kAnimationNames) {
            const auto *frames = c.record.FindAnimation(anim);
            w.Key(anim).Int(frames == nullptr ? 0 : static_cast<int>(frames->size()));
        }
        w.EndObject().EndObject();
    }
    w.EndArray();
    w.Key("weeks").StartArray();
    for (const PreparedMod::Week &week : listed.weeks) {
        w.StartObject().Key("name").String(week.lines.front()).Key("tracks").StartArray();
        WeekStuff stuff;
        stuff.weekFolder = week.folderName;
        stuff.tracks.assign(week.lines.begin() + 1, week.lines.end());
        for (const std::string &track : stuff.tracks) {
            w.String(track);
        }
        w.EndArray().EndObject();
        // Story mode refuses a week whose songs are not there.
        if (std::optional<ModProblem> refusal = ModWeek::Refusal(*mod, stuff)) {
            warnings.push_back(std::move(*refusal));
        }
    }
    w.EndArray();
    w.Key("songs").StartArray();
    for (const std::string &song : listed.songNames) {
        WriteSong(w, ModSongRef{mod, song, ModLoader::SongFolder(*mod, song)}, warnings);
    }
    w.EndArray();
    const ModFolder folder(path);
    w.Key("stages").StartArray();
    for (const Level &stage : listed.stages) {
        w.StartObject().Key("name").String(stage.levelName);
        w.Key("pieces").Int(static_cast<int>(stage.levelObjects.size()));
        const auto cutscene = prepared.stageCutscenes.find(stage.levelName);
        w.Key("cutscene")
            .String(cutscene != prepared.stageCutscenes.end() ? cutscene->second : std::string());
        w.EndObject();
        CheckStageImages(stage, folder, warnings);
    }
    w.EndArray();
    CheckClashes(path, prepared.folderName, listed, warnings);
    // Every problem that makes the game skip the mod.
    w.Key("problems").StartArray();
    for (const ModProblem &p : prepared.problems) {
        WriteProblem(w, p);
    }
    w.EndArray();
    w.Key("warnings").StartArray();
    for (const ModProblem &p : warnings) {
        WriteProblem(w, p);
    }
    // Half-written files of an interrupted save (an editor's export, a tool's output) would
    // ship with the mod: the game never reads them, but the player should delete them.
    for (const std::string &file : AtomicFile::TemporaryFiles(path)) {
        WriteProblem(w, ModProblem{file, "is a temporary file an interrupted save left behind; "
                                         "delete it before sharing the mod"});
    }
    w.EndArray();
    w.EndObject();
    out << w.str() << "\n";
    return loads ? 0 : 1;
}

} // namespace Marrowbeat
