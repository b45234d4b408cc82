/*
 * Turns an animation sheet into a character with per-frame offsets and writes it out as
 * character.dat. Update runs the keys, then the mouse, then the panel, and these call the same
 * editing methods on the selected object. Edits of objects, roles, name and offsets are wrapped in
 * whole-editor snapshots, so one pair of Capture and Restore serves undo and redo. The working
 * order is to add an object, load a sheet into it, choose a run for each role, build, record
 * offsets and save. Built characters join the shared GlobalDataRudiv::customCharacters list, which
 * preview and saving index through charList.
 */
#include "editors/LevelEditorManager.h"

#include "characters/AnimationSystem.h"
#include "core/GlobalDataRudiv.h"
#include "core/IMG2Sprite.h"
#include "core/ZibCharacter.h"
#include "editors/StageExport.h"
#include "editors/ToolScenes.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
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
#include "formats/ExportableZibCharacter.h"

#include <algorithm>

namespace Marrowbeat {

LevelEditorManager *LevelEditorManager::Instance = nullptr;
PiviotEditor *PiviotEditor::instance = nullptr;

namespace {

constexpr const char *kTool = "characterEditor";
// MakeObject puts this tag on the objects it creates and Objects() searches by it, so an object
// without the tag is invisible to picking, snapshots and undo.
constexpr const char *kTag = "SelectableObject";

// The offset marker: a cross.
std::shared_ptr<Engine::Sprite> CrossSprite() {
    // With a size of 48, the centre is 24 and w runs from -1 to 1, so c takes 23, 24 and 25 and
    // each arm is three pixels thick. The buffer starts at zero, which leaves the pixels outside
    // the arms transparent.
    constexpr int kSize = 48;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(kSize * kSize * 4), 0);
    for (int i = 0; i < kSize; ++i) {
        for (int w = -1; w <= 1; ++w) {
            const int c = kSize / 2 + w;
            // The two pairs are the same point mirrored: (i, c) fills the horizontal arm and (c,
            // i) the vertical one, so a single pass along i draws both.
            for (const auto &[x, y] : {std::pair{i, c}, std::pair{c, i}}) {
                uint8_t *p = &rgba[static_cast<std::size_t>((y * kSize + x) * 4)];
                p[0] = 255;
                p[1] = 90;
                p[2] = 200;
                p[3] = 255;
            }
        }
    }
    // The pivot at the middle puts the crossing point on the marker's own position, which is the
    // origin that recorded offsets are measured from.
    return Engine::Sprite::FromTexture(
        Engine::Texture::Create(kSize, kSize, std::move(rgba), "cross"), {0.5f, 0.5f});
}

} // namespace

// --- SelectableObject -------------------------------------------------------------------

void SelectableObject::Awake() {
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
}

// Rebuilds the grouping from frames and must run after each change of frames. The row index is
// shared: row n of animations, nFramesPerAnim and runNames describes the same run, and the role
// dropdowns store that index. Empty frames are passed through as well, which is how Restore resets
// an object without a sheet.
void SelectableObject::OrderAnimations() {
    const SheetAnimations grouped = SheetAnimations::Group(frames);
    nAnims = grouped.nAnims;
    nFramesPerAnim = grouped.nFramesPerAnim;
    animations = grouped.animations;
    runNames = grouped.anims;
}

// Plays on this object's renderer, but the frames come from character charID and not from the
// sheet loaded in this object. Without an AnimationSystem in the scene the call does nothing.
void SelectableObject::PlayNew(const std::string &animID, int charID, bool loop) {
    if (AnimationSystem *player = AnimationSystem::instance) {
        player->Play(spriteRenderer, animID, charID, loop);
    }
}

// --- PiviotEditor -----------------------------------------------------------------------

void PiviotEditor::Awake() {
    instance = this;
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    // The flag is static and so outlives the component. It is cleared here and in OnDestroy so
    // that a reopened editor starts with offset mode off, matching the marker that Start hides.
    editingPiviot = false;
}

void PiviotEditor::OnDestroy() {
    // Clears the pointer only if it still refers to this component, so destroying an old marker
    // can't wipe out one that has registered since.
    if (instance == this) {
        instance = nullptr;
    }
    editingPiviot = false;
}

// --- LevelEditorManager -----------------------------------------------------------------

bool LevelEditorManager::Snapshot::operator==(const Snapshot &o) const {
    // Decides whether an edit is worth an undo entry. Objects are compared pairwise by index, so
    // the same objects in another order count as a change. Sheets are compared by folder and name,
    // not by their frames.
    if (objects.size() != o.objects.size() || roles != o.roles || thingName != o.thingName ||
        piviots != o.piviots || reusableList != o.reusableList) {
        return false;
    }
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const Obj &a = objects[i];
        const Obj &b = o.objects[i];
        // Position and scale are compared without a tolerance, so the smallest move counts as a
        // change.
        if (a.uid != b.uid || a.objName != b.objName || !(a.position == b.position) ||
            !(a.scale == b.scale) || a.layer != b.layer || a.sheetFolder != b.sheetFolder ||
            a.sheetName != b.sheetName) {
            return false;
        }
    }
    return true;
}

