/*
 * Runs the stage editor: pieces and five fixed markers are placed with the mouse or the panel,
 * then written out as a Level with the files its pieces use. A single edit goes through Change,
 * which captures the piece before and after and pushes an undo step made of two Restore calls; a
 * mouse drag does the same over several frames. Undo steps know a piece by its uid, since undoing
 * a delete builds a new object under the old number. Dialogs run as routines that share one
 * picker, so Update must keep drawing it until they close.
 */
#include "editors/LevelCreatorManager.h"

#include "core/IMG2Sprite.h"
#include "editors/DebugCameraController.h"
#include "editors/LevelObject.h"
#include "editors/StageExport.h"
#include "editors/ToolGui.h"
#include "editors/ToolScenes.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiLayer.h"
#include "stages/Level.h"

#include <algorithm>
#include <cmath>

namespace Marrowbeat {

// Set in Awake and cleared in OnDestroy.
LevelCreatorManager *LevelCreatorManager::Instance = nullptr;

namespace {

// Keeps markers above pieces with ordinary layers. Restore leaves a marker's order alone, so this
// value stays.
constexpr int kMarkerOrder = 100000;
// The picker remembers its last folder under this name, so the image, sheet and export dialogs
// each start where the last confirmed one ended.
constexpr const char *kTool = "stageEditor";
// The panel on the left of the screen.
constexpr float kPanelWidth = 400.0f;

bool SameState(const Engine::Vec3 &a, const Engine::Vec3 &b) {
    return a == b;
}

// A marker's picture: a square outline in its colour, with a dot in the middle.
std::shared_ptr<Engine::Sprite> MarkerSprite(Engine::Color colour) {
    constexpr int kSize = 36;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4), 0);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            // With kSize 36 the outline covers pixels 0 to 3 and 32 to 35 on each axis, and the
            // dot covers 15 to 21, so it is 7 pixels wide. Skipped pixels keep alpha 0 and stay
            // transparent.
            const bool edge = x < 4 || y < 4 || x >= kSize - 4 || y >= kSize - 4;
            const bool dot = std::abs(x - kSize / 2) < 4 && std::abs(y - kSize / 2) < 4;
            if (!edge && !dot) {
                continue;
            }
            // Rows follow one another with four bytes a pixel: x 2, y 1 starts at (36 + 2) * 4 =
            // byte 152.
            uint8_t *p = &rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
            p[0] = static_cast<uint8_t>(colour.r * 255);
            p[1] = static_cast<uint8_t>(colour.g * 255);
            p[2] = static_cast<uint8_t>(colour.b * 255);
            p[3] = 255;
        }
    }
    auto texture = Engine::Texture::Create(kSize, kSize, std::move(rgba), "marker");
    return Engine::Sprite::FromTexture(texture, {0.5f, 0.5f});
}

struct MarkerSpec {
    const char *name;
    Engine::Vec3 position;
    Engine::Color colour;
};

// The order must match the handle arrays in Start and DrawMarkerLabels, which pair entry i here
// with marker i there.
constexpr MarkerSpec kMarkers[5] = {
    {"Player", {3.0f, -2.5f, 0.0f}, {0.35f, 0.65f, 1.0f, 1.0f}},
    {"Girlfriend", {0.0f, -2.0f, 0.0f}, {1.0f, 0.45f, 0.6f, 1.0f}},
    {"Opponent", {-3.0f, -2.5f, 0.0f}, {0.75f, 0.45f, 1.0f, 1.0f}},
    {"Player camera", {2.0f, 0.0f, 0.0f}, {0.35f, 1.0f, 0.6f, 1.0f}},
    {"Opponent camera", {-2.0f, 0.0f, 0.0f}, {1.0f, 0.85f, 0.3f, 1.0f}},
};

} // namespace

void LevelCreatorManager::Awake() {
    Instance = this;
    ToolGui::Forget();
}

