// The dialogue editor: the lines of one dialogue, edited one at a time, tested in a dialogue
// box in test mode, imported from and exported to "dialogue.json".
#pragma once

#include "editors/FilePicker.h"
#include "editors/UndoStack.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "formats/DialogueThing.h"

#include <string>

namespace Marrowbeat {

class DialogueEditor final : public Engine::Component {
public:
    DialogueThing dialogue;
    std::string characterName; // the selected line's speaker, as typed
    std::string phrase;        // its text
    bool isLeft = false;       // the selected line's isRight (on: the speaker is on the right)
    bool altAnim = false;
    int selectedLine = 0;
    std::string selectedLineText;

    FilePicker picker;
    UndoStack undo;
    std::string status;

    void Awake() override;
    void Update() override;

    void CreateNewDialogue();
    void CreateNewLine();
    void ChangeSelectedLine(bool subtract);
    void SaveLine();
    void UpdateThing();
    void TestDialogue();
    void LoadDialogue();
    void ExportDialogue();

private:
    // Records a change of the dialogue (and the line selected) for undo.
    template <class F> void Change(const std::string &what, F &&change);
    void AppendLine();
    Engine::Routine LoadRoutine();
    Engine::Routine ExportRoutine();
    void DrawPanel();
    void Say(const std::string &line);
};

} // namespace Marrowbeat
