// Reads mod folders into Mod records: every name checked to stay inside its mod, every
// broken mod skipped with the file and the reason, images decoded off the main thread.
#pragma once

#include "engine/render/ImageDecoder.h"
#include "formats/ExportableZibCharacter.h"
#include "formats/ModData.h"
#include "mods/Mod.h"
#include "mods/ModFolder.h"
#include "stages/Level.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Marrowbeat {

// One folder of the mods folder as the mods list shows it: a loaded mod, or the reason
// it was skipped.
struct ModCard {
    std::string folderName;
    std::shared_ptr<Mod> mod; // null when skipped
    ModProblem skipped;       // file and reason when mod is null (the first problem)
    int otherProblems = 0;    // how many more problems the skipped mod has
};

// Pixels decoded from one image file on a worker thread, rows from the top.
using DecodedImage = Engine::ImagePixels;

// What one mods load may hold decoded, all its mods together (a phone has little memory to
// spare): each image's decoded size is taken from it, from the header, before decoding; an
// image that does not fit is left out with a line naming it. Safe on any thread.
class ModImageBudget final {
public:
    static constexpr std::size_t kBytes = std::size_t{1} << 30;

    explicit ModImageBudget(std::size_t bytes = kBytes) : bytes_(bytes) {}
    // Takes bytes if they fit; false (nothing taken) when they do not.
    bool Take(std::size_t bytes);
    void Give(std::size_t bytes);
    std::size_t used() const { return used_.load(); }
    std::size_t bytes() const { return bytes_; }

private:
    std::size_t bytes_;
    std::atomic<std::size_t> used_{0};
};

// Everything of one mod that can be read and checked without the main thread: the parsed
// files, the decoded images, and every problem that makes the game skip the mod.
struct PreparedMod {
    std::string path;
    std::string folderName;
    std::vector<ModProblem> problems; // the mod is skipped when there is any
    std::vector<ModProblem> warnings; // left out without skipping the mod (a bad icon.png)
    ModData data;
    std::string iconPath; // empty: no icon
    struct Character {
        std::string folder;
        ExportableZibCharacter record;
    };
    std::vector<Character> characters;
    struct Week {
        std::string folderName;
        std::string imagePath;
        std::vector<std::string> lines;
    };
    std::vector<Week> weeks;
    std::vector<std::string> songNames;
    std::vector<Level> stages;
    std::map<std::string, std::string> stageCutscenes; // stage name -> video path
    std::map<std::string, DecodedImage> images;        // by path
};

class ModLoader final {
public:
    ModLoader() = delete;

    // <working folder>/data/Mods/, or the folder given with --mods-dir (SetModsFolder).
    // Always ends with "/".
    static std::string ModsFolder();
    // An empty folder returns to the default.
    static void SetModsFolder(const std::string &folder);

    // The mod at `path` (<mods folder><name>), built on this thread. A mod the game skips
    // gives nothing; its reason is logged and, when problem is set, returned there.
    static std::optional<Mod> LoadMod(const std::string &path, ModProblem *problem = nullptr);

    // The two halves of LoadMod. Prepare touches no engine object and may run on any
    // thread; Build makes the textures and sprites and must run on the main thread. Build
    // logs a skipped mod's problems, a line each. Images are held to budget (a budget of
    // its own when none is given).
    static PreparedMod Prepare(const std::string &path, ModImageBudget *budget = nullptr);

    // The sizes pictures are decoded at, twice the size they are shown at on the menus'
    // canvas so they stay sharp on large screens: a mod's icon (mods list, story mode), a
    // character's health-bar icons, a week's banner. Character sheets are decoded whole.
    static constexpr Engine::ImageBox kIconBox{460, 460};
    static constexpr Engine::ImageBox kWeekImageBox{1120, 200};
    static std::optional<Mod> Build(PreparedMod &prepared);

    // The atlas of an animated stage piece: its image's path with ".xml" for the extension.
    static std::string AtlasBeside(const std::string &imagePath);
    // A decoder's error about `path` as a mod problem's reason (the problem names the file).
    static std::string DecodeReason(const std::string &path, std::string error);
    // Decodes an image file to pixels (any thread); false with the reason in error.
    static bool DecodeImageFile(const std::string &path, DecodedImage &out, std::string &error,
                                Engine::ImageBox box = {});

    // The cards of the last scan, in load order (folder names sorted), skipped mods included.
    static std::vector<ModCard> cards;

    // Song folders of a mod song: which of easy/normal/hard exist, and the stage it names.
    static std::string SongFolder(const Mod &mod, const std::string &songName);

    // The name of a mod's folder (the last piece of its modPath).
    static std::string FolderName(const Mod &mod);
    // What the game calls a mod: its meta.json title, or its folder's name without one.
    static std::string Title(const ModData &data, const std::string &folderName);
};

} // namespace Marrowbeat