void LevelEditorManager::Awake() {
    Instance = this;
    ToolGui::Forget();
}

void LevelEditorManager::Start() {
    mainCamera = Engine::Camera::main();
    // The marker is looked up here and not in Awake because its own Awake has to set
    // PiviotEditor::instance first. If there is no marker, piviot_ stays empty and the offset
    // methods return early.
    if (PiviotEditor *marker = PiviotEditor::instance) {
        piviot_ = Engine::Handle<PiviotEditor>(marker);
        if (marker->spriteRenderer != nullptr) {
            marker->spriteRenderer->sprite = CrossSprite();
            // The cross stays hidden until TogglePiviotMode switches offset mode on.
            marker->spriteRenderer->SetEnabled(false);
        }
    }
    UpdateCharacterList();
    Engine::Log::Info("character editor ready");
}

void LevelEditorManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void LevelEditorManager::Say(const std::string &line) {
    status = line;
    Engine::Log::Info("character editor: " + line);
}

SelectableObject &LevelEditorManager::MakeObject(const std::string &name) {
    Engine::GameObject &go = gameObject().scene().CreateObject(name);
    go.tag = kTag;
    go.AddComponent<Engine::SpriteRenderer>();
    auto &o = go.AddComponent<SelectableObject>();
    // Sets the renderer directly, so the object can be used by the caller at once, whether or not
    // its Awake has run.
    o.spriteRenderer = go.GetComponent<Engine::SpriteRenderer>();
    o.objName = name;
    // The uid is the object's identity for undo and dragging. Pointers would not do, since undoing
    // a deletion creates a different object that takes over the old uid.
    o.uid = nextUid_++;
    return o;
}

std::vector<SelectableObject *> LevelEditorManager::Objects() const {
    std::vector<SelectableObject *> out;
    for (Engine::GameObject *go : Engine::GameObject::FindGameObjectsWithTag(kTag)) {
        // Objects already marked for destruction are skipped. Change captures its second snapshot
        // right after a deletion, and without this test the deleted object would still be in it.
        if (auto *o = go->GetComponent<SelectableObject>(); o != nullptr && !go->isDestroying()) {
            out.push_back(o);
        }
    }
    return out;
}

SelectableObject *LevelEditorManager::FindObject(int uid) const {
    for (SelectableObject *o : Objects()) {
        if (o->uid == uid) {
            return o;
        }
    }
    return nullptr;
}

// Copies what undo can bring back. Selection, the chosen frame and animation of the offset tool,
// and the built characters are left out, so undo doesn't touch them directly. A sheet is kept as
// folder and name and is read again from disk when Restore needs it.
LevelEditorManager::Snapshot LevelEditorManager::Capture() const {
    Snapshot s;
    for (const SelectableObject *o : Objects()) {
        Snapshot::Obj obj;
        obj.uid = o->uid;
        obj.objName = o->objName;
        // The world position is stored, because an object is a child of the marker during offset
        // mode and its local position would then depend on the parent.
        obj.position = o->transform().position();
        obj.scale = o->transform().localScale;
        obj.layer = o->spriteRenderer != nullptr ? o->spriteRenderer->sortingOrder : 0;
        obj.sheetFolder = o->sheetFolder;
        obj.sheetName = o->sheetName;
        s.objects.push_back(obj);
    }
    s.roles = exportDropdowns;
    s.thingName = ThingName;
    if (const PiviotEditor *p = piviot_.get()) {
        s.piviots = p->piviots;
        s.reusableList = p->reusableList;
    }
    return s;
}

