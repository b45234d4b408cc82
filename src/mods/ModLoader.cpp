/*
 * Turns a mod folder into a Mod in two phases. Prepare runs a Preparer over the folder, which
 * reads and checks the files, decodes images and gathers the results in a PreparedMod; Build then
 * makes textures and sprites from them, or logs the problems and returns nothing. A problem skips
 * the mod, while a warning is only logged. Decoded pixels are stored under their file path, and
 * Build finds them again by that same path. Their size is charged to a ModImageBudget that several
 * Prepare calls can share, and the mods folder setting is process-wide state behind a mutex.
 */
#include "mods/ModLoader.h"

#include "core/IMG2Sprite.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "formats/FormatError.h"
#include "formats/JsonDocument.h"
#include "formats/JsonValue.h"
#include "formats/TextureAtlasXml.h"
#include "mods/ModSong.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace Marrowbeat {

std::vector<ModCard> ModLoader::cards;

namespace {

// A function-local static is made on first use, so the lock is ready even if another file's static
// initialisation asks for it.
std::mutex &FolderLock() {
    static std::mutex lock;
    return lock;
}

// An empty string stands for the default folder, which ModsFolder then works out. The reference
// leads to shared state, so hold FolderLock() for as long as it is used.
std::string &FolderSetting() {
    static std::string folder;
    return folder;
}

// A reader's error without the file name in front: the problem names the file already.
std::string Reason(const FormatError &e, const std::string &file) {
    std::string text = e.what();
    // rfind from position 0 can match only at the start, so a file name further on in the message
    // stays. With file "a/meta.json", the text "a/meta.json: bad value" becomes "bad value".
    if (text.rfind(file, 0) == 0) {
        text.erase(0, file.size());
        while (!text.empty() && (text.front() == ':' || text.front() == ' ')) {
            text.erase(0, 1);
        }
    }
    return text;
}

std::string Mib(std::size_t bytes) {
    return std::to_string((bytes + (std::size_t{1} << 19)) >> 20);
}

// Cuts at the last dot, but only when that dot belongs to the file name: "a.b/pic.png" gives
// "a.b/pic", while "a.b/pic" comes back whole because its dot stands before the slash.
std::string StripExtension(const std::string &name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name;
    }
    return name.substr(0, dot);
}

// Reads, checks and decodes one mod. Every problem that skips the mod is recorded, not only
// the first: each part of the mod is checked whatever the others hold, so that mbtool
// mod-check can list them all at once.
class Preparer {
public:
    Preparer(PreparedMod &out, ModImageBudget &budget)
        : out_(out), folder_(out.path), budget_(budget) {}

    // Stages must run before Songs: it fills stageFolders_, which Songs searches for the stage a
    // song names. The other way round, each song that names a stage would be reported as naming an
    // unknown one.
    void Run() {
        Meta();
        Icon();
        Characters();
        Weeks();
        Stages();
        Songs();
    }

private:
    // The result is false whatever the problem, so a check can record its failure and return it in
    // one expression.
    bool Fail(ModProblem problem) {
        out_.problems.push_back(std::move(problem));
        return false;
    }
    bool Fail(std::string file, std::string reason) {
        return Fail(ModProblem{std::move(file), std::move(reason)});
    }

    // A text file of the mod, read and parsed by parse(text, path); nothing (the problem
    // recorded) when it cannot be read or does not parse.
    template <class T, class Parse>
    std::optional<T> ReadParsed(const std::string &path, Parse parse) {
        ModProblem problem;
        std::optional<std::string> text = folder_.ReadText(path, &problem);
        if (!text) {
            Fail(std::move(problem));
            return std::nullopt;
        }
        // Bad content arrives as a FormatError and becomes one recorded problem, so the checks
        // after this one still run. Exceptions of other types pass through to the caller.
        try {
            return parse(*text, path);
        } catch (const FormatError &e) {
            Fail(path, Reason(e, path));
            return std::nullopt;
        }
    }