void LevelCreatorManager::Start() {
    mainCamera = Engine::Camera::main();
    Engine::Handle<Engine::GameObject> *markers[5] = {&bfPos, &gfPos, &enemyPos, &bfCamPos,
                                                      &enemyCamPos};
    for (int i = 0; i < 5; ++i) {
        // Markers are LevelObjects with uids too, so moving one is undone the same way as moving a
        // piece.
        LevelObject &marker = MakeObject(kMarkers[i].name, true);
        marker.transform().localPosition = kMarkers[i].position;
        marker.spriteRenderer->sprite = MarkerSprite(kMarkers[i].colour);
        marker.spriteRenderer->sortingOrder = kMarkerOrder;
        *markers[i] = Engine::Handle<Engine::GameObject>(&marker.gameObject());
    }
    if (Engine::Camera *cam = mainCamera.get()) {
        // The world is shown right of the panel, none of it under the panel.
        cam->viewLeft = kPanelWidth;
        // If the camera has no glide component, cameraGlide stays empty and the two look-at
        // buttons do nothing.
        if (auto *glide = cam->gameObject().GetComponent<DebugCameraController>()) {
            glide->bfCam = bfCamPos;
            glide->enemyCam = enemyCamPos;
            cameraGlide = Engine::Handle<DebugCameraController>(glide);
        }
    }
    Engine::Log::Info("stage editor ready");
}

void LevelCreatorManager::OnDestroy() {
    // Another editor may have put itself in Instance since; its pointer must survive this one's
    // end.
    if (Instance == this) {
        Instance = nullptr;
    }
}

LevelObject &LevelCreatorManager::MakeObject(const std::string &name, bool isStatic) {
    Engine::GameObject &go = gameObject().scene().CreateObject(name);
    // The tag decides who sees the object: BuildLevel and the panel's list ask for "LevelObject"
    // alone, which keeps markers out of the exported pieces.
    go.tag = isStatic ? "Marker" : "LevelObject";
    go.AddComponent<Engine::SpriteRenderer>();
    auto &object = go.AddComponent<LevelObject>();
    object.spriteRenderer = go.GetComponent<Engine::SpriteRenderer>();
    object.objName = name;
    object.isStaticObject = isStatic;
    object.uid = nextUid_++;
    return object;
}

LevelObject *LevelCreatorManager::FindObject(int uid) const {
    for (const char *tag : {"LevelObject", "Marker"}) {
        for (Engine::GameObject *go : Engine::GameObject::FindGameObjectsWithTag(tag)) {
            // Objects on their way out are passed over. Change depends on this: after a delete,
            // Capture finds nothing, and that is how the delete is recorded.
            if (go->isDestroying()) {
                continue;
            }
            if (auto *o = go->GetComponent<LevelObject>(); o != nullptr && o->uid == uid) {
                return o;
            }
        }
    }
    return nullptr;
}

// An empty result means that no such object exists, which Restore takes as an order to remove it.
// The list of animations is not captured; Restore gets it back by loading the sheet again from its
// folder and name.
std::optional<LevelCreatorManager::PieceState> LevelCreatorManager::Capture(int uid) const {
    const LevelObject *o = FindObject(uid);
    if (o == nullptr) {
        return std::nullopt;
    }
    PieceState s;
    s.isStatic = o->isStaticObject;
    s.objName = o->objName;
    s.position = o->transform().localPosition;
    s.scale = o->transform().localScale;
    s.layer = o->spriteRenderer != nullptr ? o->spriteRenderer->sortingOrder : 0;
    s.imagePath = o->imagePath;
    s.sheetFolder = o->sheetFolder;
    s.sheetName = o->sheetName;
    s.defAnim = o->defAnim;
    return s;
}

// Serves both undo and redo by bringing the piece to the given state, whatever it is now. Undoing
// an add passes an empty state and destroys the object; undoing a delete passes a filled one and
// finds no object, so one is built.
void LevelCreatorManager::Restore(int uid, const std::optional<PieceState> &state) {
    LevelObject *o = FindObject(uid);
    if (!state) {
        if (o != nullptr) {
            // The selection goes first, so the panel's fields are cleared along with the object.
            if (selectedSelectableObject.get() == o) {
                SelectObject(nullptr, nullptr);
            }
            Engine::Destroy(o->gameObject());
        }
        return;
    }
    if (o == nullptr) {
        o = &MakeObject(state->objName, state->isStatic);
        // MakeObject took a fresh number, which is handed back so the piece can have its old one.
        // With nextUid_ at 9 and uid 6 to restore, the new object gets 9, the counter goes to 10
        // and back to 9, and the object becomes 6. Other undo steps for 6 then find it again.
        --nextUid_;
        o->uid = uid;
    }
    o->objName = state->objName;
    o->gameObject().name = state->objName;
    o->transform().localPosition = state->position;
    o->transform().localScale = state->scale;
    if (o->spriteRenderer != nullptr && !o->isStaticObject) {
        o->spriteRenderer->sortingOrder = state->layer;
    }
    // Files are read again only when the picture differs, so undoing a move or a rename does not
    // touch the disk. A piece just rebuilt has no picture yet and so loads its own.
    const bool sheetChanged =
        state->sheetName != o->sheetName || state->sheetFolder != o->sheetFolder;
    if (!o->isStaticObject && (sheetChanged || state->imagePath != o->imagePath)) {
        std::string error;
        // The sheet is tested before the image because an animated piece can have an imagePath as
        // well; a filled imagePath alone does not mean a plain picture.
        if (!state->sheetName.empty()) {
            if (auto sheet = LoadSheet(state->sheetFolder, state->sheetName, &error)) {
                o->defAnim = state->defAnim;
                o->TakeSheet(*sheet, state->sheetFolder, state->sheetName);
            } else {
                // The piece keeps the picture it had, while its name, place, scale and layer have
                // already been restored.
                Say("undo could not load the sheet again: " + error);
            }
        } else if (!state->imagePath.empty()) {
            o->ShowImage(IMG2Sprite::LoadNewSprite(state->imagePath, 100.0f), state->imagePath);
        } else {
            o->ShowImage(nullptr, "");
        }
    }
    // Needed also when no picture was loaded, as when only the default animation was changed.
    o->defAnim = state->defAnim;
    if (selectedSelectableObject.get() == o) {
        FillFields();
    }
}

