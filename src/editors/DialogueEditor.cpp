/*
 * Edits a list of dialogue lines through a panel redrawn each frame. The stored dialogue and the
 * edit fields are separate: UpdateThing copies the selected line into the fields, and SaveLine
 * copies the fields back. Edits to the stored dialogue run inside Change, which makes them
 * undoable. Testing and exporting use the stored lines, so field edits count only once saved.
 * Import and export are routines that wait for the shared file picker.
 */
#include "editors/DialogueEditor.h"

#include "dialogue/DialogueBox.h"
#include "dialogue/DialogueBoxBuilder.h"
#include "editors/ToolGui.h"
#include "editors/ToolScenes.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiLayer.h"
#include "engine/ui/RectTransform.h"
#include "formats/FormatError.h"

#include <algorithm>
#include <utility>

namespace Marrowbeat {

namespace {
constexpr const char *kTool = "dialogueEditor";
} // namespace

void DialogueEditor::Awake() {
    ToolGui::Forget();
    CreateNewDialogue();
    // Creating the first dialogue records an undo step. Clearing it keeps undo from going back to
    // the state before that.
    undo.Clear();
}

void DialogueEditor::Say(const std::string &line) {
    status = line;
    Engine::Log::Info("dialogue editor: " + line);
}

// Takes a full copy of the dialogue and the selection before and after the edit, so undo and redo
// simply put one of them back. Equal copies record nothing: saving a line whose fields were not
// altered adds no step. Restoring also refreshes the fields, which drops unsaved edits.
template <class F> void DialogueEditor::Change(const std::string &what, F &&change) {
    const std::pair<DialogueThing, int> before{dialogue, selectedLine};
    change();
    const std::pair<DialogueThing, int> after{dialogue, selectedLine};
    if (before == after) {
        return;
    }
    auto restore = [this](const std::pair<DialogueThing, int> &state) {
        dialogue = state.first;
        selectedLine = state.second;
        UpdateThing();
    };
    undo.Push(
        what, [restore, before] { restore(before); }, [restore, after] { restore(after); });
}

void DialogueEditor::CreateNewDialogue() {
    // Clearing and adding the first line form one undo step, so undo never stops at the empty
    // dialogue in between.
    Change("new dialogue", [&] {
        dialogue = DialogueThing{};
        AppendLine();
    });
}

void DialogueEditor::CreateNewLine() {
    Change("new line", [&] { AppendLine(); });
}

// Records no undo step itself; callers wrap it in Change. The line goes to the end whatever is
// selected: with three lines, the new one gets index 3 and becomes the selection.
void DialogueEditor::AppendLine() {
    dialogue.dialogues.emplace_back();
    selectedLine = static_cast<int>(dialogue.dialogues.size()) - 1;
    Dialogue &line = dialogue.dialogues.back();
    line.character = "bf";
    line.sentece = "beep bop";
    line.isRight = false;
    line.altAnim = false;
    UpdateThing();
}

void DialogueEditor::ChangeSelectedLine(bool subtract) {
    const int count = static_cast<int>(dialogue.dialogues.size());
    // The selection stops at both ends without wrapping. With three lines, Forward at index 2
    // stays there.
    if (subtract && selectedLine > 0) {
        --selectedLine;
    } else if (!subtract && selectedLine < count - 1) {
        ++selectedLine;
    }
    // The fields show the stored line again: edits not saved are dropped.
    UpdateThing();
}

void DialogueEditor::UpdateThing() {
    const int count = static_cast<int>(dialogue.dialogues.size());
    if (count == 0) {
        // An imported dialogue without lines: nothing to show until a line is added.
        selectedLine = 0;
        characterName.clear();
        phrase.clear();
        isLeft = altAnim = false;
        selectedLineText = "Line 0/0";
        return;
    }
    selectedLine = std::clamp(selectedLine, 0, count - 1);
    const Dialogue &line = dialogue.dialogues[static_cast<std::size_t>(selectedLine)];
    characterName = line.character;
    phrase = line.sentece;
    // isLeft carries the line's isRight unchanged, so true means the right side, as the check box
    // label says. SaveLine copies it back the same way.
    isLeft = line.isRight;
    altAnim = line.altAnim;
    selectedLineText = "Line " + std::to_string(selectedLine + 1) + "/" + std::to_string(count);
}

void DialogueEditor::SaveLine() {
    // Covers a dialogue without lines, where selectedLine is 0 but there is nothing to write to.
    if (selectedLine < 0 || selectedLine >= static_cast<int>(dialogue.dialogues.size())) {
        return;
    }
    Change("save line " + std::to_string(selectedLine + 1), [&] {
        Dialogue &line = dialogue.dialogues[static_cast<std::size_t>(selectedLine)];
        line.sentece = phrase;
        line.character = characterName;
        line.isRight = isLeft;
        line.altAnim = altAnim;
    });
    Say("line " + std::to_string(selectedLine + 1) + " saved");
}

void DialogueEditor::TestDialogue() {
    if (DialogueBox *box = DialogueBox::Instance) {
        Say("testing " + std::to_string(dialogue.dialogues.size()) + " lines");
        // The box works on its own copy, so later edits do not alter a running test. Testing again
        // replaces the lines still waiting.
        box->StartDialogue(dialogue.dialogues);
    }
}

void DialogueEditor::LoadDialogue() {
    // Import and export share one picker, so neither starts while it is open.
    if (!picker.isOpen()) {
        StartRoutine(LoadRoutine());
    }
}

Engine::Routine DialogueEditor::LoadRoutine() {
    FilePicker::Request request =
        FilePicker::ForFile("Select Dialogue File", kTool, PickerFilter{"DialogueFile", {".json"}});
    co_await picker.Ask(std::move(request));
    if (!picker.confirmed()) {
        co_return;
    }
    const std::string path = picker.paths().front();
    try {
        // Loading into a local first means a failed read throws before Change touches the dialogue
        // or the undo list.
        DialogueThing loaded = DialogueThing::Load(path);
        Change("import", [&] {
            dialogue = std::move(loaded);
            selectedLine = 0;
            UpdateThing();
        });
        Say("imported " + std::to_string(dialogue.dialogues.size()) + " lines from " + path);
    } catch (const FormatError &e) {
        // The dialogue being edited stays as it was.
        Say(std::string("cannot import: ") + e.what());
    }
}

void DialogueEditor::ExportDialogue() {
    if (!picker.isOpen()) {
        StartRoutine(ExportRoutine());
    }
}

Engine::Routine DialogueEditor::ExportRoutine() {
    FilePicker::Request request = FilePicker::ForFolder("Select Dialogue File", kTool);
    co_await picker.Ask(std::move(request));
    if (!picker.confirmed()) {
        co_return;
    }
    // The fixed name is the one SongIntro looks for in a song's folder. The dialogue is written as
    // it stands when the folder is confirmed, not when Export was pressed.
    const std::string path = picker.paths().front() + "/dialogue.json";
    try {
        dialogue.Save(path);
        Say("exported " + std::to_string(dialogue.dialogues.size()) + " lines to " + path);
    } catch (const FormatError &e) {
        Say(std::string("cannot export: ") + e.what());
    }
}

void DialogueEditor::Update() {
    // Tool keys are left alone while the picker is open or a text field wants the keyboard, so
    // typing does not trigger them.
    if (!picker.isOpen() && !ToolGui::WantsText() &&
        ToolGui::HandleToolKeys(undo, [this](const std::string &line) { Say(line); })) {
        return;
    }
    if (!Engine::ImGuiLayer::inFrame()) {
        return;
    }
    ToolGui::ApplyStyle();
    DrawPanel();
    picker.Draw();
}

// Buttons act at once while the panel is drawn. Back changes the line label before it is drawn,
// Forward after, so the label follows Forward one frame later; the fields below already show the
// new line.
void DialogueEditor::DrawPanel() {
    ToolGui::BeginPanel("Dialogue editor", 0, 0, 560, 300);
    if (ToolGui::Button("New dialogue", 130)) {
        CreateNewDialogue();
    }
    ImGui::SameLine();
    if (ToolGui::Button("New line", 100)) {
        CreateNewLine();
    }
    ImGui::SameLine(0, 30);
    if (ToolGui::Button("Back", 70)) {
        ChangeSelectedLine(true);
    }
    ImGui::SameLine();
    ImGui::TextUnformatted(selectedLineText.c_str());
    ImGui::SameLine();
    if (ToolGui::Button("Forward", 80)) {
        ChangeSelectedLine(false);
    }
    ImGui::Separator();
    ToolGui::Field("Speaker", &characterName, 200);
    ToolGui::Field("Text", &phrase, 460);
    ToolGui::Check("Speaker on the right", &isLeft);
    ImGui::SameLine();
    ToolGui::Check("Alternate animation", &altAnim);
    if (ToolGui::Button("Save line", 130)) {
        SaveLine();
    }
    ImGui::SameLine();
    ImGui::TextDisabled("(moving to another line drops edits not saved)");
    ImGui::Separator();
    if (ToolGui::Button("Test", 100)) {
        TestDialogue();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Import", 100)) {
        LoadDialogue();
    }
    ImGui::SameLine();
    if (ToolGui::Button("Export", 100)) {
        ExportDialogue();
    }
    ImGui::SameLine(0, 30);
    ToolGui::UndoButtons(undo, 70);
    // The "%s" keeps percent signs in a path or error text from being read as format codes.
    ImGui::TextWrapped("%s", status.c_str());
    ImGui::TextDisabled("Test plays the saved lines; Return or Z advances. Escape leaves.");
    ImGui::End();
}

void ToolScenes::BuildDialogueEditor(Engine::Scene &scene) {
    Engine::Camera::AddMain(scene, {0.2f, 0.16f, 0.24f, 1.0f});
    Engine::GameObject &canvasGo = AddCanvas(scene);
    // In test mode PlaySong returns early, so the box stays active and can be tested repeatedly.
    // TestDialogue finds it through DialogueBox::Instance, which is set when the box prepares
    // itself, not here.
    DialogueBoxBuilder::Build(canvasGo.transform(), true);
    Engine::GameObject &editor = scene.CreateObject("Dialogue Editor");
    editor.AddComponent<Engine::ImGuiLayer>();
    editor.AddComponent<DialogueEditor>();
}

} // namespace Marrowbeat