    // The sheet image an atlas names, found inside the mod from folder; nothing (the
    // problem recorded) when the atlas cannot be read or its image path leads outside.
    std::optional<std::string> AtlasSheet(const std::string &folder, const std::string &atlasPath) {
        const std::optional<TextureAtlasXml> atlas = ReadParsed<TextureAtlasXml>(
            atlasPath, [](const std::string &xml, const std::string &source) {
                return TextureAtlasXml::Parse(xml, source);
            });
        if (!atlas) {
            return std::nullopt;
        }
        ModProblem problem;
        // The image path is text from the mod, so it goes through Resolve instead of being joined
        // to the folder directly.
        std::optional<std::string> sheet = folder_.Resolve(folder, atlas->imagePath, &problem);
        if (!sheet) {
            // The prefix tells the reader which atlas holds the bad path, since that is the file
            // to edit.
            problem.reason = "imagePath of " + atlasPath + ": " + problem.reason;
            Fail(std::move(problem));
        }
        return sheet;
    }

    // A folder of the mod that may be absent; when present, it must stay inside.
    bool OptionalFolder(const std::string &path, bool &present) {
        // With an error_code, is_directory does not throw, and a failed query counts as absent. An
        // absent folder returns true with present false, and a refused one returns false with
        // present true, so callers have to look at both.
        std::error_code ec;
        present = std::filesystem::is_directory(path, ec);
        if (present && !folder_.Contains(path)) {
            return Fail(path, "leads outside the mod folder (a symbolic link?); refused");
        }
        return true;
    }

    // Checks and decodes an image into the mod's images, within box (none: whole) and the
    // load's budget, taken from the header's size before decoding; false with the problem.
    bool Image(const std::string &path, ModProblem &problem, Engine::ImageBox box = {}) {
        // An image asked for twice is decoded and charged once. It keeps the box of the first
        // request, since the path alone is the key.
        if (out_.images.count(path) > 0) {
            return true;
        }
        ImageSize size;
        if (!folder_.CheckImage(path, &problem, &size)) {
            return false;
        }
        uint32_t width = 0;
        uint32_t height = 0;
        Engine::DecodedSize(size.width, size.height, box, width, height);
        // Four bytes a pixel, at the size after fitting to the box: 2048 by 1024 takes 8,388,608
        // bytes, or 8 MiB. The cast comes first so that the product is worked out in size_t; in 32
        // bits, 32768 by 32768 would wrap to 0 and pass the budget.
        const std::size_t bytes = std::size_t{width} * height * 4;
        if (!budget_.Take(bytes)) {
            // used() is read after Take has refused, so with other threads decoding, the figure in
            // the message can differ from the one that caused the refusal.
            problem = ModProblem{path, "over the image budget of the mods: decoded it takes " +
                                           Mib(bytes) + " MiB, and the mods' images already take " +
                                           Mib(budget_.used()) + " of the " + Mib(budget_.bytes()) +
                                           " MiB they may have together"};
            return false;
        }
        DecodedImage image;
        std::string error;
        if (!ModLoader::DecodeImageFile(path, image, error, box)) {
            // Prepare gives back only what is stored in out_.images, and this image never gets
            // there. Without this line its room would stay taken for the rest of the load.
            budget_.Give(bytes);
            problem = ModProblem{path, ModLoader::DecodeReason(path, error)};
            return false;
        }
        out_.images.emplace(path, std::move(image));
        return true;
    }

    // Image() with the problem recorded.
    bool NeededImage(const std::string &path, Engine::ImageBox box = {}) {
        ModProblem problem;
        // Fail runs only when Image returns false, and returns false itself, so the result tells
        // whether the image is there.
        return Image(path, problem, box) || Fail(std::move(problem));
    }

    void Meta() {
        std::optional<ModData> data =
            ReadParsed<ModData>(Engine::Paths::Join(out_.path, "meta.json"),
                                [](const std::string &text, const std::string &source) {
                                    return ModData::FromJson(text, source);
                                });
        if (data) {
            out_.data = std::move(*data);
        }
    }

