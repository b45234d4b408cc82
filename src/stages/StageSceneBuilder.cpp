/*
 * Builds a complete stage scene from the stage.json in its folder: settings, camera points,
 * scenery, singers, the table of selectable looks, charts and the stage's script. BuildFromFolder
 * drives the work, and a StageBuild carries the scene, the settings, the objects by name and the
 * character records from one helper to the next. Order matters: images are preloaded before the
 * builders ask for them, singers come before the character table, and the script comes after the
 * objects it looks up by name. LoadAhead reads the same description to start the decoding early
 * and creates no objects.
 */
#include "stages/StageSceneBuilder.h"

#include "characters/AnimationSystem.h"
#include "characters/BfAnimations.h"
#include "characters/BuiltInCharacter.h"
#include "characters/GfBop.h"
#include "characters/ReactOnBeat.h"
#include "characters/gfCaracter.h"
#include "characters/opponentAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "formats/FormatError.h"
#include "stages/Quillon.h"
#include "stages/RuntimeLevelObject.h"
#include "stages/SorrelBacground.h"
#include "stages/SpookyBack.h"
#include "stages/StageDescription.h"
#include "stages/StageLoader.h"
#include "stages/StagePreview.h"
#include "stages/StageSettings.h"
#include "stages/Week10Tavin.h"
#include "stages/Week7Bg.h"
#include "stages/braskbackgrond.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace Marrowbeat {
namespace {

// Singers stand in front of the scenery and behind the front pieces.
constexpr int kGfOrder = 0;
// The opponent draws over gf at 0 and under bf at 10, so a piece on layer 7 lies between the
// opponent and bf.
constexpr int kEnemyOrder = 5;
constexpr int kBfOrder = 10;

// The working state of one BuildFromFolder call. It refers to the scene and settings without
// owning them, so nothing that outlives the call may keep a reference to it.
struct StageBuild {
    Engine::Scene &scene;
    std::string folder;
    std::string assets;
    StageSettings &settings;
    // Pieces and singers by name, for the script fields. The pointers do not own the objects.
    std::map<std::string, Engine::GameObject *> objects;
    // Character folders read so far: a look used by a singer and the table is read once. A
    // look only the table offers holds its record until a chart picks it.
    std::map<std::string, std::optional<BuiltInCharacter>> characters;

    // A failed read is kept as an empty optional, so a bad folder is not read again. The returned
    // reference stays valid while other folders are added, because std::map does not move its
    // entries.
    std::optional<BuiltInCharacter> &LoadRecord(const std::string &folderPath) {
        auto it = characters.find(folderPath);
        if (it == characters.end()) {
            it = characters.emplace(folderPath, BuiltInCharacter::LoadRecord(folderPath)).first;
        }
        return it->second;
    }
    // With its controller and sheet.
    const std::optional<BuiltInCharacter> &LoadCharacter(const std::string &folderPath) {
        std::optional<BuiltInCharacter> &character = LoadRecord(folderPath);
        // A look whose controller cannot be loaded is emptied in the cache itself. BuildCharacters
        // then finds no record for that folder either and skips the entry.
        if (character && !character->LoadController()) {
            character.reset();
        }
        return character;
    }

