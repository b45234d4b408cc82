// The per-stage-scene component: camera points, singers, the week's charts and audio, opponents.
#pragma once

#include "characters/Character.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class AnimatorController;
class AudioClip;
class GameObject;
} // namespace Engine

namespace Marrowbeat {

class BfAnimations;
class GfBop;
class gfCaracter;
class opponentAnimations;

// One per stage scene. Every list is indexed by GlobalDataRudiv::currentWeekSong. The stage
// scene builder fills the fields and the character table; Start() rebuilds the table and
// finds the bopper again, for stages assembled in code.
class StageSettings final : public Engine::Component {
public:
    // The stage scene loaded last; cleared when that StageSettings is destroyed.
    static StageSettings *instance;

    // The song of the week whose clips the next stage build starts decoding before it
    // decodes its images (-1: none, as for a mod song that brings its own); the build resets it.
    static int songToLoadFirst;
    // The next stage build's scenery will be hidden before it is ever drawn (a mod song on
    // its own mod stage): its images are decoded only if something shows them; the build
    // resets it.
    static bool sceneryReplaced;

    // Camera points (objects whose transforms the camera looks at); LoadStage moves them.
    Engine::Handle<Engine::GameObject> playerCam;
    Engine::Handle<Engine::GameObject> enemyCam;

    // Per song of the week: the instrumental and voices. A song's clips take tens of
    // megabytes once decoded, so an entry stays null until Inst(i) / Voices(i) asks for it
    // (ask as soon as the stage is up: decoding runs on the loader thread meanwhile).
    std::vector<std::shared_ptr<Engine::AudioClip>> instsWeek;
    std::vector<std::shared_ptr<Engine::AudioClip>> voicesWeek;
    // Where each song's clips are read from (assets or mod folder paths).
    std::vector<std::string> instsPaths;
    std::vector<std::string> voicesPaths;
    // The clip of song i, starting its decode on first use; null when i is out of range.
    std::shared_ptr<Engine::AudioClip> Inst(int songIndex);
    std::shared_ptr<Engine::AudioClip> Voices(int songIndex);
    // Chart JSON texts per difficulty (0 easy, 1 normal, 2 hard); an empty text means the
    // chart file could not be read (already logged by the builder).
    std::vector<std::string> easy;
    std::vector<std::string> normal;
    std::vector<std::string> hard;
    // Where each chart text was read from, per difficulty, for messages about the chart.
    std::array<std::vector<std::string>, 3> chartFiles;
    // The file of the cutscene video of each song (played in story mode); empty means none.
    std::vector<std::string> cutVideo;

    // The singers. Song switches may point boyfriendAnimation at another look of the player.
    Engine::Handle<BfAnimations> boyfriendAnimation;
    Engine::Handle<Engine::GameObject> bf;
    Engine::Handle<opponentAnimations> enemyAnimation;
    Engine::Handle<Engine::GameObject> gf;
    Engine::Handle<GfBop> gfAnimation; // taken from `gf` in Start()
    // Week 0's scripted poses, when the stage has them (they follow the driver's voices).
    Engine::Handle<gfCaracter> gfPoses;

    // Opponent looks this stage offers; parallel arrays, "dad" is the fallback key.
    std::vector<std::string> characterNames;
    std::vector<Character> characters;
    std::map<std::string, Character> charactersDictionary; // built in Start()
    // Table looks whose clips (and sheet) are read the first time a chart picks them, by
    // name; each makes that entry's overrideAnimator, or null when it cannot be read.
    std::map<std::string, std::function<std::shared_ptr<Engine::AnimatorController>()>>
        pendingLooks;
    // The table entry of that name, its clips read now if they were pending; null when the
    // table has no such entry, or its clips cannot be read (the entry is then dropped, as a
    // broken entry is when the stage is built).
    const Character *Look(const std::string &name);

    // Chart text for a difficulty (0, 1, 2) and song index; empty when out of range.
    const std::string &ChartText(int difficulty, int songIndex) const;
    // The file chart text (difficulty, songIndex) came from; empty when not known.
    std::string ChartFile(int difficulty, int songIndex) const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Builds charactersDictionary from the parallel arrays. A repeated name keeps the first
    // entry and logs the repeat, so a mod maker sees which entry was ignored.
    void BuildCharacterTable();
};

} // namespace Marrowbeat