    // icon.png is optional: a bad one costs the mod its icon, not its place.
    void Icon() {
        const std::string path = Engine::Paths::Join(out_.path, "icon.png");
        std::error_code ec;
        // symlink_status looks at the link itself and not at its target. A link that points
        // nowhere therefore goes on to Image and does not pass for a missing icon.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            return;
        }
        ModProblem problem;
        if (Image(path, problem, ModLoader::kIconBox)) {
            out_.iconPath = path;
        } else {
            // iconPath stays empty here, which is how Build knows to leave the mod without an
            // icon.
            problem.reason += "; left out";
            out_.warnings.push_back(std::move(problem));
        }
    }

    // Visits every subfolder of the mod's `section` folder (a missing section is fine), each
    // resolved inside the mod first: visit(name, folder) checks one.
    template <class Visit> void EachFolder(const char *section, Visit visit) {
        const std::string base = Engine::Paths::Join(out_.path, section);
        bool present = false;
        if (!OptionalFolder(base, present) || !present) {
            return;
        }
        for (const std::string &name : ModFolder::SubFolders(base)) {
            ModProblem problem;
            const std::optional<std::string> folder = folder_.Resolve(base, name, &problem);
            if (!folder) {
                // A refused subfolder is recorded and passed over, and the remaining ones are
                // still visited.
                Fail(std::move(problem));
                continue;
            }
            visit(name, *folder);
        }
    }

    void Characters() {
        EachFolder("Characters", [&](const std::string &, const std::string &folder) {
            // Remembers the count so that the test at the end asks only about this folder. If an
            // earlier character left 2 problems, this one is still added as long as the count is 2
            // afterwards. Weeks and Stages do the same.
            const std::size_t before = out_.problems.size();
            const std::string recordPath = Engine::Paths::Join(folder, "character.dat");
            std::optional<ExportableZibCharacter> record = ReadParsed<ExportableZibCharacter>(
                recordPath, [](const std::string &bytes, const std::string &source) {
                    // The record is binary although it comes through ReadText. The span carries
                    // the full size, so zero bytes in the data do not end it early.
                    return ExportableZibCharacter::FromNrbf(
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()),
                                                 bytes.size()),
                        source);
                });
            if (record) {
                for (const char *animation : ZibCharacter::kAnimationNames) {
                    if (record->FindAnimation(animation) == nullptr) {
                        Fail(recordPath, std::string("has no \"") + animation + "\" animation");
                    }
                }
            }
            if (const std::optional<std::string> sheet =
                    AtlasSheet(folder, Engine::Paths::Join(folder, "character.xml"))) {
                NeededImage(*sheet);
            }
            NeededImage(Engine::Paths::Join(folder, "icon.png"), ModLoader::kIconBox);
            NeededImage(Engine::Paths::Join(folder, "icon-ded.png"), ModLoader::kIconBox);
            if (record && out_.problems.size() == before) {
                out_.characters.push_back(PreparedMod::Character{folder, std::move(*record)});
            }
        });
    }

    void Weeks() {
        EachFolder("Weeks", [&](const std::string &name, const std::string &folder) {
            const std::size_t before = out_.problems.size();
            const std::string listPath = Engine::Paths::Join(folder, "weekData.txt");
            ModProblem problem;
            PreparedMod::Week week;
            week.folderName = name;
            if (std::optional<std::string> text = folder_.ReadText(listPath, &problem)) {
                week.lines = SplitWeekLines(*text);
                // Build takes the first line as the week's name without checking, so an empty list
                // must be stopped here. A list of one line passes and makes a week without tracks.
                if (week.lines.empty()) {
                    Fail(listPath, "is empty (line 1 must be the week's name)");
                }
            } else {
                Fail(std::move(problem));
            }
            // The same string is used for decoding and, in Build, for looking the pixels up, so
            // the two must not be formed differently.
            week.imagePath = Engine::Paths::Join(folder, "img.png");
            NeededImage(week.imagePath, ModLoader::kWeekImageBox);
            if (out_.problems.size() == before) {
                out_.weeks.push_back(std::move(week));
            }
        });
    }

    // One piece's files: the image, and for an animated piece its atlas and sheet. Their
    // pixels are decoded when a song builds the stage (mbtool mod-check decodes them too).
    void StagePiece(const std::string &folder, const ExportableLevelObject &piece,
                    const std::string &stageJson) {
        ModProblem problem;
        const std::optional<std::string> image = folder_.Resolve(folder, piece.imageName, &problem);
        if (!image) {
            problem.reason = "imageName in " + stageJson + ": " + problem.reason;
            Fail(std::move(problem));
            return;
        }
        // A bad image is recorded without returning, so that an animated piece still has its atlas
        // and sheet checked. An unresolved name does return above, because the atlas path is
        // derived from it.
        if (!folder_.CheckImage(*image, &problem)) {
            Fail(std::move(problem));
        }
        if (!piece.hasAnimation) {
            return;
        }
        const std::optional<std::string> sheet = AtlasSheet(folder, ModLoader::AtlasBeside(*image));
        if (sheet && !folder_.CheckImage(*sheet, &problem)) {
            Fail(std::move(problem));
        }
    }

    void Stages() {
        EachFolder("Stages", [&](const std::string &name, const std::string &folder) {
            stageFolders_.push_back(name);
            const std::size_t before = out_.problems.size();
            const std::string path = Engine::Paths::Join(folder, "stage.json");
            std::vector<std::string> unplaced;
            std::string cutscene;
            std::optional<Level> read =
                ReadParsed<Level>(path, [&](const std::string &text, const std::string &source) {
                    Level level = Level::FromJson(text, source);
                    // The raw document is parsed as well, to learn whether each marker key is
                    // present; a null marker counts as absent. unplaced and cutscene are captured
                    // by reference and carry the findings out of the lambda.
                    const JsonDocument doc = JsonDocument::Parse(text, source);
                    for (const char *marker : {"bfPos", "gfPos", "enemyPos"}) {
                        if (!doc.root().Has(marker) || doc.root()[marker].IsNull()) {
                            unplaced.emplace_back(marker);
                        }
                    }
                    if (doc.root().Has("cutscene") && !doc.root()["cutscene"].IsNull()) {
                        cutscene = doc.root()["cutscene"].RequireString();
                    }
                    return level;
                });
            if (!read) {
                return;
            }
            if (!cutscene.empty()) {
                ModProblem problem;
                const std::optional<std::string> video =
                    folder_.Resolve(folder, cutscene, &problem);
                std::error_code ec;
                if (!video) {
                    problem.reason = "cutscene in " + path + ": " + problem.reason;
                    Fail(std::move(problem));
                } else if (!std::filesystem::is_regular_file(*video, ec)) {
                    Fail(*video, "missing (the cutscene " + path + " names)");
                } else {
                    // Keyed by the folder name, as levelName is below, because ModSong looks the
                    // video up by the name in a song's stage.txt.
                    out_.stageCutscenes[name] = *video;
                }
            }
            // Missing markers warn without skipping the mod. With bfPos and enemyPos absent the
            // text begins "has no bfPos, enemyPos: those singers stand at (0, 0), on top of each
            // other".
            if (!unplaced.empty()) {
                std::string list;
                for (const std::string &marker : unplaced) {
                    list += (list.empty() ? "" : ", ") + marker;
                }
                out_.warnings.push_back(ModProblem{
                    path,
                    "has no " + list + ": " +
                        (unplaced.size() == 1 ? "that singer stands" : "those singers stand") +
                        " at (0, 0)" + (unplaced.size() > 1 ? ", on top of each other" : "") +
                        " (the stage editor's markers place them)"});
            }
            Level &level = *read;
            for (const ExportableLevelObject &piece : level.levelObjects) {
                StagePiece(folder, piece, path);
            }
            if (out_.problems.size() != before) {
                return;
            }
            // The folder name replaces whatever name stage.json gave, since songs refer to a stage
            // by its folder. stagePath is the folder the stage's images are later loaded from.
            level.levelName = name;
            level.stagePath = folder;
            out_.stages.push_back(std::move(level));
        });
    }

    // Songs are listed by name; what a song lacks is found when it is picked (or by
    // mbtool mod-check). A stage.txt that leads outside the mod, or names no stage of it,
    // skips the mod: the song could not be played as its maker meant.
    void Songs() {
        EachFolder("Songs", [&](const std::string &name, const std::string &folder) {
            // A missing or blank stage.txt gives an empty name and no problem: the song is listed
            // and plays on a built-in stage.
            const ModSongStage stage = ModSong::ReadStageName(folder_, folder);
            if (stage.problem) {
                Fail(*stage.problem);
                return;
            }
            if (!stage.name.empty() && std::find(stageFolders_.begin(), stageFolders_.end(),
                                                 stage.name) == stageFolders_.end()) {
                Fail(Engine::Paths::Join(folder, "stage.txt"),
                     "names the stage \"" + stage.name +
                         "\", which is not a folder of this mod's Stages");
                return;
            }
            out_.songNames.push_back(name);
        });
    }

    PreparedMod &out_;
    ModFolder folder_;
    ModImageBudget &budget_;
    // Every folder of Stages/, built or not: a song naming a broken stage is told about the
    // stage's own problem, not that the stage is missing.
    std::vector<std::string> stageFolders_;
};

} // namespace