// Runs one edit and records it as one undo step. The edit should touch only the piece with this
// uid, and only what PieceState holds, or undo will miss part of it. The uid need not exist yet:
// an add has nothing before, a delete has nothing after.
template <class F> void LevelCreatorManager::Change(const std::string &what, int uid, F &&change) {
    const std::optional<PieceState> before = Capture(uid);
    change();
    const std::optional<PieceState> after = Capture(uid);
    const bool same =
        before.has_value() == after.has_value() &&
        (!before ||
         (before->objName == after->objName && SameState(before->position, after->position) &&
          SameState(before->scale, after->scale) && before->layer == after->layer &&
          before->imagePath == after->imagePath && before->sheetFolder == after->sheetFolder &&
          before->sheetName == after->sheetName && before->defAnim == after->defAnim));
    // An edit that changed nothing, such as setting the same position again, leaves no step that
    // Ctrl+Z would seem to waste.
    if (same) {
        return;
    }
    // The steps hold the uid and copies of the states, not a pointer, because the object may be
    // destroyed and rebuilt before they run.
    undo.Push(
        what, [this, uid, before] { Restore(uid, before); },
        [this, uid, after] { Restore(uid, after); });
}

void LevelCreatorManager::Say(const std::string &line) {
    status = line;
    Engine::Log::Info("stage editor: " + line);
}

// Both handles are set together and must mean the same object; two nulls clear the selection. The
// fields are refilled at once, so text typed but not applied is replaced.
void LevelCreatorManager::SelectObject(Engine::GameObject *_gameObject, LevelObject *objData) {
    selectedObject = Engine::Handle<Engine::GameObject>(_gameObject);
    selectedSelectableObject = Engine::Handle<LevelObject>(objData);
    FillFields();
}

void LevelCreatorManager::FillFields() {
    const LevelObject *o = selectedSelectableObject.get();
    if (o == nullptr) {
        fields.Clear();
        animDropdown = 0;
        return;
    }
    fields.Fill(o->objName, o->transform().localPosition, o->transform().localScale,
                o->spriteRenderer != nullptr ? o->spriteRenderer->sortingOrder : 0);
    animDropdown = o->defAnim;
}

void LevelCreatorManager::TestCameraThing() {
    if (Engine::Camera *cam = mainCamera.get()) {
        cam->transform().SetPosition({0.0f, 0.0f, -10.0f});
        cam->orthographicSize = 5.0f;
    }
    if (DebugCameraController *glide = cameraGlide.get()) {
        // Ends a glide in progress, which would otherwise go on moving the camera away from the
        // position just set.
        glide->fraction = 1.0f;
    }
}

void LevelCreatorManager::SetName(const std::string &_name) {
    LevelObject *o = selectedSelectableObject.get();
    if (o == nullptr || o->isStaticObject) {
        return;
    }
    // The two names are kept equal here and in Restore; the panel and the messages read objName.
    Change("rename", o->uid, [&] {
        o->objName = _name;
        o->gameObject().name = _name;
    });
}

void LevelCreatorManager::SetCanSelectThing(bool value) {
    canSelectStaticObjects = value;
}

void LevelCreatorManager::SetMoveObject(bool _value) {
    moveObjectOnSelect = _value;
}