    Engine::GameObject *Find(const std::string &name) const {
        auto it = objects.find(name);
        return it == objects.end() ? nullptr : it->second;
    }
    // Null means either that no object has the name or that the object lacks the component.
    template <class T> T *FindComponent(const std::string &name) const {
        Engine::GameObject *o = Find(name);
        return o == nullptr ? nullptr : o->GetComponent<T>();
    }
    Engine::Handle<Engine::GameObject> FindHandle(const std::string &name) const {
        return Engine::Handle<Engine::GameObject>(Find(name));
    }
    void Remember(Engine::GameObject &object) {
        // The first object of a name wins, as a scene lookup by name would find it.
        objects.emplace(object.name, &object);
    }
    // A path from the description, relative to the assets folder.
    std::optional<std::string> Asset(const std::string &relative, const char *what) const {
        // An empty path means the description sets none, so it returns nothing without logging. A
        // caller that requires the path has to report that case itself.
        if (relative.empty()) {
            return std::nullopt;
        }
        std::optional<std::string> path = Engine::Paths::ResolveInside(assets, relative);
        if (!path) {
            Engine::Log::Error("Stage " + folder + ": the " + what + " \"" + relative +
                               "\" is not a path inside the assets; refused");
        }
        return path;
    }
};

// Frames are anchored at the centre of their bottom edge; a piece's position is its
// bottom-left corner, so the object moves right by half a frame.
void AnchorFrameAtCorner(Engine::GameObject &object, const Engine::Sprite &frame) {
    auto &t = object.transform();
    // A frame 200 pixels wide at 100 pixels per unit and scale 2 moves the object 200 / 100 * 0.5
    // * 2 = 2 units. The scale must be set beforehand, and a second call would shift the object
    // again.
    t.localPosition.x += frame.pixelWidth() / frame.pixelsPerUnit() * 0.5f * t.localScale.x;
}

// The first frame of the first layer's default state, or null when there is no layer, the default
// index is out of range, or the state has no clip or an empty one.
std::shared_ptr<Engine::Sprite> FirstFrameOf(const Engine::AnimatorController &controller) {
    if (controller.layers.empty()) {
        return nullptr;
    }
    const Engine::AnimatorLayer &layer = controller.layers.front();
    const int index = layer.defaultStateIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= layer.states.size()) {
        return nullptr;
    }
    const auto &clip = layer.states[static_cast<std::size_t>(index)].clip;
    return clip && !clip->frames.empty() ? clip->frames.front() : nullptr;
}

// Builds one described piece: StageLoader makes the object, and the extras add its name, animator,
// beat reaction and sound. A piece that fails is left out and the stage build goes on, unlike
// LoadStage, which stops there.
void BuildPiece(StageBuild &b, const ExportableLevelObject &level, const StagePieceExtras &extras) {
    ExportableLevelObject piece = level;
    // A piece with a controller is drawn by it; the beat runs of the sheet are not needed.
    const bool animated = piece.hasAnimation;
    if (!extras.controller.empty()) {
        // Changing the copy makes StageLoader treat the piece as a still image, so it reads no
        // atlas and adds no RuntimeLevelObject. The flag saved above still tells whether the image
        // is a sheet.
        piece.hasAnimation = false;
    }
    Engine::GameObject *object = StageLoader::BuildPiece(piece, b.folder, b.scene);
    if (object == nullptr) {
        return;
    }
    // StageLoader gives every piece the same placeholder name, so the real one has to be set
    // before Remember files the object under it.
    object->name = extras.name;
    b.Remember(*object);
    auto *renderer = object->GetComponent<Engine::SpriteRenderer>();

    // Present only on a piece without a controller. This branch and the controller's below
    // therefore cannot both move the same object by half a frame.
    if (auto *runs = object->GetComponent<RuntimeLevelObject>()) {
        // Show the beat run's first frame at once instead of the whole sheet.
        if (runs->defAnim >= 0 && static_cast<std::size_t>(runs->defAnim) < runs->anims.size()) {
            const auto &frames =
                runs->sprites[runs->anims[static_cast<std::size_t>(runs->defAnim)]];
            if (!frames.empty() && frames.front()) {
                renderer->sprite = frames.front();
                AnchorFrameAtCorner(*object, *frames.front());
            }
        }
    }
    if (!extras.controller.empty()) {
        const auto path = Engine::Paths::ResolveInside(b.folder, extras.controller);
        std::shared_ptr<Engine::AnimatorController> controller =
            path ? Engine::AnimatorController::Load(*path) : nullptr;
        if (!controller) {
            // The piece stays in the scene without an animator, showing the image StageLoader gave
            // it.
            Engine::Log::Error("Stage piece \"" + extras.name + "\": controller " +
                               extras.controller + " could not be read");
        } else {
            auto &animator = object->AddComponent<Engine::Animator>();
            animator.runtimeAnimatorController = controller;
            // Only a sheet is replaced by the controller's first frame. A still image with a
            // controller keeps its picture and its corner position until the animator draws.
            if (auto first = FirstFrameOf(*controller); first && animated) {
                renderer->sprite = first;
                AnchorFrameAtCorner(*object, *first);
            }
        }
    }
    if (extras.reactOnBeat) {
        auto &react = object->AddComponent<ReactOnBeat>();
        react.animationName = extras.reactState;
        react.beatnumber = extras.reactBeatnumber;
    }
    if (!extras.sound.empty()) {
        // A refused path has been logged by Asset, and the piece then gets no audio source.
        if (auto soundPath = b.Asset(extras.sound, "sound")) {
            auto &source = object->AddComponent<Engine::AudioSource>();
            source.clip = Engine::AudioClip::LoadShared(*soundPath);
        }
    }
    // The object was remembered above, so a script field can still find a piece that starts
    // switched off.
    if (!extras.active) {
        object->SetActive(false);
    }
}