// Brings the editor to a snapshot in a fixed order: objects the snapshot lacks are removed,
// missing ones are created, then the values are applied to each. It pushes nothing on the undo
// stack itself, so undo and redo can both call it.
void LevelEditorManager::Restore(const Snapshot &snapshot) {
    for (SelectableObject *o : Objects()) {
        const bool kept = std::any_of(snapshot.objects.begin(), snapshot.objects.end(),
                                      [o](const Snapshot::Obj &s) { return s.uid == o->uid; });
        if (!kept) {
            // The selection is dropped before the object goes, so the fields are cleared and later
            // edits don't aim at it.
            if (selectedSelectableObject.get() == o) {
                SelectObject(nullptr, nullptr);
            }
            o->transform().SetParent(nullptr, true);
            Engine::Destroy(o->gameObject());
        }
    }
    for (const Snapshot::Obj &s : snapshot.objects) {
        SelectableObject *o = FindObject(s.uid);
        if (o == nullptr) {
            o = &MakeObject(s.objName);
            // Takes back the number MakeObject has just used, since the object gets its old uid
            // instead. For example, with nextUid_ at 5 and uid 3 coming back, MakeObject hands out
            // 5 and moves to 6, this returns it to 5, and the object becomes 3.
            --nextUid_;
            o->uid = s.uid;
        }
        o->objName = s.objName;
        o->gameObject().name = s.objName;
        o->transform().SetPosition(s.position);
        o->transform().localScale = s.scale;
        if (o->spriteRenderer != nullptr) {
            o->spriteRenderer->sortingOrder = s.layer;
        }
        // Sheets are read from disk only when folder or name differs, so undoing a move or a
        // rename costs no file access.
        if (s.sheetFolder != o->sheetFolder || s.sheetName != o->sheetName) {
            std::string error;
            // An empty name means the object had no sheet at that point, as when the first load
            // into a new object is undone. Frames, grouping and the shown sprite are all reset
            // together.
            if (s.sheetName.empty()) {
                o->frames.clear();
                o->OrderAnimations();
                o->sheetFolder.clear();
                o->sheetName.clear();
                if (o->spriteRenderer != nullptr) {
                    o->spriteRenderer->sprite = nullptr;
                }
            } else if (auto sheet = LoadSheet(s.sheetFolder, s.sheetName, &error)) {
                o->frames = sheet->frames;
                o->OrderAnimations();
                o->sheetFolder = s.sheetFolder;
                o->sheetName = s.sheetName;
                if (o->spriteRenderer != nullptr && !sheet->frames.empty()) {
                    o->spriteRenderer->sprite = sheet->frames.front();
                }
            } else {
                // When the files can't be read any more, the object keeps the sheet it has now and
                // the rest of the snapshot is still applied.
                Say("undo could not load the sheet again: " + error);
            }
        }
    }
    exportDropdowns = snapshot.roles;
    ThingName = snapshot.thingName;
    if (PiviotEditor *p = piviot_.get()) {
        p->piviots = snapshot.piviots;
        p->reusableList = snapshot.reusableList;
    }
    // The selected object may have just changed sheets, so the dropdown names are taken from it
    // again. Otherwise the role indices would be shown against the names of another sheet.
    if (const SelectableObject *o = selectedSelectableObject.get()) {
        animChoices = o->runNames;
    }
    FillFields();
}

// Wraps an edit so it can be undone: snapshot, run, snapshot, compare. Equal snapshots push
// nothing, so retyping the same value leaves no empty undo step. The change must happen inside the
// callable, because anything altered before the call is already part of the first snapshot.
template <class F> void LevelEditorManager::Change(const std::string &what, F &&change) {
    const Snapshot before = Capture();
    change();
    const Snapshot after = Capture();
    if (before == after) {
        return;
    }
    // Both closures hold their own copy of a full snapshot and no pointer to an object, so they
    // keep working after objects have been destroyed and recreated.
    undo.Push(
        what, [this, before] { Restore(before); }, [this, after] { Restore(after); });
}

void LevelEditorManager::FillFields() {
    const SelectableObject *o = selectedSelectableObject.get();
    if (o == nullptr) {
        fields.Clear();
        return;
    }
    fields.Fill(o->objName, o->transform().position(), o->transform().localScale,
                o->spriteRenderer != nullptr ? o->spriteRenderer->sortingOrder : 0);
}

// Both handles must refer to the same object, or both be null to clear the selection. The fields
// are refilled here, so callers needn't do it.
void LevelEditorManager::SelectObject(Engine::GameObject *_gameObject, SelectableObject *objData) {
    selectedObject = Engine::Handle<Engine::GameObject>(_gameObject);
    selectedSelectableObject = Engine::Handle<SelectableObject>(objData);
    FillFields();
}

// Takes the folder only while an object is selected, and loads nothing yet. defPath is later used
// to find the sheet and icons and as the place where the character is saved.
void LevelEditorManager::LoadCustomSprite(const std::string &_path) {
    if (selectedSelectableObject.get() != nullptr) {
        defPath = _path;
    }
}

void LevelEditorManager::LoadXmlFile(const std::string &name) {
    SelectableObject *o = selectedSelectableObject.get();
    if (o == nullptr) {
        Say("add or select an object first");
        return;
    }
    exportPath = defPath + "/" + name + ".xml";
    std::string error;
    std::optional<LoadedSheet> sheet = LoadSheet(defPath, name, &error);
    // A failed load leaves the object as it was, because its frames are replaced only after the
    // whole sheet has been read.
    if (!sheet) {
        Say(error);
        return;
    }
    Change("load sheet " + name, [&] {
        o->frames = sheet->frames;
        o->OrderAnimations();
        o->sheetFolder = defPath;
        o->sheetName = name;
        if (o->spriteRenderer != nullptr && !sheet->frames.empty()) {
            o->spriteRenderer->sprite = sheet->frames.front();
        }
        animChoices = o->runNames;
        animDropdown = 0;
        // Each role starts on the animation of its own name, when the sheet has one.
        for (std::size_t r = 0; r < kRoles.size(); ++r) {
            auto it = std::find(animChoices.begin(), animChoices.end(), kRoles[r]);
            // The index found is a row of the object's animations. A role whose name is the third
            // entry gets 2, and a role with no match falls back to row 0, which the user can
            // change in the panel.
            exportDropdowns[r] =
                it == animChoices.end() ? 0 : static_cast<int>(it - animChoices.begin());
        }
    });
    Say("sheet " + name + ": " + std::to_string(o->runNames.size()) + " animations");
}