void LevelCreatorManager::SetPosition() {
    LevelObject *o = selectedSelectableObject.get();
    const auto x = ToolGui::ParseFloat(fields.x);
    const auto y = ToolGui::ParseFloat(fields.y);
    // Both numbers must parse or neither is used: "1.5" with "abc" moves nothing. Unlike scale and
    // layer, this is open to markers, whose positions are part of the exported level.
    if (o == nullptr || !x || !y) {
        if (o != nullptr) {
            Say("the position needs two numbers");
        }
        return;
    }
    Change("move " + o->objName, o->uid, [&] { o->transform().localPosition = {*x, *y, 0.0f}; });
}

void LevelCreatorManager::SetScale() {
    LevelObject *o = selectedSelectableObject.get();
    const auto x = ToolGui::ParseFloat(fields.scaleX);
    const auto y = ToolGui::ParseFloat(fields.scaleY);
    if (o == nullptr || o->isStaticObject || !x || !y) {
        if (o != nullptr && !o->isStaticObject) {
            Say("the scale needs two numbers");
        }
        return;
    }
    Change("scale " + o->objName, o->uid, [&] { o->transform().localScale = {*x, *y, 1.0f}; });
}

void LevelCreatorManager::SetLayer() {
    LevelObject *o = selectedSelectableObject.get();
    const auto value = ToolGui::ParseInt(fields.layer);
    if (o == nullptr || o->isStaticObject || !value || o->spriteRenderer == nullptr) {
        // The message appears only when the typed text is at fault, not when nothing or a marker
        // is selected.
        if (o != nullptr && !o->isStaticObject && !value) {
            Say("the layer needs a whole number");
        }
        return;
    }
    Change("layer of " + o->objName, o->uid, [&] { o->spriteRenderer->sortingOrder = *value; });
}

void LevelCreatorManager::AddNewObject() {
    // This is the number MakeObject will hand out inside the change. Nothing may create an object
    // in between, or the undo step would be tied to the wrong piece.
    const int uid = nextUid_;
    // The count does not go down on delete or undo, so after "Object 3" is deleted the next one is
    // "Object 4".
    const std::string name = "Object " + std::to_string(++objectsAdded_);
    Change("add object", uid, [&] {
        LevelObject &o = MakeObject(name, false);
        // New objects appear where the camera looks.
        if (Engine::Camera *cam = mainCamera.get()) {
            // Only x and y are taken: a camera at (4, 1, -10) puts the piece at (4, 1, 0).
            const Engine::Vec3 c = cam->transform().position();
            o.transform().localPosition = {c.x, c.y, 0.0f};
        }
        SelectObject(&o.gameObject(), &o);
    });
    Say("added " + name);
}

void LevelCreatorManager::DeleteObject() {
    LevelObject *o = selectedSelectableObject.get();
    if (o == nullptr || o->isStaticObject) {
        return;
    }
    // Copied first, because the message is made after the object has been given to Destroy.
    const std::string name = o->objName;
    Change("delete " + name, o->uid, [&] {
        SelectObject(nullptr, nullptr);
        Engine::Destroy(o->gameObject());
    });
    Say("deleted " + name);
}

void LevelCreatorManager::LoadCustomSprite() {
    LevelObject *o = selectedSelectableObject.get();
    if (o == nullptr || o->isStaticObject || picker.isOpen()) {
        return;
    }
    // The routine gets a handle rather than the pointer, since the object may be gone by the time
    // the dialog closes.
    StartRoutine(LoadCustomSpriteRoutine(Engine::Handle<LevelObject>(o)));
}

Engine::Routine LevelCreatorManager::LoadCustomSpriteRoutine(Engine::Handle<LevelObject> target) {
    // Holds off selecting and dragging in HandleMouse until the routine ends; a cancelled dialog
    // also reaches the reset at the bottom.
    selectingSprite = true;
    FilePicker::Request request = FilePicker::ForFile(
        "Select Image", kTool, PickerFilter{"Images", {".jpg", ".png"}}, "Load");
    co_await picker.Ask(std::move(request));
    if (picker.confirmed()) {
        for (const std::string &path : picker.paths()) {
            Engine::Log::Info(path);
        }
        const std::string path = picker.paths().front();
        Engine::Log::Info(path);
        LevelObject *o = target.get();
        // The 100 must match the one in Restore, so that undo and redo show the picture as it was
        // loaded here.
        std::shared_ptr<Engine::Sprite> sprite = IMG2Sprite::LoadNewSprite(path, 100.0f);
        if (o == nullptr) {
            Say("the object was removed while the picker was open");
        } else if (!sprite) {
            Say("not an image the game can read: " + path);
        } else {
            Change("image of " + o->objName, o->uid, [&] { o->ShowImage(sprite, path); });
            FillFields();
            Say("image " + FileNamePart(path) + " on " + o->objName);
        }
    }
    selectingSprite = false;
}

