// One loaded mod (meta.json, icon, characters, weeks, songs, stages) and one mod week.
#pragma once

#include "core/ZibCharacter.h"
#include "formats/ModData.h"
#include "stages/Level.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Sprite;
} // namespace Engine

namespace Marrowbeat {

// A week of a mod: Weeks/<week>/img.png and the lines of Weeks/<week>/weekData.txt.
struct WeekStuff {
    std::shared_ptr<Engine::Sprite> weekIcon;
    std::string weekName;
    std::vector<std::string> tracks;
    std::string weekFolder; // the folder's name inside Weeks/: with the mod's, the week's id
};

struct Mod {
    ModData data;
    std::string modPath;                     // <mods folder>/<mod folder name>, no final "/"
    std::shared_ptr<Engine::Sprite> modIcon; // null when the mod has no readable icon.png
    std::vector<ZibCharacter> characters;
    std::vector<WeekStuff> weeks;
    std::vector<std::string> songNames;
    std::vector<Level> stages; // levelName = the stage folder's name, stagePath = that folder
    // The video a stage names with its "cutscene" key (a file of its folder), by stage
    // name: story mode plays it before each song on that stage.
    std::map<std::string, std::string> stageCutscenes;
};

} // namespace Marrowbeat