void LevelEditorManager::SetName(const std::string &_name) {
    if (SelectableObject *o = selectedSelectableObject.get()) {
        Change("rename", [&] {
            o->objName = _name;
            o->gameObject().name = _name;
        });
    }
}

void LevelEditorManager::SetPosition() {
    SelectableObject *o = selectedSelectableObject.get();
    const auto x = ToolGui::ParseFloat(fields.x);
    const auto y = ToolGui::ParseFloat(fields.y);
    // Both texts must parse, so a half-typed number leaves the object where it is. Depth is set to
    // 0 on each move.
    if (o != nullptr && x && y) {
        Change("move " + o->objName, [&] { o->transform().SetPosition({*x, *y, 0.0f}); });
    }
}

void LevelEditorManager::SetScale() {
    SelectableObject *o = selectedSelectableObject.get();
    const auto x = ToolGui::ParseFloat(fields.scaleX);
    const auto y = ToolGui::ParseFloat(fields.scaleY);
    if (o != nullptr && x && y) {
        // Replaces the local scale, with z fixed at 1. As with the position, one unreadable field
        // cancels the whole change.
        Change("scale " + o->objName, [&] { o->transform().localScale = {*x, *y, 1.0f}; });
    }
}

void LevelEditorManager::SetLayer() {
    SelectableObject *o = selectedSelectableObject.get();
    const auto value = ToolGui::ParseInt(fields.layer);
    if (o != nullptr && value && o->spriteRenderer != nullptr) {
        Change("layer of " + o->objName, [&] { o->spriteRenderer->sortingOrder = *value; });
    }
}

void LevelEditorManager::AddNewObject() {
    Change("add object", [&] {
        // objectsAdded_ only counts up and is not part of the snapshot, so undoing an addition
        // doesn't free its number: after "Object 2" is undone, the next new object is "Object 3".
        SelectableObject &o = MakeObject("Object " + std::to_string(++objectsAdded_));
        o.transform().localPosition = {0.0f, -2.0f, 0.0f};
        SelectObject(&o.gameObject(), &o);
    });
}

void LevelEditorManager::DeleteObject() {
    SelectableObject *o = selectedSelectableObject.get();
    if (o == nullptr) {
        return;
    }
    Change("delete " + o->objName, [&] {
        // Clearing the selection doesn't invalidate o, which was fetched before. The object is
        // then detached, since during offset mode it may hang under the marker.
        SelectObject(nullptr, nullptr);
        o->transform().SetParent(nullptr, true);
        Engine::Destroy(o->gameObject());
    });
}

void LevelEditorManager::SetThingName(const std::string &_name) {
    if (selectedSelectableObject.get() != nullptr) {
        Change("character name", [&] { ThingName = _name; });
    }
}

void LevelEditorManager::SetThingVisibility() {
    animationMenu = !animationMenu;
}

void LevelEditorManager::SetAnimDebugMenuVisibility() {
    debugAnimMenu = !debugAnimMenu;
}

// Builds a character in memory from the selected object's sheet and the role choices. It writes no
// file, and a failed check returns before the shared list is touched. The new character is not
// part of the snapshots, so undo doesn't remove it.
void LevelEditorManager::ExportZibCharacter() {
    const SelectableObject *o = selectedSelectableObject.get();
    if (o == nullptr) {
        Say("select the object holding the sheet first");
        return;
    }
    if (o->animations.empty()) {
        Say("load a sheet first");
        return;
    }
    ZibCharacter c;
    c.characterName = ThingName;
    c.xmlPath = exportPath;
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        const int row = exportDropdowns[r];
        std::vector<std::shared_ptr<Engine::Sprite>> &list = c.animations[kRoles[r]];
        list.clear();
        // A row outside the sheet leaves the role in the map with an empty list, so each role has
        // an entry even when it has no frames.
        if (row >= 0 && row < static_cast<int>(o->animations.size())) {
            const auto &cells = o->animations[static_cast<std::size_t>(row)];
            // The smaller of the row's cell count and its recorded frame count is used, with
            // negative counts taken as 0. A row of 10 cells with a count of 4 gives 4 frames, and
            // a count of 12 gives 10, which keeps the loop inside the row.
            const auto frames = std::min<std::size_t>(
                cells.size(), static_cast<std::size_t>(
                                  std::max(0, o->nFramesPerAnim[static_cast<std::size_t>(row)])));
            for (std::size_t f = 0; f < frames; ++f) {
                list.push_back(cells[f]);
            }
        }
    }
    c.icons[0] = IMG2Sprite::LoadNewSprite(defPath + "/icon.png", 100.0f);
    c.icons[1] = IMG2Sprite::LoadNewSprite(defPath + "/icon-ded.png", 100.0f);
    // Both icons are required. The character is still a local at this point, so returning drops it
    // and the list stays unchanged.
    if (!c.icons[0] || !c.icons[1]) {
        Say("building needs " + defPath + "/icon.png and " + defPath +
            "/icon-ded.png: no character built");
        return;
    }
    if (const PiviotEditor *p = piviot_.get()) {
        c.piviots = p->piviots;
    }
    GlobalDataRudiv::customCharacters.push_back(std::move(c));
    const int index = static_cast<int>(GlobalDataRudiv::customCharacters.size()) - 1;
    // Remembers the index so that SaveZibCharacter refreshes the offsets of this character but
    // leaves those of characters from elsewhere alone.
    builtHere_.insert(index);
    hasSetAnimations = true;
    // The names are rebuilt before charList moves to the new character, so the index has a
    // matching row in the dropdown when it is next drawn.
    UpdateCharacterList();
    charList = index;
    Say("built " + ThingName + " (character " + std::to_string(index) + ")");
}