// Decides which behaviour component BuildSinger adds; the rest of a singer is built alike for the
// three.
enum class Role { Bf, Gf, Enemy };

// A singer object: its controller drawing on its renderer, and the role's behaviour.
Engine::GameObject *BuildSinger(StageBuild &b, const std::string &name,
                                const std::string &character, SerializableVector2 position,
                                int sortingOrder, Role role,
                                std::optional<BuiltInCharacter> *loadedOut = nullptr) {
    // Asset says nothing about an empty path, so the message below is the only report when the
    // description names no folder for this singer.
    const auto folder = b.Asset(character, "character folder");
    if (!folder) {
        Engine::Log::Error("Stage " + b.folder + ": no character folder for \"" + name + "\"");
        return nullptr;
    }
    // This is a copy. The cached record keeps its loaded controller, which BuildCharacters later
    // uses to recognise a look that a singer already wears.
    std::optional<BuiltInCharacter> loaded = b.LoadCharacter(*folder);
    if (!loaded) {
        return nullptr;
    }
    Engine::GameObject &object = b.scene.CreateObject(name);
    object.transform().localPosition = Engine::Vec3(position.x, position.y, 0.0f);
    auto &renderer = object.AddComponent<Engine::SpriteRenderer>();
    // An extra singer's order comes from the description, so it gets the same limit as a piece:
    // 120 becomes 99.
    renderer.sortingOrder = std::min(sortingOrder, static_cast<int>(kStageFrontLayer));
    renderer.flipX = loaded->character.flipX;
    // Stand on the first frame before the animator's first pass.
    renderer.sprite = FirstFrameOf(*loaded->controller);
    auto &animator = object.AddComponent<Engine::Animator>();
    animator.runtimeAnimatorController = loaded->controller;
    switch (role) {
    case Role::Bf: {
        auto &look = object.AddComponent<BfAnimations>();
        // The path is kept as the description gives it, relative to the assets, and not in its
        // resolved form.
        look.characterFolder = character;
        look.icon = loaded->character.icon;
        look.deadIcon = loaded->character.deadIcon;
        break;
    }
    case Role::Gf:
        object.AddComponent<GfBop>();
        break;
    case Role::Enemy:
        object.AddComponent<opponentAnimations>();
        break;
    }
    // Pieces are built first, so a piece named "bf" would keep that name in the lookup and script
    // fields would find it instead of the singer.
    b.Remember(object);
    // Filled only on success; after a failure the caller's optional is as it was. The record is
    // not used again here, so it can be moved out.
    if (loadedOut != nullptr) {
        *loadedOut = std::move(loaded);
    }
    return &object;
}

// Fills the table of looks a chart can pick from. It relies on the singers being built already,
// because a controller found in the cache is what marks a look as loaded.
void BuildCharacters(StageBuild &b, const StageDescription &d,
                     const std::shared_ptr<Engine::AnimatorController> &enemyController) {
    for (const StageCharacterEntry &entry : d.characters) {
        const auto folder = b.Asset(entry.path, "character folder");
        // LoadRecord is used and not LoadCharacter, which would read the controller and sheet of
        // every look on offer. The result is a copy, so moving from it below leaves the cache
        // whole.
        std::optional<BuiltInCharacter> loaded = folder ? b.LoadRecord(*folder) : std::nullopt;
        if (!loaded) {
            Engine::Log::Error("Stage character \"" + entry.name + "\" skipped");
            continue;
        }
        // Copied before the record is moved into the pending look, since the table needs it in
        // both cases.
        Character character = loaded->character;
        if (loaded->controller) {
            // A singer's look already: its sheet is decoded anyway.
            character.overrideAnimator = loaded->MakeOverride(enemyController);
        } else {
            // A stage offers several looks and a song shows one: the sheet of this one is
            // read when a chart picks it. The first entry of a name is the one kept.
            b.settings.pendingLooks.emplace(
                entry.name, [look = std::move(*loaded), enemyController]() mutable {
                    return look.LoadController() ? look.MakeOverride(enemyController) : nullptr;
                });
        }
        // Name and character are added together, and a skipped entry adds neither, so the two
        // lists keep matching indexes.
        b.settings.characterNames.push_back(entry.name);
        b.settings.characters.push_back(std::move(character));
    }
    // Called once both lists are complete.
    b.settings.BuildCharacterTable();
}

