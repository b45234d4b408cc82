// The character editor: a sheet turned into a character (five roles, offsets per frame)
// and saved as character.dat beside the sheet, its atlas and its icons.
#pragma once

#include "editors/FilePicker.h"
#include "editors/SheetFrames.h"
#include "editors/ToolGui.h"
#include "editors/UndoStack.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "formats/SerializableVector2.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Engine {
class Camera;
class GameObject;
class Sprite;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class ZibCharacter;

// An editable sprite of the character editor: the loaded sheet and its animations.
class SelectableObject final : public Engine::Component {
public:
    std::string objName;
    bool dragging = false;
    Engine::SpriteRenderer *spriteRenderer = nullptr;
    std::vector<std::shared_ptr<Engine::Sprite>> frames;
    std::vector<std::vector<std::shared_ptr<Engine::Sprite>>> animations;
    int nAnims = 1;
    std::vector<int> nFramesPerAnim;
    bool debugAnim = true;

    int uid = 0;
    std::string sheetFolder; // where the sheet was loaded from
    std::string sheetName;   // its atlas, without ".xml"
    std::vector<std::string> runNames;

    void Awake() override;
    // Groups frames into animations (runs of one animation name, in sheet order).
    void OrderAnimations();
    void PlayNew(const std::string &animID, int charID, bool loop = false);
};

// The offset tool: a marker the selected object hangs from while offsets are recorded.
class PiviotEditor final : public Engine::Component {
public:
    static PiviotEditor *instance;
    static inline bool editingPiviot = false;

    Engine::SpriteRenderer *spriteRenderer = nullptr;
    std::map<std::string, std::vector<SerializableVector2>> piviots;
    std::vector<SerializableVector2> reusableList;
    int selectedFrame = 0;
    // The chosen animation's frame count: one offset entry per frame, the counter showing the
    // frame count, stepping forward stopping at the last frame.
    int maxFrames = 0;
    std::string selectedAnim = "idle";

    void Awake() override;
    void OnDestroy() override;
};

class LevelEditorManager final : public Engine::Component, public ObjectFieldsTarget {
public:
    static LevelEditorManager *Instance;
    static constexpr std::array<const char *, 5> kRoles = {"idle", "Sing Left", "Sing Down",
                                                           "Sing Up", "Sing Right"};

    Engine::Handle<Engine::Camera> mainCamera;
    Engine::Handle<Engine::GameObject> selectedObject;
    Engine::Handle<SelectableObject> selectedSelectableObject;
    ObjectFields fields;
    int animDropdown = 0;
    std::vector<std::string> animChoices;
    int charList = 0;
    std::vector<std::string> charNames;
    std::array<int, 5> exportDropdowns{};
    std::string defPath;
    std::string ThingName;
    std::string exportPath;
    bool animationMenu = true;
    bool debugAnimMenu = true;
    bool hasSetAnimations = false;

    ViewControl view;
    FilePicker picker;
    UndoStack undo;
    std::string status;
    // Text of the two sheet fields.
    std::string folderField;
    std::string sheetField;
    int offsetAnimation = 0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

    void LoadCustomSprite(const std::string &_path);
    void LoadXmlFile(const std::string &name);
    void SelectObject(Engine::GameObject *_gameObject, SelectableObject *objData);
    void SetName(const std::string &_name) override;
    void SetPosition() override;
    void SetScale() override;
    void SetLayer() override;
    void AddNewObject();
    void DeleteObject();
    void SetThingName(const std::string &_name);
    void SetThingVisibility();
    void SetAnimDebugMenuVisibility();
    void ExportZibCharacter();
    void SaveZibCharacter();
    void UpdateCharacterList();
    // AnimationPlayer.PlayAnimation: the chosen character's animation on the selected object.
    void PlayAnimation(const std::string &animName);

    // The offset tool's operations.
    void TogglePiviotMode();
    void ChangeAnimation(int value);
    void ChangeFrame(bool subtract);
    void AddPiviot();
    void SavePiviot();

    SelectableObject *FindObject(int uid) const;

private:
    struct Snapshot {
        struct Obj {
            int uid = 0;
            std::string objName;
            Engine::Vec3 position;
            Engine::Vec3 scale{1, 1, 1};
            int layer = 0;
            std::string sheetFolder;
            std::string sheetName;
        };
        std::vector<Obj> objects;
        std::array<int, 5> roles{};
        std::string thingName;
        std::map<std::string, std::vector<SerializableVector2>> piviots;
        std::vector<SerializableVector2> reusableList;
        bool operator==(const Snapshot &) const;
    };
    Snapshot Capture() const;
    void Restore(const Snapshot &snapshot);
    template <class F> void Change(const std::string &what, F &&change);

    SelectableObject &MakeObject(const std::string &name);
    std::vector<SelectableObject *> Objects() const;
    // The character previews and the offset tool play: the one chosen in the list.
    int PreviewCharacter() const;
    void ShowFrame();
    void HandleMouse();
    void HandleKeys();
    void DrawPanel();
    void FillFields();
    void Say(const std::string &line);
    Engine::Routine BrowseRoutine();

    int nextUid_ = 1;
    int objectsAdded_ = 0;
    int dragUid_ = 0;
    Engine::Vec3 grabOffset_;
    std::optional<Snapshot> dragStart_;
    std::set<int> builtHere_; // indices in customCharacters built in this editor
    Engine::Handle<PiviotEditor> piviot_;
};

} // namespace Marrowbeat