void LevelCreatorManager::LoadXmlFile() {
    LevelObject *o = selectedSelectableObject.get();
    const bool blank = imageName.find_first_not_of(" \t") == std::string::npos;
    if (o == nullptr || o->isStaticObject || picker.isOpen()) {
        return;
    }
    if (blank) {
        Say("type the sheet's name (its XML file without .xml) first");
        return;
    }
    // The sheet name is passed by value and lives in the routine, so typing in the field
    // afterwards does not alter a load already begun.
    StartRoutine(LoadXmlFileRoutine(Engine::Handle<LevelObject>(o), imageName));
}

Engine::Routine LevelCreatorManager::LoadXmlFileRoutine(Engine::Handle<LevelObject> target,
                                                        std::string sheet) {
    FilePicker::Request request = FilePicker::ForFolder("Select Sprites Folder", kTool);
    co_await picker.Ask(std::move(request));
    selectingSprite = false;
    if (!picker.confirmed()) {
        co_return;
    }
    for (const std::string &path : picker.paths()) {
        Engine::Log::Info(path);
    }
    const std::string folder = picker.paths().front();
    Engine::Log::Info(folder);
    LevelObject *o = target.get();
    if (o == nullptr) {
        Say("the object was removed while the picker was open");
        co_return;
    }
    std::string error;
    // Loaded before Change starts, so a sheet that cannot be read leaves the piece and the undo
    // list as they were.
    std::optional<LoadedSheet> loaded = LoadSheet(folder, sheet, &error);
    if (!loaded) {
        Say(error);
        co_return;
    }
    Change("sheet of " + o->objName, o->uid, [&] {
        // The old number pointed into the previous sheet's list of animations, so the new sheet
        // starts from its first one.
        o->defAnim = 0;
        o->TakeSheet(*loaded, folder, sheet);
    });
    FillFields();
    Say("sheet " + sheet + ": " + std::to_string(o->anims.size()) + " animations on " + o->objName);
    // This line takes the place of the previous one in the panel; the log has both.
    if (!o->repeatedRuns.empty()) {
        Say("warning: the animation \"" + o->repeatedRuns.front() +
            "\" is split in the sheet; the stage loader will refuse it");
    }
}

void LevelCreatorManager::PlayAnimatioThing() {
    if (LevelObject *o = selectedSelectableObject.get()) {
        // Plays the animation chosen in the list without making it the default, so there is
        // nothing to undo.
        o->Play(animDropdown);
    }
}

void LevelCreatorManager::SetDefaultAnimation() {
    LevelObject *o = selectedSelectableObject.get();
    if (o == nullptr || o->isStaticObject) {
        return;
    }
    // The number is a position in the piece's anims and is exported as defID.
    Change("default animation of " + o->objName, o->uid, [&] { o->defAnim = animDropdown; });
}

void LevelCreatorManager::ButtonExport() {
    // The field only has to be filled in; the folder written to is the one picked in
    // ExportRoutine.
    if (exportPath.find_first_not_of(" \t") == std::string::npos) {
        Say("the export path field is blank: nothing exported");
        return;
    }
    if (picker.isOpen()) {
        return;
    }
    StartRoutine(ExportRoutine());
}

// Collects the live pieces and the marker positions without changing the scene. When files is
// given, it gets one entry for each piece in the same order, so files[i] belongs to
// levelObjects[i]; a null files gives the level alone.
Level LevelCreatorManager::BuildLevel(std::vector<StagePieceFiles> *files) const {
    Level level;
    level.levelName = "";
    level.stagePath = "";
    for (Engine::GameObject *go : Engine::GameObject::FindGameObjectsWithTag("LevelObject")) {
        const LevelObject *o = go->GetComponent<LevelObject>();
        if (o == nullptr || go->isDestroying()) {
            continue;
        }
        ExportableLevelObject piece;
        const Engine::Vec3 p = go->transform().localPosition;
        const Engine::Vec3 s = go->transform().localScale;
        piece._position = {p.x, p.y};
        piece._scale = {s.x, s.y};
        piece.layer = o->spriteRenderer != nullptr ? o->spriteRenderer->sortingOrder : 0;
        piece.defID = o->defAnim;
        piece.hasAnimation = o->hasAnimation;
        // The level holds just the name part; the full path to copy from goes into files.
        piece.imageName = FileNamePart(o->imagePath);
        level.levelObjects.push_back(piece);
        if (files != nullptr) {
            files->push_back({o->imagePath, o->hasAnimation ? o->xmlPath : std::string()});
        }
    }
    auto at = [](const Engine::Handle<Engine::GameObject> &marker) {
        const Engine::GameObject *go = marker.get();
        const Engine::Vec3 p = go != nullptr ? go->transform().position() : Engine::Vec3();
        return SerializableVector2{p.x, p.y};
    };
    level.bfPos = at(bfPos);
    level.gfPos = at(gfPos);
    level.enemyPos = at(enemyPos);
    level.enemyCamPos = at(enemyCamPos);
    level.bfCamPos = at(bfCamPos);
    return level;
}

