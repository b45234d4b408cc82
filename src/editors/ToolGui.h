// The tools' Dear ImGui widgets: fields that select their text on focus and apply on Return,
// and a record of where each labelled item was drawn, which input scripts click by label.
#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class Camera;
class SpriteRenderer;
} // namespace Engine

namespace Marrowbeat {

class UndoStack;

// What the property fields apply to: the editor's selected object.
class ObjectFieldsTarget {
public:
    virtual void SetName(const std::string &name) = 0;
    virtual void SetPosition() = 0;
    virtual void SetScale() = 0;
    virtual void SetLayer() = 0;

protected:
    ~ObjectFieldsTarget() = default;
};

// The property fields both editors show for the selected object: name, position, scale and
// drawing order, as texts the user edits; Draw says which one was applied.
struct ObjectFields {
    std::string name;
    std::string x;
    std::string y;
    std::string scaleX;
    std::string scaleY;
    std::string layer;

    enum class Applied { None, Name, Position, Scale, Layer };

    // Position rounded to three decimals.
    void Fill(const std::string &objName, Engine::Vec3 position, Engine::Vec3 scale, int order);
    void Clear();
    Applied Draw();
    // Draws the fields and applies the one applied to the target.
    void Draw(ObjectFieldsTarget &target);
};

// The editors' camera handling: the middle button drags the view (the grabbed world point
// stays under the cursor), the wheel zooms by scrollMult per step.
struct ViewControl {
    Engine::Vec3 oldMousePos;
    bool panning = false;
    float scrollMult = 1.0f;
    // Zooming in stops at a small view rather than turning the picture upside down.
    static constexpr float kMinOrthographicSize = 0.5f;

    void Update(Engine::Camera *camera, bool pointerOverGui);

    // The world point under the mouse through the camera, and whether Dear ImGui or an open
    // dialog has the pointer (the scene's own mouse handling then stays out).
    struct Pointer {
        Engine::Vec3 world;
        bool overGui = false;
    };
    static Pointer PointerThrough(const Engine::Camera &camera, bool dialogOpen);

    // The renderer drawn in front (highest sorting order, then the latest made) whose sprite
    // covers the world point; null when none does.
    static Engine::SpriteRenderer *
    TopmostAt(Engine::Vec3 world, const std::vector<Engine::SpriteRenderer *> &renderers);
};

// The question a tool asks before Escape drops unsaved work: save and leave (S), leave
// without saving (D) or stay (Escape). Ask() opens it; Draw() inside the ImGui frame gives
// the answer once one is chosen (its keys count from the frame after the one that asked).
class LeaveQuestion final {
public:
    enum class Answer { None, Save, Discard, Stay };

    void Ask() { open_ = true; }
    bool isOpen() const { return open_; }
    Answer Draw(const char *what);

private:
    bool open_ = false;
    bool shown_ = false;
};

class ToolGui final {
public:
    ToolGui() = delete;

    // Once per process: the "gui click LABEL" input-script command, which moves the mouse to
    // the centre of the item drawn last under that label and clicks the left button there.
    static void RegisterScriptCommand();

    // Remembers the rectangle of the item just drawn under this label.
    static void Track(std::string_view label);
    // The same for a field or dropdown: only its frame, without the label beside it.
    static void TrackFrame(std::string_view label, float frameWidth);
    // Remembers a rectangle drawn without an item of its own (a cell of a grid).
    static void TrackRect(std::string_view label, Engine::Rect rect);
    // Where the item was drawn last (screen pixels: x, y of the top-left corner, width,
    // height), if it was.
    static std::optional<Engine::Rect> ItemRect(std::string_view label);
    // Forgets every rectangle (a tool scene starts), or those whose label starts with prefix
    // (cells of a grid that moved).
    static void Forget();
    static void ForgetPrefix(std::string_view prefix);

    static bool Button(const char *label, float width = 0.0f);
    // A one-line text field; true when Return was pressed in it or it lost focus after an
    // edit (the moment to apply its text).
    static bool Field(const char *label, std::string *text, float width = 0.0f);
    static bool Check(const char *label, bool *value);
    // A dropdown; each choice is tracked as "LABEL/CHOICE". True when a choice was made.
    static bool Combo(const char *label, int *index, const std::vector<std::string> &choices,
                      float width = 0.0f);

    // A text field parsed as a number; nothing for text that is not one (or not finite).
    static std::optional<float> ParseFloat(const std::string &text);
    static std::optional<int> ParseInt(const std::string &text);
    // The value with at most three decimals, without trailing zeros ("1.5", "-2", "0.333").
    static std::string Format3(float value);

    // Begins a window at (x, y) that cannot be moved, resized or folded; a width or height of
    // 0 reaches the right or bottom edge of the screen. With wheelScrolls false the mouse
    // wheel is left to the tool. ImGui::End closes it.
    static void BeginPanel(const char *title, float x, float y, float width, float height,
                           bool wheelScrolls = true);
    // "Undo" and "Redo" side by side.
    static void UndoButtons(UndoStack &undo, float width);
    // The keys every tool takes while no dialog or text field has them. Escape goes back to
    // the tool list: true, and the tool does nothing more this frame. Ctrl+Z / Ctrl+Y undo and
    // redo, and say is told "undid or redid: STEP".
    static bool HandleToolKeys(UndoStack &undo,
                               const std::function<void(const std::string &)> &say);

    // The shared look of the tools (called before drawing each frame; cheap).
    static void ApplyStyle();
    // Whether Dear ImGui has the pointer or a text field the keyboard: the scene's own
    // mouse and key handling should then stay out.
    static bool WantsMouse();
    static bool WantsText();
};

} // namespace Marrowbeat