// Writes the chosen character to defPath/character.dat and then makes sure an atlas lies beside
// it. The checks come first, so the early refusals leave the disk untouched.
void LevelEditorManager::SaveZibCharacter() {
    auto &list = GlobalDataRudiv::customCharacters;
    // The empty test matters because UpdateCharacterList resets charList to 0 even when there are
    // no characters.
    if (list.empty() || charList < 0 || charList >= static_cast<int>(list.size())) {
        Say("no character to save: build one first (no file written)");
        return;
    }
    if (defPath.empty()) {
        Say("type the sheet folder first (no file written)");
        return;
    }
    ZibCharacter &c = list[static_cast<std::size_t>(charList)];
    // Characters built here share the offset tool's offsets, including those recorded after
    // building.
    if (const PiviotEditor *p = piviot_.get(); p != nullptr && builtHere_.count(charList) != 0) {
        c.piviots = p->piviots;
    }
    ExportableZibCharacter record;
    record.characterName = c.characterName;
    // The atlas is saved beside the record as character.xml (below): the record names it
    // relative to the character's folder, never where this machine keeps the sheet.
    record.xmlPath = "character.xml";
    for (const char *role : kRoles) {
        std::vector<std::string> names;
        if (auto it = c.animations.find(role); it != c.animations.end()) {
            for (const auto &frame : it->second) {
                // A missing frame is written as an empty name and not left out, so later frames
                // keep their index and still line up with the offsets stored per frame.
                names.push_back(frame ? frame->name : std::string());
            }
        }
        record.animations.emplace_back(role, std::move(names));
    }
    for (const auto &[name, offsets] : c.piviots) {
        record.piviots.emplace_back(name, offsets);
    }
    const std::vector<uint8_t> bytes = record.ToNrbf();
    const std::string path = defPath + "/character.dat";
    const Engine::FileStatus written = Engine::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (!written) {
        Say("could not save: " + written.error);
        return;
    }
    // The character folder's atlas is always character.xml: a sheet loaded under another
    // name is copied to that name, so the folder loads as it is.
    const std::string atlas = defPath + "/character.xml";
    // A sheet that is already called character.xml needs no copy. For any other name the text is
    // copied after the record is written, so a failure here is reported as saved with a problem:
    // character.dat exists by then.
    if (!c.xmlPath.empty() && FileNamePart(c.xmlPath) != "character.xml") {
        std::string error;
        if (auto text = Engine::ReadFile(c.xmlPath, &error)) {
            if (Engine::FileStatus copied = Engine::WriteFileAtomic(atlas, *text); !copied) {
                Say("saved " + path + ", but " + copied.error);
                return;
            }
        } else {
            Say("saved " + path + ", but cannot copy the atlas: " + error);
            return;
        }
    }
    Say("saved " + path + " (" + c.characterName + ")");
}

void LevelEditorManager::UpdateCharacterList() {
    charNames.clear();
    for (const ZibCharacter &c : GlobalDataRudiv::customCharacters) {
        charNames.push_back(c.characterName);
    }
    // Keeps the choice valid when the list has become shorter. With two names left, a charList of
    // 2 or more goes back to 0.
    if (charList >= static_cast<int>(charNames.size())) {
        charList = 0;
    }
}

int LevelEditorManager::PreviewCharacter() const {
    return charList;
}

void LevelEditorManager::PlayAnimation(const std::string &animName) {
    if (SelectableObject *o = selectedSelectableObject.get()) {
        o->PlayNew(animName, PreviewCharacter());
    }
}

// Switches offset mode. While it is on, the object selected at that moment is a child of the
// marker, so its local position is the offset that AddPiviot reads.
void LevelEditorManager::TogglePiviotMode() {
    PiviotEditor *p = piviot_.get();
    SelectableObject *o = selectedSelectableObject.get();
    if (p == nullptr) {
        return;
    }
    // A selection is needed to switch on, because that object is attached below. Switching off
    // needs none, so the mode can be left after the object was deleted.
    if (!PiviotEditor::editingPiviot && o == nullptr) {
        Say("select the character's object before recording offsets");
        return;
    }
    PiviotEditor::editingPiviot = !PiviotEditor::editingPiviot;
    if (PiviotEditor::editingPiviot) {
        o->transform().SetParent(&p->transform(), true);
    } else {
        // Detaches each object under the marker and not just the selected one, since the selection
        // can change while the mode is on.
        for (SelectableObject *each : Objects()) {
            if (each->transform().parent() == &p->transform()) {
                each->transform().SetParent(nullptr, true);
            }
        }
    }
    if (p->spriteRenderer != nullptr) {
        p->spriteRenderer->SetEnabled(PiviotEditor::editingPiviot);
    }
    Say(PiviotEditor::editingPiviot ? "offset mode on" : "offset mode off");
}