Engine::Routine LevelCreatorManager::ExportRoutine() {
    selectingSprite = true;
    FilePicker::Request request = FilePicker::ForFolder("Select Export Path", kTool);
    co_await picker.Ask(std::move(request));
    selectingSprite = false;
    if (!picker.confirmed()) {
        co_return;
    }
    const std::string folder = picker.paths().front();
    std::vector<StagePieceFiles> files;
    // Built after the dialog has closed, so the export has the stage as it stands then, not as it
    // was when the button was pressed.
    const Level level = BuildLevel(&files);
    const StageExportResult result = ExportStageFolder(level, files, folder);
    if (!result.ok()) {
        Say("export failed: " + result.error);
        co_return;
    }
    Say("exported " + std::to_string(level.levelObjects.size()) + " pieces and " +
        std::to_string(result.files.size()) + " files to " + folder);
}

LevelObject *LevelCreatorManager::ObjectUnderMouse(Engine::Vec3 world) const {
    std::vector<Engine::SpriteRenderer *> renderers;
    for (const char *tag : {"LevelObject", "Marker"}) {
        for (Engine::GameObject *go : Engine::GameObject::FindGameObjectsWithTag(tag)) {
            LevelObject *o = go->GetComponent<LevelObject>();
            // Markers can be hit only while "Select markers" is on; otherwise a piece lying under
            // a marker gets the click.
            if (o == nullptr || go->isDestroying() ||
                (o->isStaticObject && !canSelectStaticObjects)) {
                continue;
            }
            renderers.push_back(o->spriteRenderer);
        }
    }
    Engine::SpriteRenderer *hit = ViewControl::TopmostAt(world, renderers);
    return hit != nullptr ? hit->gameObject().GetComponent<LevelObject>() : nullptr;
}

// One frame of the mouse, in the order press, move, release, then camera view. The drag writes the
// position directly and waits for the release to push its undo step, so a long drag is undone at
// once and not frame by frame.
void LevelCreatorManager::HandleMouse() {
    using Engine::Input;
    Engine::Camera *cam = mainCamera.get();
    if (cam == nullptr) {
        return;
    }
    const auto [world, overGui] = ViewControl::PointerThrough(*cam, picker.isOpen());
    if (Input::GetMouseButtonDown(0) && !overGui && !selectingSprite) {
        // What was under the cursor when the button went down, though a quick drag may have
        // moved it on within the same frame.
        const Engine::Vec3 pressed = cam->ScreenToWorldPoint(Input::mousePressPosition(0));
        if (LevelObject *o = ObjectUnderMouse(pressed)) {
            SelectObject(&o->gameObject(), o);
            if (moveObjectOnSelect) {
                o->dragging = true;
                dragUid_ = o->uid;
                dragStart_ = Capture(o->uid);
                // Keeps the grabbed point under the cursor. A piece at (2, 1) pressed at (2.5,
                // 1.25) has the offset (-0.5, -0.25); with the mouse at (4, 2) it goes to (3.5,
                // 1.75).
                grabOffset_ =
                    o->transform().localPosition - Engine::Vec3{pressed.x, pressed.y, 0.0f};
            }
        }
    }
    // Zero means that no drag is running. The piece is looked up again each frame because the
    // Delete key can remove it with the button still down.
    LevelObject *dragged = dragUid_ != 0 ? FindObject(dragUid_) : nullptr;
    if (dragged != nullptr && dragged->dragging && Input::GetMouseButton(0) && moveObjectOnSelect &&
        !selectingSprite) {
        dragged->transform().localPosition = {world.x + grabOffset_.x, world.y + grabOffset_.y,
                                              0.0f};
    }
    // The second test ends the drag even if the release itself was not seen in this frame.
    if (Input::GetMouseButtonUp(0) || !Input::GetMouseButton(0)) {
        if (dragged != nullptr && dragged->dragging) {
            dragged->dragging = false;
            const std::optional<PieceState> before = dragStart_;
            const std::optional<PieceState> after = Capture(dragUid_);
            // A plain click selects without moving, and so records nothing.
            if (before && after && !(before->position == after->position)) {
                const int uid = dragUid_;
                undo.Push(
                    "drag " + dragged->objName, [this, uid, before] { Restore(uid, before); },
                    [this, uid, after] { Restore(uid, after); });
            }
        }
        dragUid_ = 0;
    }
    view.scrollMult = scrollMult;
    view.Update(cam, overGui);
    oldMousePos = view.oldMousePos;
}