// The chart texts, and in `files` where each was read from.
std::vector<std::string> ReadCharts(const StageBuild &b, const std::vector<std::string> &paths,
                                    std::vector<std::string> &files) {
    std::vector<std::string> texts;
    files.clear();
    // Each path adds one text and one file name, even when it fails, so an index still means the
    // same song. If the second of three charts is unreadable, texts[1] is empty and the third
    // stays at index 2.
    for (const std::string &relative : paths) {
        std::string text;
        const auto path = b.Asset(relative, "chart");
        if (path) {
            std::string error;
            if (auto bytes = Engine::ReadFile(*path, &error)) {
                text = std::move(*bytes);
            } else {
                Engine::Log::Error("Stage chart could not be read: " + error);
            }
        }
        texts.push_back(std::move(text));
        // A refused path is recorded as it was written, because there is no resolved one.
        files.push_back(path.value_or(relative));
    }
    return texts;
}

std::vector<std::string> AssetPaths(const StageBuild &b, const std::vector<std::string> &paths,
                                    const char *what) {
    std::vector<std::string> out;
    for (const std::string &relative : paths) {
        // A path that is empty or refused becomes an empty string and keeps its place, so later
        // songs do not move down by one.
        out.push_back(b.Asset(relative, what).value_or(std::string()));
    }
    return out;
}

// Every image the build below decodes: pieces (unless `scenery` is false), their
// controllers, the singers and the character table, as the builders resolve them.
std::vector<std::string> StageImages(const std::string &stageFolder, const std::string &assets,
                                     const StageDescription &d, bool scenery) {
    std::vector<std::string> images;
    auto add = [&images](std::vector<std::string> more) {
        images.insert(images.end(), std::make_move_iterator(more.begin()),
                      std::make_move_iterator(more.end()));
    };
    // With scenery off the loop ends before its first pass, and only the images of singers and
    // looks are listed.
    for (std::size_t i = 0; scenery && i < d.level.levelObjects.size(); ++i) {
        ExportableLevelObject piece = d.level.levelObjects[i];
        // Relies on pieces being as long as levelObjects; the index is not checked.
        const StagePieceExtras &extras = d.pieces[i];
        if (!extras.controller.empty()) {
            // The same switch BuildPiece makes, so no atlas is read here for a sheet the
            // controller draws.
            piece.hasAnimation = false;
            if (const auto path = Engine::Paths::ResolveInside(stageFolder, extras.controller)) {
                add(Engine::AnimatorController::ImageFiles(*path));
            }
        }
        add(StageLoader::PieceImages(piece, stageFolder));
    }
    std::vector<std::string> singers = {d.gf, d.enemy, d.bf};
    for (const StageExtraSinger &extra : d.extraSingers) {
        singers.push_back(extra.character);
    }
    for (const std::string &relative : singers) {
        // Resolved directly and not through StageBuild::Asset, so a refused path passes quietly
        // here and is logged once, by the build.
        if (const auto folder = Engine::Paths::ResolveInside(assets, relative)) {
            add(BuiltInCharacter::ImageFiles(*folder));
        }
    }
    // A look only the table offers shows its icons now and its sheet when a chart picks it
    // (StageSettings::Look); a singer's look is above already.
    for (const StageCharacterEntry &entry : d.characters) {
        if (const auto folder = Engine::Paths::ResolveInside(assets, entry.path)) {
            add(BuiltInCharacter::ImageFiles(*folder, false));
        }
    }
    return images;
}

// Lets the compiler deduce T from the pointer, which is null where FindComponent found nothing.
template <class T> Engine::Handle<T> HandleOf(T *component) {
    return Engine::Handle<T>(component);
}