void LevelEditorManager::ChangeAnimation(int value) {
    PiviotEditor *p = piviot_.get();
    if (p == nullptr) {
        return;
    }
    // Starts the offset list for one animation afresh, with a default entry per frame. Offsets
    // recorded but not yet saved are replaced, and because the list is in the snapshot, undo can
    // bring them back.
    Change("offsets animation", [&] {
        p->selectedFrame = 0;
        if (value >= 0 && value < static_cast<int>(kRoles.size())) {
            p->selectedAnim = kRoles[static_cast<std::size_t>(value)];
        }
        // GetNumberOfFrames is treated as the last frame index, hence the + 1: a result of 3 gives
        // 4 frames. A result of -1 or less gives 0 and an empty list.
        p->maxFrames = std::max(
            0, AnimationSystem::GetNumberOfFrames(p->selectedAnim, PreviewCharacter()) + 1);
        p->reusableList.assign(static_cast<std::size_t>(p->maxFrames), SerializableVector2{});
    });
    ShowFrame();
}

void LevelEditorManager::ShowFrame() {
    const PiviotEditor *p = piviot_.get();
    SelectableObject *o = selectedSelectableObject.get();
    if (p != nullptr && o != nullptr) {
        AnimationSystem::PlayFrame(o->spriteRenderer, p->selectedAnim, PreviewCharacter(),
                                   p->selectedFrame);
    }
}

void LevelEditorManager::ChangeFrame(bool subtract) {
    PiviotEditor *p = piviot_.get();
    if (p == nullptr) {
        return;
    }
    const int before = p->selectedFrame;
    // Stops at both ends without wrapping around. With 4 frames, selectedFrame stays within 0 to
    // 3, and with 0 frames neither branch applies. The frame is redrawn only if the index moved.
    if (subtract && p->selectedFrame > 0) {
        --p->selectedFrame;
    } else if (!subtract && p->selectedFrame < p->maxFrames - 1) {
        ++p->selectedFrame;
    }
    if (p->selectedFrame != before) {
        ShowFrame();
    }
}

void LevelEditorManager::AddPiviot() {
    PiviotEditor *p = piviot_.get();
    const SelectableObject *o = selectedSelectableObject.get();
    // The index is checked against the list itself and not against maxFrames, because undo can
    // restore a list of another length while the chosen frame stays.
    if (p == nullptr || o == nullptr || p->selectedFrame < 0 ||
        p->selectedFrame >= static_cast<int>(p->reusableList.size())) {
        return;
    }
    const Engine::Vec3 local = o->transform().localPosition;
    Change("record offset", [&] {
        p->reusableList[static_cast<std::size_t>(p->selectedFrame)] = {local.x, local.y};
    });
    // Frames count from 0 in the code and from 1 in messages and in the panel, so selectedFrame 0
    // is reported as frame 1.
    Say("offset of " + p->selectedAnim + " frame " + std::to_string(p->selectedFrame + 1) + ": " +
        ToolGui::Format3(local.x) + ", " + ToolGui::Format3(local.y));
}

void LevelEditorManager::SavePiviot() {
    PiviotEditor *p = piviot_.get();
    if (p == nullptr) {
        return;
    }
    // The first save of an animation wins, and a second one is refused with a message. Undoing the
    // save takes the entry out of the map again, after which new offsets can be saved.
    if (p->piviots.count(p->selectedAnim) != 0) {
        Say("offsets of " + p->selectedAnim + " were saved before and are kept");
        return;
    }
    Change("save offsets", [&] { p->piviots[p->selectedAnim] = p->reusableList; });
    Say("offsets of " + p->selectedAnim + " saved");
}

void LevelEditorManager::HandleKeys() {
    using Engine::Input;
    namespace K = Engine::KeyCode;
    // The shared tool keys come first, and a key they handled ends the pass, so one press can't
    // also trigger an action below.
    if (ToolGui::HandleToolKeys(undo, [this](const std::string &line) { Say(line); })) {
        return;
    }
    if (Input::GetKeyDown(K::P)) {
        TogglePiviotMode();
    }
    if (Input::GetKeyDown(K::J)) {
        const PiviotEditor *p = piviot_.get();
        Engine::Log::Info(p != nullptr && p->piviots.count(p->selectedAnim) != 0 ? "True"
                                                                                 : "False");
    }
    SelectableObject *o = selectedSelectableObject.get();
    // Preview keys work only for an object with debugAnim set, and not while Control is held,
    // which keeps Control shortcuts from starting an animation.
    if (o != nullptr && o->debugAnim && !Input::GetKey(K::LeftControl) &&
        !Input::GetKey(K::RightControl)) {
        const std::pair<int, const char *> keys[] = {{K::K, "idle"},
                                                     {K::LeftArrow, "Sing Left"},
                                                     {K::DownArrow, "Sing Down"},
                                                     {K::UpArrow, "Sing Up"},
                                                     {K::RightArrow, "Sing Right"}};
        for (const auto &[key, anim] : keys) {
            if (Input::GetKeyDown(key)) {
                o->PlayNew(anim, PreviewCharacter());
            }
        }
    }
}