std::string ModLoader::ModsFolder() {
    std::lock_guard lock(FolderLock());
    std::string folder = FolderSetting();
    if (folder.empty()) {
        folder = Engine::Paths::Join(Engine::Paths::WorkingFolder(), "data/Mods");
    }
    // Adds a slash only when there is none, so "/mods" and "/mods/" both give "/mods/".
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

void ModLoader::SetModsFolder(const std::string &folder) {
    std::string absolute = folder;
    if (!folder.empty()) {
        std::error_code ec;
        // Made absolute at once, so that a later change of the current directory does not move the
        // mods. Normalising works on the text alone: from "/games", "mods/../extra" becomes
        // "/games/extra". generic_string writes forward slashes, which the searches for '/' in
        // this file depend on. If this fails, the folder is kept as given.
        std::filesystem::path p = std::filesystem::absolute(folder, ec);
        if (!ec) {
            absolute = p.lexically_normal().generic_string();
        }
    }
    std::lock_guard lock(FolderLock());
    FolderSetting() = absolute;
}

// "stage/bird.png" gives "stage/bird.xml"; a name without an extension simply gets ".xml" added.
std::string ModLoader::AtlasBeside(const std::string &imagePath) {
    return StripExtension(imagePath) + ".xml";
}

std::string ModLoader::DecodeReason(const std::string &path, std::string error) {
    // "Cannot decode image <path>: why": the problem names the file already.
    const std::string named = path + ": ";
    // Keeps only what follows the path: "Cannot decode image a.png: bad header" becomes "cannot be
    // decoded: bad header". An error that does not contain the path is returned unchanged.
    if (const std::size_t at = error.find(named); at != std::string::npos) {
        error = "cannot be decoded: " + error.substr(at + named.size());
    }
    return error;
}

// Works without a lock: when another thread changes the counter first, compare_exchange_weak loads
// the new value into used, and the loop tests the limit again before retrying.
bool ModImageBudget::Take(std::size_t bytes) {
    std::size_t used = used_.load();
    do {
        // Written as a subtraction because used + bytes could overflow, and the first test keeps
        // that subtraction from going below zero. With a budget of 100 and 70 used, 30 fits (70 >
        // 70 is false) and 31 does not (70 > 69).
        if (bytes > bytes_ || used > bytes_ - bytes) {
            return false;
        }
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

// Give back only what Take granted. The counter is unsigned, so returning more than is used would
// wrap it to a huge value and make later calls to Take fail.
void ModImageBudget::Give(std::size_t bytes) {
    used_.fetch_sub(bytes);
}

// out is written only on success; on failure it keeps what it held.
bool ModLoader::DecodeImageFile(const std::string &path, DecodedImage &out, std::string &error,
                                Engine::ImageBox box) {
    std::optional<Engine::ImagePixels> pixels = Engine::DecodeImageFile(path, &error, box);
    if (!pixels) {
        return false;
    }
    out = std::move(*pixels);
    return true;
}

PreparedMod ModLoader::Prepare(const std::string &path, ModImageBudget *budget) {
    ModImageBudget own;
    ModImageBudget &held = budget != nullptr ? *budget : own;
    PreparedMod out;
    // Must be set before the Preparer is made, because its constructor builds the ModFolder from
    // this path.
    out.path = path;
    // "/games/Mods/Foo" gives "Foo". A trailing slash would leave the name empty, so path has to
    // come without one.
    const std::size_t slash = path.find_last_of('/');
    out.folderName = slash == std::string::npos ? path : path.substr(slash + 1);
    Preparer(out, held).Run();
    if (!out.problems.empty()) {
        // A skipped mod keeps no pixels, and gives their room back to the other mods.
        for (const auto &[file, image] : out.images) {
            // Undoes the charge made in Image, which relies on rgba holding four bytes for each
            // decoded pixel. A mod without problems keeps its charge even after Build, so the
            // budget limits the whole load and not just what is held at one moment.
            held.Give(image.rgba.size());
        }
        out.images.clear();
    }
    return out;
}

// Uses prepared up: its images are emptied whether a mod is returned or not, so a second call with
// the same object would find no pixels.
std::optional<Mod> ModLoader::Build(PreparedMod &prepared) {
    auto skip = [&prepared]() -> std::optional<Mod> {
        // One line per problem, so that the log tells everything mbtool mod-check would.
        for (const ModProblem &problem : prepared.problems) {
            Engine::Log::Error("Mod \"" + prepared.folderName + "\" skipped: " + problem.file +
                               ": " + problem.reason);
        }
        prepared.images.clear();
        return std::nullopt;
    };
    if (!prepared.problems.empty()) {
        return skip();
    }
    for (const ModProblem &warning : prepared.warnings) {
        Engine::Log::Warning("Mod \"" + prepared.folderName + "\": " + warning.file + ": " +
                             warning.reason);
    }
    // Each decoded image becomes one texture, shared by every sprite cut from it.
    std::map<std::string, std::shared_ptr<Engine::Texture>> textures;
    // Gives the texture for a file, or null when no pixels were prepared for it. The first request
    // moves the pixels out and erases their entry, so they are not held until the end of Build.
    auto texture = [&](const std::string &file) -> std::shared_ptr<Engine::Texture> {
        if (auto it = textures.find(file); it != textures.end()) {
            return it->second;
        }
        auto it = prepared.images.find(file);
        if (it == prepared.images.end()) {
            return nullptr;
        }
        auto made = Engine::Texture::FromPixels(std::move(it->second), file);
        prepared.images.erase(it);
        // The pixels are gone by now, so a second request for this file can be answered only from
        // this map.
        textures.emplace(file, made);
        return made;
    };

    Mod mod;
    mod.data = prepared.data;
    mod.modPath = prepared.path;
    if (!prepared.iconPath.empty()) {
        mod.modIcon = IMG2Sprite::WholeSprite(texture(prepared.iconPath), prepared.iconPath);
    }
    for (const PreparedMod::Character &c : prepared.characters) {
        std::optional<ZibCharacter> loaded =
            ZibCharacter::LoadAnimations(c.record, c.folder, texture);
        if (!loaded) {
            // This failure can show only here, where textures exist. Recording it lets skip() log
            // it and LoadMod return it; the sprites and characters built so far go with the local
            // mod.
            prepared.problems.push_back(ModProblem{c.folder, "the character could not be built"});
            return skip();
        }
        mod.characters.push_back(std::move(*loaded));
    }
    for (const PreparedMod::Week &w : prepared.weeks) {
        WeekStuff week;
        week.weekIcon = IMG2Sprite::WholeSprite(texture(w.imagePath), w.imagePath);
        // Lines "Week A", "one", "two" give the name "Week A" and the tracks "one" and "two".
        // front() has a line to return because Weeks records a problem for an empty list, and a
        // mod with problems has left above.
        week.weekName = w.lines.front();
        week.tracks.assign(w.lines.begin() + 1, w.lines.end());
        week.weekFolder = w.folderName;
        mod.weeks.push_back(std::move(week));
    }
    mod.songNames = prepared.songNames;
    mod.stages = prepared.stages;
    mod.stageCutscenes = prepared.stageCutscenes;
    prepared.images.clear();
    return mod;
}

std::optional<Mod> ModLoader::LoadMod(const std::string &path, ModProblem *problem) {
    PreparedMod prepared = Prepare(path);
    std::optional<Mod> mod = Build(prepared);
    // Looked at after Build and not before, since Build can add a problem of its own. Only the
    // first is handed back; the log has them all.
    if (!mod && problem != nullptr && !prepared.problems.empty()) {
        *problem = prepared.problems.front();
    }
    return mod;
}

// Only joins the names; it does not check that the mod has such a song.
std::string ModLoader::SongFolder(const Mod &mod, const std::string &songName) {
    return Engine::Paths::Join(Engine::Paths::Join(mod.modPath, "Songs"), songName);
}

std::string ModLoader::FolderName(const Mod &mod) {
    const std::size_t slash = mod.modPath.find_last_of('/');
    return slash == std::string::npos ? mod.modPath : mod.modPath.substr(slash + 1);
}

std::string ModLoader::Title(const ModData &data, const std::string &folderName) {
    return data.title.empty() ? folderName : data.title;
}

} // namespace Marrowbeat