// Adds the stage's script component and connects its fields. Each field holds an object name that
// is looked up among the remembered objects, so pieces and singers must exist by now.
void BuildScript(StageBuild &b, const StageDescription &d) {
    const std::string name = d.ScriptName();
    if (name.empty()) {
        return;
    }
    auto field = [&d](const char *key) { return d.ScriptField(key); };
    // These two are attached to an existing piece, named by "object"; the other scripts get an
    // object of their own further down.
    if (name == "SpookyBack" || name == "Quillon") {
        Engine::GameObject *host = b.Find(field("object"));
        if (host == nullptr) {
            Engine::Log::Error("Stage script " + name + ": no piece named \"" + field("object") +
                               "\"");
            return;
        }
        if (name == "SpookyBack") {
            host->AddComponent<SpookyBack>();
        } else {
            auto &q = host->AddComponent<Quillon>();
            // A window name that matches no piece gives a handle made from null and logs nothing.
            q.win1 = b.FindHandle(field("win1"));
            q.win2 = b.FindHandle(field("win2"));
            q.win3 = b.FindHandle(field("win3"));
        }
        return;
    }
    Engine::GameObject &host = b.scene.CreateObject(name);
    if (name == "braskbackgrond") {
        auto &s = host.AddComponent<braskbackgrond>();
        // Among the remembered objects, an Animator is found on singers and on pieces whose
        // controller could be loaded. A plain still piece named here gives null.
        s.Gf = HandleOf(b.FindComponent<Engine::Animator>(field("Gf")));
        s.Bg = HandleOf(b.FindComponent<Engine::Animator>(field("Bg")));
    } else if (name == "Week7Bg") {
        auto &s = host.AddComponent<Week7Bg>();
        s.Gf = b.FindHandle(field("Gf"));
        s.GfRulo = b.FindHandle(field("GfRulo"));
        s.bf = b.FindHandle(field("bf"));
        // This field needs the BfAnimations component, so it has to name a singer built in the bf
        // role; bfRulo below takes the object itself.
        s.bgRulo = HandleOf(b.FindComponent<BfAnimations>(field("bgRulo")));
        s.bfRulo = b.FindHandle(field("bfRulo"));
    } else if (name == "SorrelBacground") {
        auto &s = host.AddComponent<SorrelBacground>();
        s.Gf = HandleOf(b.FindComponent<Engine::Animator>(field("Gf")));
        s.crazyTings = b.FindHandle(field("crazyTings"));
        // Like bgRulo of Week7Bg, this finds a component only on a singer built as bf.
        s.boyfriendAnimation = HandleOf(b.FindComponent<BfAnimations>(field("boyfriendAnimation")));
        s.bf = b.FindHandle(field("bf"));
        s.bfCrezy = b.FindHandle(field("bfCrezy"));
    } else if (name == "Week10Tavin") {
        auto &s = host.AddComponent<Week10Tavin>();
        s.Void_Front = b.FindHandle(field("Void_Front"));
        s.CrazyThing = b.FindHandle(field("CrazyThing"));
        s.gfAnim = HandleOf(b.FindComponent<Engine::Animator>(field("gfAnim")));
    } else {
        Engine::Log::Warning("Stage " + b.folder + " names an unknown script \"" + name + "\"");
    }
}

} // namespace

void StageSceneBuilder::Build(Engine::Scene &scene, const std::string &sceneName) {
    const std::string assets = Engine::Paths::AssetsPath();
    BuildFromFolder(scene, Engine::Paths::Join(assets, "stages/" + sceneName), assets);
}

// Starts the decoding for a stage that will be built later. With scenery false, the images of the
// pieces are left out.
void StageSceneBuilder::LoadAhead(const std::string &sceneName, int song, bool scenery) {
    const std::string assets = Engine::Paths::AssetsPath();
    const std::string folder = Engine::Paths::Join(assets, "stages/" + sceneName);
    StageDescription d;
    try {
        d = StageDescription::Load(Engine::Paths::Join(folder, "stage.json"));
    } catch (const FormatError &) {
        return; // the build reports it
    }
    // The clips first: they are the longest decodes.
    for (const std::vector<std::string> *clips : {&d.instsWeek, &d.voicesWeek}) {
        // A song outside a list, such as -1, loads no clip from it, and the images are still
        // requested.
        if (song >= 0 && static_cast<std::size_t>(song) < clips->size()) {
            const std::string &relative = (*clips)[static_cast<std::size_t>(song)];
            if (const auto path = relative.empty()
                                      ? std::nullopt
                                      : Engine::Paths::ResolveInside(assets, relative)) {
                (void)Engine::AudioClip::LoadShared(*path);
            }
        }
    }
    Engine::Texture::PreloadSharedInBackground(StageImages(folder, assets, d, scenery));
}

