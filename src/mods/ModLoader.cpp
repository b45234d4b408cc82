#include "mods/ModLoader.h"

#include "core/IMG2Sprite.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "formats/FormatError.h"
#include "formats/TextureAtlasXml.h"
#include "mods/ModSong.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace Marrowbeat {

std::vector<ModCard> ModLoader::cards;

namespace {

std::mutex &FolderLock() {
    static std::mutex lock;
    return lock;
}

std::string &FolderSetting() {
    static std::string folder;
    return folder;
}

// A reader's error without the file name in front: the problem names the file already.
std::string Reason(const FormatError &e, const std::string &file) {
    std::string text = e.what();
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

std::string StripExtension(const std::string &name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return name;
    }
    return name.substr(0, dot);
}

// Reads, checks and decodes one mod; stops at the first problem that skips the mod.
class Preparer {
public:
    Preparer(PreparedMod &out, ModImageBudget &budget)
        : out_(out), folder_(out.path), budget_(budget) {}

    void Run() {
        if (!Meta() || !Icon() || !Characters() || !Weeks() || !Stages() || !Songs()) {
            return;
        }
    }

private:
    bool Fail(ModProblem problem) {
        out_.problem = std::move(problem);
        return false;
    }
    bool Fail(std::string file, std::string reason) {
        return Fail(ModProblem{std::move(file), std::move(reason)});
    }

    // A text file of the mod, read and parsed by parse(text, path); nothing (the mod failed,
    // the problem named) when it cannot be read or does not parse.
    template <class T, class Parse>
    std::optional<T> ReadParsed(const std::string &path, Parse parse) {
        ModProblem problem;
        std::optional<std::string> text = folder_.ReadText(path, &problem);
        if (!text) {
            Fail(std::move(problem));
            return std::nullopt;
        }
        try {
            return parse(*text, path);
        } catch (const FormatError &e) {
            Fail(path, Reason(e, path));
            return std::nullopt;
        }
    }

    // The sheet image an atlas names, found inside the mod from folder; nothing (the mod
    // failed) when the atlas cannot be read or its image path leads outside.
    std::optional<std::string> AtlasSheet(const std::string &folder, const std::string &atlasPath) {
        const std::optional<TextureAtlasXml> atlas = ReadParsed<TextureAtlasXml>(
            atlasPath, [](const std::string &xml, const std::string &source) {
                return TextureAtlasXml::Parse(xml, source);
            });
        if (!atlas) {
            return std::nullopt;
        }
        ModProblem problem;
        std::optional<std::string> sheet = folder_.Resolve(folder, atlas->imagePath, &problem);
        if (!sheet) {
            problem.reason = "imagePath of " + atlasPath + ": " + problem.reason;
            Fail(std::move(problem));
        }
        return sheet;
    }

    // A folder of the mod that may be absent; when present, it must stay inside.
    bool OptionalFolder(const std::string &path, bool &present) {
        std::error_code ec;
        present = std::filesystem::is_directory(path, ec);
        if (present && !folder_.Contains(path)) {
            return Fail(path, "leads outside the mod folder (a symbolic link?); refused");
        }
        return true;
    }

    // Checks and decodes an image into the mod's images, within box (none: whole) and the
    // load's budget; false with the problem set.
    bool Image(const std::string &path, ModProblem &problem, Engine::ImageBox box = {}) {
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
        const std::size_t bytes = std::size_t{width} * height * 4;
        if (!budget_.Take(bytes)) {
            problem = ModProblem{path, "over the image budget of the mods: decoded it takes " +
                                           Mib(bytes) + " MiB, and the mods' images already take " +
                                           Mib(budget_.used()) + " of the " + Mib(budget_.bytes()) +
                                           " MiB they may have together"};
            return false;
        }
        DecodedImage image;
        std::string error;
        if (!ModLoader::DecodeImageFile(path, image, error, box)) {
            budget_.Give(bytes);
            // "Cannot decode image <path>: why": the problem names the file already.
            const std::string named = path + ": ";
            if (const std::size_t at = error.find(named); at != std::string::npos) {
                error = "cannot be decoded: " + error.substr(at + named.size());
            }
            problem = ModProblem{path, error};
            return false;
        }
        out_.images.emplace(path, std::move(image));
        return true;
    }

    bool Meta() {
        std::optional<ModData> data =
            ReadParsed<ModData>(Engine::Paths::Join(out_.path, "meta.json"),
                                [](const std::string &text, const std::string &source) {
                                    return ModData::FromJson(text, source);
                                });
        if (!data) {
            return false;
        }
        out_.data = std::move(*data);
        return true;
    }