// Handles picking, dragging and the view for one frame. A drag spans many frames, so it can't go
// through Change: the snapshot is taken at the press and compared at the release, which makes the
// whole drag one undo step.
void LevelEditorManager::HandleMouse() {
    using Engine::Input;
    Engine::Camera *cam = mainCamera.get();
    if (cam == nullptr) {
        return;
    }
    const auto [world, overGui] = ViewControl::PointerThrough(*cam, picker.isOpen());
    if (Input::GetMouseButtonDown(0) && !overGui) {
        std::vector<Engine::SpriteRenderer *> renderers;
        for (SelectableObject *o : Objects()) {
            renderers.push_back(o->spriteRenderer);
        }
        Engine::SpriteRenderer *hit = ViewControl::TopmostAt(world, renderers);
        // A press that hits nothing keeps the current selection.
        if (auto *o =
                hit != nullptr ? hit->gameObject().GetComponent<SelectableObject>() : nullptr) {
            SelectObject(&o->gameObject(), o);
            // Objects move only while offsets are being recorded.
            if (PiviotEditor::editingPiviot) {
                o->dragging = true;
                dragUid_ = o->uid;
                dragStart_ = Capture();
                const Engine::Vec3 p = o->transform().position();
                // Keeps the grabbed point under the pointer. An object at (2, 1) grabbed at (1.5,
                // 1.5) gives (0.5, -0.5), so with the pointer at (3, 3) it moves to (3.5, 2.5) and
                // doesn't jump to centre on the pointer.
                grabOffset_ = {p.x - world.x, p.y - world.y, 0.0f};
            }
        }
    }
    // The object is looked up by uid each frame, so one deleted during the drag yields null and
    // the drag simply ends. A dragUid_ of 0 means no drag.
    SelectableObject *dragged = dragUid_ != 0 ? FindObject(dragUid_) : nullptr;
    if (dragged != nullptr && dragged->dragging && Input::GetMouseButton(0)) {
        dragged->transform().SetPosition({world.x + grabOffset_.x, world.y + grabOffset_.y, 0.0f});
        fields.x = ToolGui::Format3(dragged->transform().position().x);
        fields.y = ToolGui::Format3(dragged->transform().position().y);
    }
    // Tests for the button being up and not for the moment of release. The dragging flag makes the
    // undo entry happen once, and dragUid_ is reset on each later frame without effect.
    if (!Input::GetMouseButton(0)) {
        if (dragged != nullptr && dragged->dragging) {
            dragged->dragging = false;
            const Snapshot after = Capture();
            if (dragStart_ && !(*dragStart_ == after)) {
                const Snapshot before = *dragStart_;
                undo.Push(
                    "drag " + dragged->objName, [this, before] { Restore(before); },
                    [this, after] { Restore(after); });
            }
        }
        dragUid_ = 0;
    }
    view.Update(cam, overGui);
}

// Runs as a routine because the picker stays open over many frames. The code after co_await
// resumes once it has been answered, and a cancelled picker changes nothing. The field takes the
// chosen folder even with no object selected, while defPath does not.
Engine::Routine LevelEditorManager::BrowseRoutine() {
    FilePicker::Request request = FilePicker::ForFolder("Select Sheet Folder", kTool);
    co_await picker.Ask(std::move(request));
    if (picker.confirmed()) {
        folderField = picker.paths().front();
        LoadCustomSprite(folderField);
    }
}

void LevelEditorManager::Update() {
    // Keys are ignored while the picker is open or a text field has the focus, so typing a P in a
    // name doesn't toggle offset mode.
    if (!picker.isOpen() && !ToolGui::WantsText()) {
        HandleKeys();
    }
    HandleMouse();
    // Drawing outside an ImGui frame isn't allowed, so the panel is skipped then, while keys and
    // mouse have already been handled.
    if (!Engine::ImGuiLayer::inFrame()) {
        return;
    }
    ToolGui::ApplyStyle();
    DrawPanel();
    picker.Draw();
}