void StageSceneBuilder::BuildFromFolder(Engine::Scene &scene, const std::string &stageFolder,
                                        const std::string &assetsRoot) {
    // A camera already up means the gameplay scene is below; otherwise the stage is shown
    // on its own with a preview driver.
    const bool standalone = Engine::Camera::main() == nullptr;

    // The settings object is made before stage.json is read, so after a failed read the scene
    // still holds it, with nothing from the description filled in.
    Engine::GameObject &root = scene.CreateObject("StageSettings");
    auto &settings = root.AddComponent<StageSettings>();
    root.AddComponent<StageLoader>();
    root.AddComponent<AnimationSystem>();
    // Set now so that everything built below (and the gameplay, a frame later) sees it.
    StageSettings::instance = &settings;

    StageDescription d;
    try {
        d = StageDescription::Load(Engine::Paths::Join(stageFolder, "stage.json"));
    } catch (const FormatError &e) {
        Engine::Log::Error(std::string("Stage scene not built: ") + e.what());
        return;
    }
    // The last two members, the object and character maps, start empty for each build.
    StageBuild b{scene, stageFolder, assetsRoot, settings, {}, {}};

    settings.instsPaths = AssetPaths(b, d.instsWeek, "audio file");
    settings.voicesPaths = AssetPaths(b, d.voicesWeek, "audio file");
    // One empty clip slot per path, so clips and paths share the song index. Both lists must have
    // their size before the clips of a song are requested below.
    settings.instsWeek.assign(settings.instsPaths.size(), nullptr);
    settings.voicesWeek.assign(settings.voicesPaths.size(), nullptr);
    // The song about to be played decodes its clips on the loader threads while the images
    // decode on the others.
    if (const int song = std::exchange(StageSettings::songToLoadFirst, -1); song >= 0) {
        (void)settings.Inst(song);
        (void)settings.Voices(song);
    }
    // Also read once and reset: the flag applies to this build only, and the next stage gets its
    // scenery decoded again as usual.
    const bool scenery = !std::exchange(StageSettings::sceneryReplaced, false);
    // All the images at once on worker threads; the pieces and singers below find them made.
    const std::vector<std::shared_ptr<Engine::Texture>> images =
        Engine::Texture::PreloadShared(StageImages(stageFolder, assetsRoot, d, scenery));
    // Counts textures, not list entries. With ten entries, of which one is null and two are the
    // same texture, the log reports 8.
    const std::set<const Engine::Texture *> ready = [&images] {
        std::set<const Engine::Texture *> distinct;
        for (const auto &texture : images) {
            if (texture) {
                distinct.insert(texture.get());
            }
        }
        return distinct;
    }();
    Engine::Log::Info("Stage " + stageFolder + ": " + std::to_string(ready.size()) +
                      " images ready ahead of the build");

    // Plain objects that mark where the camera goes for each side. StageLoader::LoadStage moves
    // the same two through the settings' handles when it loads another level.
    Engine::GameObject &playerCam = scene.CreateObject("playerCam");
    playerCam.transform().localPosition = Engine::Vec3(d.level.bfCamPos.x, d.level.bfCamPos.y, 0);
    Engine::GameObject &enemyCam = scene.CreateObject("enemyCam");
    enemyCam.transform().localPosition =
        Engine::Vec3(d.level.enemyCamPos.x, d.level.enemyCamPos.y, 0);
    settings.playerCam = playerCam.handle();
    settings.enemyCam = enemyCam.handle();

    {
        // Scenery that will be hidden before it is drawn decodes only if something shows it.
        std::optional<Engine::Texture::ParallelDecodes> whenShown;
        // The optional lives only to the end of this block, so the deferred decoding covers the
        // pieces and not the singers built after it.
        if (!scenery) {
            whenShown.emplace(Engine::Texture::ParallelDecodes::AtEnd::WhenUsed);
        }
        for (std::size_t i = 0; i < d.level.levelObjects.size(); ++i) {
            // The same index serves both lists, since the extras are parallel to the level's
            // objects.
            BuildPiece(b, d.level.levelObjects[i], d.pieces[i]);
        }
    }

    // Receives the opponent's loaded record, whose controller BuildCharacters needs for the
    // override of every look.
    std::optional<BuiltInCharacter> enemyLook;
    Engine::GameObject *gf = BuildSinger(b, "gf", d.gf, d.level.gfPos, kGfOrder, Role::Gf);
    Engine::GameObject *enemy =
        BuildSinger(b, "enemy", d.enemy, d.level.enemyPos, kEnemyOrder, Role::Enemy, &enemyLook);
    Engine::GameObject *bf = BuildSinger(b, "bf", d.bf, d.level.bfPos, kBfOrder, Role::Bf);
    // A singer that could not be built leaves its handles in the settings unset, and the rest of
    // the stage is still built.
    if (bf != nullptr) {
        settings.bf = bf->handle();
        settings.boyfriendAnimation = HandleOf(bf->GetComponent<BfAnimations>());
    }
    if (enemy != nullptr) {
        settings.enemyAnimation = HandleOf(enemy->GetComponent<opponentAnimations>());
    }
    if (gf != nullptr) {
        settings.gf = gf->handle();
        settings.gfAnimation = HandleOf(gf->GetComponent<GfBop>());
    }
    for (const StageExtraSinger &extra : d.extraSingers) {
        // Anything other than "gf" is built as bf, so a misspelt role still gives a singer, along
        // with the warning below.
        const Role role = extra.role == "gf" ? Role::Gf : Role::Bf;
        if (extra.role != "gf" && extra.role != "bf") {
            Engine::Log::Warning("Stage singer \"" + extra.name + "\" has the unknown role \"" +
                                 extra.role + "\"; built as bf");
        }
        Engine::GameObject *o =
            BuildSinger(b, extra.name, extra.character, extra.position, extra.sortingOrder, role);
        // Switched off after BuildSinger has remembered it, so a script field can still name a
        // look that starts hidden.
        if (o != nullptr && !extra.active) {
            o->SetActive(false);
        }
    }

    // Has to follow all the singers, extra ones included: the looks they loaded get their override
    // now, and the others wait in pendingLooks. Without an opponent the controller passed is null.
    BuildCharacters(b, d, enemyLook ? enemyLook->controller : nullptr);

    // In chartFiles, index 0 is easy, 1 is normal and 2 is hard; each list runs parallel to the
    // texts of its difficulty.
    settings.easy = ReadCharts(b, d.easy, settings.chartFiles[0]);
    settings.normal = ReadCharts(b, d.normal, settings.chartFiles[1]);
    settings.hard = ReadCharts(b, d.hard, settings.chartFiles[2]);
    settings.cutVideo = AssetPaths(b, d.cutVideo, "video file");

    // Runs after the pieces and all singers, because a field that names an object built later
    // would find nothing.
    BuildScript(b, d);

    if (d.hasGfCaracter) {
        Engine::GameObject &host = scene.CreateObject("gfCaracter");
        auto &poses = host.AddComponent<gfCaracter>();
        // Both names go through the same lookup as the script fields; a name without an Animator
        // gives a handle made from null.
        poses.NewEnemyAnimation =
            HandleOf(b.FindComponent<Engine::Animator>(d.gfNewEnemyAnimation));
        poses.NBfEnemyAnimation =
            HandleOf(b.FindComponent<Engine::Animator>(d.gfNBfEnemyAnimation));
        settings.gfPoses = HandleOf(&poses);
    }

    // The answer was taken before anything was built. Asking for the main camera again after this
    // block could find the preview's own.
    if (standalone) {
        Engine::GameObject &view = scene.CreateObject("StagePreview");
        // The view is centred between the two camera points: with bf's at x = 4 and the opponent's
        // at x = -2, it stands at x = 1.
        const auto mid = (d.level.bfCamPos.x + d.level.enemyCamPos.x) * 0.5f;
        const auto midY = (d.level.bfCamPos.y + d.level.enemyCamPos.y) * 0.5f;
        view.transform().localPosition = Engine::Vec3(mid, midY, -10.0f);
        auto &camera = view.AddComponent<Engine::Camera>();
        camera.orthographicSize = 5.0f;
        view.AddComponent<StagePreview>();
    }
}

} // namespace Marrowbeat
