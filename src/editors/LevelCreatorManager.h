// The stage editor's controller: camera, selection and property fields, loading images and
// sheets through the picker, the five markers, export, undo and redo.
#pragma once

#include "editors/FilePicker.h"
#include "editors/ToolGui.h"
#include "editors/UndoStack.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Camera;
class GameObject;
} // namespace Engine

namespace Marrowbeat {

class DebugCameraController;
class LevelObject;
struct Level;
struct StagePieceFiles;

class LevelCreatorManager final : public Engine::Component, public ObjectFieldsTarget {
public:
    static LevelCreatorManager *Instance;

    Engine::Handle<Engine::Camera> mainCamera;
    Engine::Handle<Engine::GameObject> selectedObject;
    Engine::Handle<LevelObject> selectedSelectableObject;
    // The property fields' texts (proprietiesName, xCoord, yCoord, xScale, yScale, layer).
    ObjectFields fields;
    std::string exportPath = "stage";
    std::string imageName;
    int animDropdown = 0;
    Engine::Vec3 oldMousePos;
    float scrollMult = 1.0f;
    bool moveObjectOnSelect = true;
    bool selectingSprite = false;
    bool canSelectStaticObjects = true;
    Engine::Handle<Engine::GameObject> bfPos;
    Engine::Handle<Engine::GameObject> gfPos;
    Engine::Handle<Engine::GameObject> enemyPos;
    Engine::Handle<Engine::GameObject> bfCamPos;
    Engine::Handle<Engine::GameObject> enemyCamPos;
    Engine::Handle<DebugCameraController> cameraGlide;

    ViewControl view;
    FilePicker picker;
    UndoStack undo;
    std::string status; // the last thing done, shown under the panel

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void SelectObject(Engine::GameObject *_gameObject, LevelObject *objData);
    void TestCameraThing();
    void SetName(const std::string &_name) override;
    void SetCanSelectThing(bool value);
    void SetMoveObject(bool _value);
    void SetPosition() override;
    void SetScale() override;
    void SetLayer() override;
    void AddNewObject();
    void DeleteObject();
    void LoadCustomSprite();
    void LoadXmlFile();
    void PlayAnimatioThing();
    void SetDefaultAnimation();
    void ButtonExport();

    // The stage record the export writes, from the objects tagged "LevelObject" and the
    // markers, with the files each piece needs.
    Level BuildLevel(std::vector<StagePieceFiles> *files) const;

    // A new editable object (the template of AddNewObject) or a marker.
    LevelObject &MakeObject(const std::string &name, bool isStatic);
    LevelObject *FindObject(int uid) const;

private:
    // What undo restores of one object; nothing means the object does not exist.
    struct PieceState {
        bool isStatic = false;
        std::string objName;
        Engine::Vec3 position;
        Engine::Vec3 scale{1, 1, 1};
        int layer = 0;
        std::string imagePath;
        std::string sheetFolder;
        std::string sheetName;
        int defAnim = 0;
    };
    std::optional<PieceState> Capture(int uid) const;
    void Restore(int uid, const std::optional<PieceState> &state);
    // Runs a change of one object and records it for undo (nothing when it changed nothing).
    template <class F> void Change(const std::string &what, int uid, F &&change);

    Engine::Routine LoadCustomSpriteRoutine(Engine::Handle<LevelObject> target);
    Engine::Routine LoadXmlFileRoutine(Engine::Handle<LevelObject> target, std::string sheet);
    Engine::Routine ExportRoutine();

    void HandleMouse();
    void DrawPanel();
    void DrawMarkerLabels();
    void FillFields();
    LevelObject *ObjectUnderMouse(Engine::Vec3 world) const;
    void Say(const std::string &line);

    int nextUid_ = 1;
    int objectsAdded_ = 0; // names new objects "Object 1", "Object 2"...
    Engine::Vec3 grabOffset_;
    std::optional<PieceState> dragStart_;
    int dragUid_ = 0;
};

} // namespace Marrowbeat
