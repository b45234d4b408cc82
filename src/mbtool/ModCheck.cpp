#include "mbtool/ModCheck.h"

#include "formats/AtomicFile.h"

#include "chart/ZibSong.h"
#include "engine/core/Paths.h"
#include "formats/JsonWriter.h"
#include "gameplay/LaneMapping.h"
#include "mods/Mod.h"
#include "mods/ModFolder.h"
#include "mods/ModLoader.h"
#include "mods/ModSong.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace Marrowbeat {

namespace {

void WriteProblem(JsonWriter &w, const ModProblem &p) {
    w.StartObject().Key("file").String(p.file).Key("reason").String(p.reason).EndObject();
}

bool Exists(const std::string &path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// One song: its stage, its charts (notes of each side), its audio, and what is wrong.
void WriteSong(JsonWriter &w, const ModFolder &folder, const std::string &songFolder,
               const std::string &name, std::vector<ModProblem> &songProblems) {
    static const char *const kNames[3] = {"easy", "normal", "hard"};
    w.StartObject().Key("name").String(name);
    const ModSongStage stage = ModSong::ReadStageName(folder, songFolder);
    w.Key("stage").String(stage.name);
    w.Key("difficulties").StartObject();
    for (int d = 0; d < 3; ++d) {
        const std::string chart = Engine::Paths::Join(songFolder, ModSong::ChartFile(d));
        if (!Exists(chart)) {
            continue;
        }
        ModProblem problem;
        const std::optional<std::string> text = folder.ReadText(chart, &problem);
        if (!text) {
            songProblems.push_back(problem);
            continue;
        }
        try {
            ZibSong song(*text, ZibSong::DataReadType::AsRawJson, chart);
            int64_t sides[2] = {0, 0};
            for (const auto &section : song.Sections) {
                for (const auto &note : section.Notes) {
                    const auto where = LaneMapping::Map(static_cast<int64_t>(note->Type),
                                                        section.MustHitSection());
                    if (where.valid) {
                        ++sides[where.side == 1 ? 0 : 1];
                    }
                }
            }
            w.Key(kNames[d]).StartObject();
            w.Key("notes").Int64(sides[0] + sides[1]);
            w.Key("playerNotes").Int64(sides[0]).Key("opponentNotes").Int64(sides[1]);
            w.Key("opponent").String(song.Player2());
            w.EndObject();
        } catch (const std::exception &e) {
            songProblems.push_back(ModProblem{chart, e.what()});
        }
    }
    w.EndObject();
    const std::string inst = Engine::Paths::Join(songFolder, "Inst.ogg");
    const std::string voices = Engine::Paths::Join(songFolder, "Voices.ogg");
    w.Key("instrumental").Bool(Exists(inst) && folder.Contains(inst));
    w.Key("voices").Bool(Exists(voices) && folder.Contains(voices));
    if (!Exists(inst)) {
        songProblems.push_back(ModProblem{inst, "missing: the song cannot be played"});
    }
    for (int d = 0; d < 3; ++d) {
        if (!Exists(Engine::Paths::Join(songFolder, ModSong::ChartFile(d)))) {
            songProblems.push_back(
                ModProblem{Engine::Paths::Join(songFolder, ModSong::ChartFile(d)),
                           std::string("missing: no ") + kNames[d] + " chart"});
        }
    }
    w.EndObject();
}

} // namespace

int ModCheck::Run(const std::string &folderIn, std::ostream &out) {
    std::string path = folderIn;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    PreparedMod prepared = ModLoader::Prepare(path);
    std::vector<ModProblem> warnings = prepared.warnings;
    prepared.warnings.clear(); // reported below, not logged
    std::optional<Mod> mod;
    if (!prepared.problem) {
        mod = ModLoader::Build(prepared);
    }
    const bool loads = mod.has_value();

    JsonWriter w;
    w.StartObject();
    w.Key("mod").String(path);
    w.Key("title").String(prepared.data.title);
    w.Key("loads").Bool(loads);
    w.Key("characters").StartArray();
    if (mod) {
        for (const ZibCharacter &c : mod->characters) {
            w.StartObject().Key("name").String(c.characterName).Key("frames").StartObject();
            for (const char *anim : ZibCharacter::kAnimationNames) {
                const auto it = c.animations.find(anim);
                w.Key(anim).Int(it == c.animations.end() ? 0 : static_cast<int>(it->second.size()));
            }
            w.EndObject().EndObject();
        }
    }
    w.EndArray();
    w.Key("weeks").StartArray();
    if (mod) {
        for (const WeekStuff &week : mod->weeks) {
            w.StartObject().Key("name").String(week.weekName).Key("tracks").StartArray();
            for (const std::string &track : week.tracks) {
                w.String(track);
            }
            w.EndArray().EndObject();
        }
    }
    w.EndArray();
    std::vector<ModProblem> songProblems;
    w.Key("songs").StartArray();
    if (mod) {
        const ModFolder folder(path);
        for (const std::string &song : mod->songNames) {
            WriteSong(w, folder, ModLoader::SongFolder(*mod, song), song, songProblems);
        }
    }
    w.EndArray();
    w.Key("stages").StartArray();
    if (mod) {
        for (const Level &stage : mod->stages) {
            w.StartObject().Key("name").String(stage.levelName);
            w.Key("pieces").Int(static_cast<int>(stage.levelObjects.size()));
            w.EndObject();
        }
    }
    w.EndArray();
    // What makes the game skip the mod (at most one: loading stops at the first).
    w.Key("problems").StartArray();
    if (prepared.problem) {
        WriteProblem(w, *prepared.problem);
    }
    w.EndArray();
    // What is left out, or refused when it is picked, while the mod itself loads.
    w.Key("warnings").StartArray();
    for (const ModProblem &p : warnings) {
        WriteProblem(w, p);
    }
    for (const ModProblem &p : songProblems) {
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