    // icon.png is optional: a bad one costs the mod its icon, not its place.
    bool Icon() {
        const std::string path = Engine::Paths::Join(out_.path, "icon.png");
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
            return true;
        }
        ModProblem problem;
        if (Image(path, problem, ModLoader::kIconBox)) {
            out_.iconPath = path;
        } else {
            out_.warnings.push_back(std::move(problem));
        }
        return true;
    }

    // Visits every subfolder of the mod's `section` folder (a missing section is fine), each
    // resolved inside the mod first: visit(name, folder, problem) says whether to go on.
    template <class Visit> bool EachFolder(const char *section, Visit visit) {
        const std::string base = Engine::Paths::Join(out_.path, section);
        bool present = false;
        if (!OptionalFolder(base, present) || !present) {
            return present ? false : true;
        }
        for (const std::string &name : ModFolder::SubFolders(base)) {
            ModProblem problem;
            const std::optional<std::string> folder = folder_.Resolve(base, name, &problem);
            if (!folder) {
                return Fail(std::move(problem));
            }
            if (!visit(name, &*folder, problem)) {
                return false;
            }
        }
        return true;
    }

    bool Characters() {
        return EachFolder("Characters", [&](const std::string &, const std::string *folder,
                                            ModProblem &problem) {
            const std::string recordPath = Engine::Paths::Join(*folder, "character.dat");
            std::optional<ExportableZibCharacter> record = ReadParsed<ExportableZibCharacter>(
                recordPath, [](const std::string &bytes, const std::string &source) {
                    return ExportableZibCharacter::FromNrbf(
                        std::span<const uint8_t>(reinterpret_cast<const uint8_t *>(bytes.data()),
                                                 bytes.size()),
                        source);
                });
            if (!record) {
                return false;
            }
            PreparedMod::Character character;
            character.folder = *folder;
            character.record = std::move(*record);
            for (const char *animation : ZibCharacter::kAnimationNames) {
                if (character.record.FindAnimation(animation) == nullptr) {
                    return Fail(recordPath, std::string("has no \"") + animation + "\" animation");
                }
            }
            const std::optional<std::string> sheet =
                AtlasSheet(*folder, Engine::Paths::Join(*folder, "character.xml"));
            if (!sheet) {
                return false;
            }
            if (!Image(*sheet, problem)) {
                return Fail(std::move(problem));
            }
            for (const std::string &icon : {Engine::Paths::Join(*folder, "icon.png"),
                                            Engine::Paths::Join(*folder, "icon-ded.png")}) {
                if (!Image(icon, problem, ModLoader::kIconBox)) {
                    return Fail(std::move(problem));
                }
            }
            out_.characters.push_back(std::move(character));
            return true;
        });
    }

    bool Weeks() {
        return EachFolder(
            "Weeks", [&](const std::string &name, const std::string *folder, ModProblem &problem) {
                const std::string listPath = Engine::Paths::Join(*folder, "weekData.txt");
                std::optional<std::string> text = folder_.ReadText(listPath, &problem);
                if (!text) {
                    return Fail(std::move(problem));
                }
                PreparedMod::Week week;
                week.folderName = name;
                week.lines = SplitWeekLines(*text);
                if (week.lines.empty()) {
                    return Fail(listPath, "is empty (line 1 must be the week's name)");
                }
                week.imagePath = Engine::Paths::Join(*folder, "img.png");
                if (!Image(week.imagePath, problem, ModLoader::kWeekImageBox)) {
                    return Fail(std::move(problem));
                }
                out_.weeks.push_back(std::move(week));
                return true;
            });
    }

    // One piece's files: the image, and for an animated piece its atlas and sheet.
    bool StagePiece(const std::string &folder, const ExportableLevelObject &piece,
                    const std::string &stageJson) {
        ModProblem problem;
        const std::optional<std::string> image = folder_.Resolve(folder, piece.imageName, &problem);
        if (!image) {
            problem.reason = "imageName in " + stageJson + ": " + problem.reason;
            return Fail(std::move(problem));
        }
        if (!folder_.CheckImage(*image, &problem)) {
            return Fail(std::move(problem));
        }
        if (!piece.hasAnimation) {
            return true;
        }
        const std::optional<std::string> sheet =
            AtlasSheet(folder, StripExtension(*image) + ".xml");
        if (!sheet) {
            return false;
        }
        if (!folder_.CheckImage(*sheet, &problem)) {
            return Fail(std::move(problem));
        }
        return true;
    }