void LevelCreatorManager::Update() {
    using Engine::Input;
    namespace K = Engine::KeyCode;
    // While a text field has the keyboard, Delete and Ctrl+Z belong to the text and must not touch
    // the stage.
    const bool typing = ToolGui::WantsText();
    if (!picker.isOpen() && !typing) {
        // When the tool keys report true, the rest of the frame is skipped, mouse and drawing
        // included.
        if (ToolGui::HandleToolKeys(undo, [this](const std::string &line) { Say(line); })) {
            return;
        }
        if (Input::GetKeyDown(K::Delete)) {
            DeleteObject();
        }
    }
    HandleMouse();
    // Only x and y follow the drag; the other fields may hold text not yet applied, which a full
    // refill would lose.
    if (const LevelObject *o = selectedSelectableObject.get(); o != nullptr && o->dragging) {
        fields.x = ToolGui::Format3(o->transform().localPosition.x);
        fields.y = ToolGui::Format3(o->transform().localPosition.y);
    }
    // Keys and mouse have been handled by now, so they work in a frame without ImGui; only the
    // drawing is left out.
    if (!Engine::ImGuiLayer::inFrame()) {
        return;
    }
    ToolGui::ApplyStyle();
    DrawMarkerLabels();
    DrawPanel();
    // The routines waiting in Ask go on only once the dialog has closed, which needs it drawn each
    // frame.
    picker.Draw();
}

void LevelCreatorManager::DrawMarkerLabels() {
    Engine::Camera *cam = mainCamera.get();
    if (cam == nullptr) {
        return;
    }
    // The background list lies behind the ImGui windows, so the panel and the picker cover these
    // lines and labels.
    ImDrawList *draw = ImGui::GetBackgroundDrawList();
    const Engine::Vec2 origin = cam->WorldToScreenPoint({0, 0, 0});
    draw->AddLine(ImVec2(0, origin.y), ImVec2(ImGui::GetIO().DisplaySize.x, origin.y),
                  IM_COL32(255, 255, 255, 40));
    draw->AddLine(ImVec2(origin.x, 0), ImVec2(origin.x, ImGui::GetIO().DisplaySize.y),
                  IM_COL32(255, 255, 255, 40));
    const Engine::Handle<Engine::GameObject> *markers[5] = {&bfPos, &gfPos, &enemyPos, &bfCamPos,
                                                            &enemyCamPos};
    for (int i = 0; i < 5; ++i) {
        if (const Engine::GameObject *go = markers[i]->get()) {
            const Engine::Vec2 at = cam->WorldToScreenPoint(go->transform().position());
            draw->AddText(ImVec2(at.x + 22, at.y - 8), IM_COL32(255, 255, 255, 230),
                          kMarkers[i].name);
        }
    }
    if (const LevelObject *o = selectedSelectableObject.get();
        o != nullptr && o->spriteRenderer != nullptr && o->spriteRenderer->sprite) {
        const Engine::Rect b = o->spriteRenderer->bounds();
        // World y grows upward and screen y downward, so the box's upper left corner comes from
        // xMin with yMax.
        const Engine::Vec2 a = cam->WorldToScreenPoint({b.xMin(), b.yMax(), 0});
        const Engine::Vec2 c = cam->WorldToScreenPoint({b.xMax(), b.yMin(), 0});
        draw->AddRect(ImVec2(a.x, a.y), ImVec2(c.x, c.y), IM_COL32(255, 210, 80, 255), 0, 0, 2);
    }
}