void LevelEditorManager::DrawPanel() {
    ToolGui::BeginPanel("Character editor", 0, 0, 420, 0);
    if (!hasSetAnimations) {
        ImGui::TextColored(
            ImVec4(1.0f, 0.75f, 0.3f, 1.0f),
            "No character built yet: load a sheet, pick the five animations, Build.");
    }
    if (ToolGui::Button("Add object", 130)) {
        AddNewObject();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Delete", 130)) {
        DeleteObject();
    }
    // Fetched after the Add and Delete buttons, so the name shown belongs to the selection they
    // may have just changed.
    const SelectableObject *o = selectedSelectableObject.get();
    ImGui::Text("Selected: %s", o != nullptr ? o->objName.c_str() : "(nothing)");
    fields.Draw(*this);
    ImGui::Separator();
    if (ToolGui::Field("Sheet folder", &folderField, 210)) {
        LoadCustomSprite(folderField);
    }
    ImGui::SameLine();
    if (ToolGui::Button("Browse") && !picker.isOpen()) {
        StartRoutine(BrowseRoutine());
    }
    const bool typedName = ToolGui::Field("Sheet name", &sheetField, 210);
    ImGui::SameLine();
    if (ToolGui::Button("Load sheet") || typedName) {
        // The field's text is handed over again before loading, since an earlier entry made with
        // no object selected was not taken into defPath.
        LoadCustomSprite(folderField);
        LoadXmlFile(sheetField);
    }
    ToolGui::Combo("Animations", &animDropdown, animChoices, 250);
    ImGui::Separator();
    if (ToolGui::Button("Character panel", 160)) {
        SetThingVisibility();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Preview panel", 160)) {
        SetAnimDebugMenuVisibility();
    }
    if (animationMenu) {
        for (std::size_t r = 0; r < kRoles.size(); ++r) {
            // The combo edits a copy. If it wrote to exportDropdowns directly, the first snapshot
            // in Change would already hold the new value and no undo step would be recorded. The
            // character name below is copied for the same reason.
            int value = exportDropdowns[r];
            if (ToolGui::Combo(kRoles[r], &value, animChoices, 250)) {
                Change(std::string("role ") + kRoles[r], [&] { exportDropdowns[r] = value; });
            }
        }
        std::string name = ThingName;
        if (ToolGui::Field("Character name", &name, 250)) {
            SetThingName(name);
        }
        if (ToolGui::Button("Build", 130)) {
            ExportZibCharacter();
        }
        ToolGui::Combo("Characters", &charList, charNames, 250);
        if (ToolGui::Button("Refresh list", 130)) {
            UpdateCharacterList();
        }
        ImGui::SameLine();
        if (ToolGui::Button("Save character.dat", 180)) {
            SaveZibCharacter();
        }
    }
    if (debugAnimMenu) {
        ImGui::Separator();
        ImGui::TextUnformatted("Preview (K, arrows) of the chosen character:");
        for (std::size_t r = 0; r < kRoles.size(); ++r) {
            // Starts a new row after every third button: roles 0 to 2 share the first row and role
            // 3 begins the second.
            if (r % 3 != 0) {
                ImGui::SameLine();
            }
            if (ToolGui::Button((std::string("Play ") + kRoles[r]).c_str(), 125)) {
                PlayAnimation(kRoles[r]);
            }
        }
    }
    ImGui::Separator();
    if (PiviotEditor *p = piviot_.get()) {
        if (ToolGui::Button(PiviotEditor::editingPiviot ? "Offsets: on (P)" : "Offsets: off (P)",
                            160)) {
            TogglePiviotMode();
        }
        if (PiviotEditor::editingPiviot) {
            // Built once and kept, because the combo is given a list of strings and kRoles holds
            // plain character pointers. Its order matches kRoles, so the chosen index can go
            // straight to ChangeAnimation.
            static const std::vector<std::string> kRoleNames(kRoles.begin(), kRoles.end());
            if (ToolGui::Combo("Offsets of", &offsetAnimation, kRoleNames, 200)) {
                ChangeAnimation(offsetAnimation);
            }
            ImGui::Text("Frames:%d/%d", p->selectedFrame + 1, p->maxFrames);
            if (ToolGui::Button("Previous frame")) {
                ChangeFrame(true);
            }
            ImGui::SameLine();
            if (ToolGui::Button("Next frame")) {
                ChangeFrame(false);
            }
            if (ToolGui::Button("Record offset")) {
                AddPiviot();
            }
            ImGui::SameLine();
            if (ToolGui::Button("Save offsets")) {
                SavePiviot();
            }
        }
    }
    ImGui::Separator();
    ToolGui::UndoButtons(undo, 100);
    ImGui::TextWrapped("%s", status.c_str());
    ImGui::End();
}

// Assembles the scene the editor relies on: a main camera for picking, an AnimationSystem for
// previews, the marker, and the manager beside an ImGuiLayer, without which its panel would have
// no frame to draw in.
void ToolScenes::BuildCharacterEditor(Engine::Scene &scene) {
    Engine::Camera::AddMain(scene, {0.16f, 0.17f, 0.2f, 1.0f}).orthographicSize = 5.0f;
    scene.CreateObject("Animation System").AddComponent<AnimationSystem>();
    Engine::GameObject &marker = scene.CreateObject("Offset marker");
    marker.transform().localPosition = {2.0f, -2.0f, 0.0f};
    // The high order draws the cross over objects on ordinary layers. The renderer is added before
    // PiviotEditor, whose Awake looks for it on the same object.
    marker.AddComponent<Engine::SpriteRenderer>().sortingOrder = 100000;
    marker.AddComponent<PiviotEditor>();
    Engine::GameObject &editor = scene.CreateObject("Level Editor");
    editor.AddComponent<Engine::ImGuiLayer>();
    editor.AddComponent<LevelEditorManager>();
}

} // namespace Marrowbeat