    // Stage images are decoded when a song builds the stage, not at start-up.
    bool Stages() {
        return EachFolder(
            "Stages", [&](const std::string &name, const std::string *folder, ModProblem &) {
                const std::string path = Engine::Paths::Join(*folder, "stage.json");
                std::optional<Level> read =
                    ReadParsed<Level>(path, [](const std::string &text, const std::string &source) {
                        return Level::FromJson(text, source);
                    });
                if (!read) {
                    return false;
                }
                Level &level = *read;
                for (const ExportableLevelObject &piece : level.levelObjects) {
                    if (!StagePiece(*folder, piece, path)) {
                        return false;
                    }
                }
                level.levelName = name;
                level.stagePath = *folder;
                out_.stages.push_back(std::move(level));
                return true;
            });
    }

    // Songs are listed by name; what a song lacks is found when it is picked (or by
    // mbtool mod-check). A stage.txt that leads outside the mod, or names no stage of it,
    // skips the mod: the song could not be played as its maker meant.
    bool Songs() {
        return EachFolder(
            "Songs", [&](const std::string &name, const std::string *folder, ModProblem &) {
                const ModSongStage stage = ModSong::ReadStageName(folder_, *folder);
                if (stage.problem) {
                    return Fail(*stage.problem);
                }
                if (!stage.name.empty()) {
                    bool found = false;
                    for (const Level &level : out_.stages) {
                        found = found || level.levelName == stage.name;
                    }
                    if (!found) {
                        return Fail(Engine::Paths::Join(*folder, "stage.txt"),
                                    "names the stage \"" + stage.name +
                                        "\", which is not a folder of this mod's Stages");
                    }
                }
                out_.songNames.push_back(name);
                return true;
            });
    }

    PreparedMod &out_;
    ModFolder folder_;
    ModImageBudget &budget_;
};

} // namespace

std::string ModLoader::ModsFolder() {
    std::lock_guard lock(FolderLock());
    std::string folder = FolderSetting();
    if (folder.empty()) {
        folder = Engine::Paths::Join(Engine::Paths::WorkingFolder(), "data/Mods");
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

void ModLoader::SetModsFolder(const std::string &folder) {
    std::string absolute = folder;
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(folder, ec);
        if (!ec) {
            absolute = p.lexically_normal().generic_string();
        }
    }
    std::lock_guard lock(FolderLock());
    FolderSetting() = absolute;
}

bool ModImageBudget::Take(std::size_t bytes) {
    std::size_t used = used_.load();
    do {
        if (bytes > bytes_ || used > bytes_ - bytes) {
            return false;
        }
    } while (!used_.compare_exchange_weak(used, used + bytes));
    return true;
}

void ModImageBudget::Give(std::size_t bytes) {
    used_.fetch_sub(bytes);
}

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
    PreparedMod out;
    out.path = path;
    const std::size_t slash = path.find_last_of('/');
    out.folderName = slash == std::string::npos ? path : path.substr(slash + 1);
    Preparer(out, budget != nullptr ? *budget : own).Run();
    if (out.problem) {
        out.images.clear(); // a skipped mod keeps no pixels
    }
    return out;
}

std::optional<Mod> ModLoader::Build(PreparedMod &prepared) {
    auto skip = [&prepared](const ModProblem &problem) -> std::optional<Mod> {
        Engine::Log::Error("Mod \"" + prepared.folderName + "\" skipped: " + problem.file + ": " +
                           problem.reason);
        prepared.problem = problem;
        prepared.images.clear();
        return std::nullopt;
    };
    if (prepared.problem) {
        return skip(*prepared.problem);
    }
    for (const ModProblem &warning : prepared.warnings) {
        Engine::Log::Warning("Mod \"" + prepared.folderName + "\": " + warning.file + ": " +
                             warning.reason + "; left out");
    }
    // Each decoded image becomes one texture, shared by every sprite cut from it.
    std::map<std::string, std::shared_ptr<Engine::Texture>> textures;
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
            return skip(ModProblem{c.folder, "the character could not be built"});
        }
        mod.characters.push_back(std::move(*loaded));
    }
    for (const PreparedMod::Week &w : prepared.weeks) {
        WeekStuff week;
        week.weekIcon = IMG2Sprite::WholeSprite(texture(w.imagePath), w.imagePath);
        week.weekName = w.lines.front();
        week.tracks.assign(w.lines.begin() + 1, w.lines.end());
        week.weekFolder = w.folderName;
        mod.weeks.push_back(std::move(week));
    }
    mod.songNames = prepared.songNames;
    mod.stages = prepared.stages;
    prepared.images.clear();
    return mod;
}

std::optional<Mod> ModLoader::LoadMod(const std::string &path, ModProblem *problem) {
    PreparedMod prepared = Prepare(path);
    std::optional<Mod> mod = Build(prepared);
    if (!mod && problem != nullptr && prepared.problem) {
        *problem = *prepared.problem;
    }
    return mod;
}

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