void LevelCreatorManager::DrawPanel() {
    ToolGui::BeginPanel("Stage editor", 0, 0, kPanelWidth, 0);
    if (ToolGui::Button("Add object", 160)) {
        AddNewObject();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Delete", 160)) {
        DeleteObject();
    }
    // Read after the Add and Delete buttons, which change the selection, so the rest of the panel
    // shows the new one.
    LevelObject *o = selectedSelectableObject.get();
    ImGui::Separator();
    ImGui::Text("Selected: %s%s", o != nullptr ? o->objName.c_str() : "(nothing)",
                o != nullptr && o->isStaticObject ? " (marker)" : "");
    fields.Draw(*this);
    ImGui::Separator();
    if (ToolGui::Button("Load image", 160)) {
        LoadCustomSprite();
    }
    ToolGui::Field("Sheet name", &imageName, 200);
    if (ToolGui::Button("Load sheet", 160)) {
        LoadXmlFile();
    }
    // An empty list that outlives the call, so choices can refer to it when nothing is selected.
    static const std::vector<std::string> kNone;
    const std::vector<std::string> &choices = o != nullptr ? o->anims : kNone;
    ToolGui::Combo("Animation", &animDropdown, choices, 200);
    if (ToolGui::Button("Play", 100)) {
        PlayAnimatioThing();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Set default", 120)) {
        SetDefaultAnimation();
    }
    // The default may lie outside the list, for example when the piece has no animations, so it is
    // checked before it is used as an index.
    if (o != nullptr && o->hasAnimation && o->defAnim >= 0 &&
        o->defAnim < static_cast<int>(o->anims.size())) {
        ImGui::Text("Default animation: %s",
                    o->anims[static_cast<std::size_t>(o->defAnim)].c_str());
    } else if (o != nullptr && !o->imagePath.empty()) {
        ImGui::Text("Image: %s", FileNamePart(o->imagePath).c_str());
    }
    ImGui::Separator();
    if (ToolGui::Check("Drag objects", &moveObjectOnSelect)) {
        SetMoveObject(moveObjectOnSelect);
    }
    ImGui::SameLine();
    if (ToolGui::Check("Select markers", &canSelectStaticObjects)) {
        SetCanSelectThing(canSelectStaticObjects);
    }
    if (ToolGui::Button("Reset camera", 160)) {
        TestCameraThing();
    }
    ImGui::SameLine();
    if (const Engine::Camera *cam = mainCamera.get()) {
        ImGui::Text("zoom %.2f", static_cast<double>(cam->orthographicSize));
    }
    if (ToolGui::Button("Look at player", 160)) {
        if (auto *glide = cameraGlide.get()) {
            glide->Transition(false);
        }
    }
    ImGui::SameLine();
    if (ToolGui::Button("Look at opponent", 160)) {
        if (auto *glide = cameraGlide.get()) {
            glide->Transition(true);
        }
    }
    ImGui::Separator();
    ToolGui::Field("Export path", &exportPath, 200);
    if (ToolGui::Button("Export", 160)) {
        ButtonExport();
    }
    ImGui::Separator();
    ToolGui::UndoButtons(undo, 100);
    ImGui::TextWrapped("Undo: %s", undo.canUndo() ? undo.undoName().c_str() : "-");
    ImGui::Separator();
    ImGui::TextUnformatted("Objects");
    ImGui::BeginChild("##objects", ImVec2(0, 120), true);
    for (Engine::GameObject *go : Engine::GameObject::FindGameObjectsWithTag("LevelObject")) {
        LevelObject *item = go->GetComponent<LevelObject>();
        if (item == nullptr || go->isDestroying()) {
            continue;
        }
        // Two pieces may have the same name, and ImGui tells items apart by label; the uid keeps
        // their rows separate.
        ImGui::PushID(item->uid);
        if (ImGui::Selectable(item->objName.c_str(), item == o)) {
            SelectObject(go, item);
        }
        ImGui::PopID();
        ToolGui::Track("object/" + item->objName);
    }
    ImGui::EndChild();
    // Passed through "%s" so that a percent sign in a path or name is shown and not read as a
    // format.
    ImGui::TextWrapped("%s", status.c_str());
    ImGui::TextWrapped("Click to select, drag to move, middle button pans, wheel zooms, "
                       "Delete removes, Ctrl+Z / Ctrl+Y, Escape leaves.");
    ImGui::End();
}

void ToolScenes::BuildStageEditor(Engine::Scene &scene) {
    Engine::Camera &camera = Engine::Camera::AddMain(scene, {0.16f, 0.17f, 0.2f, 1.0f});
    camera.orthographicSize = 5.0f;
    // The glide has to sit on the main camera, because Start looks for it there and gives it the
    // two camera markers.
    camera.gameObject().AddComponent<DebugCameraController>();
    Engine::GameObject &editor = scene.CreateObject("Level Creator");
    editor.AddComponent<Engine::ImGuiLayer>();
    editor.AddComponent<LevelCreatorManager>();
}

} // namespace Marrowbeat
