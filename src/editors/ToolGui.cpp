/*
 * Draws the tools' widgets through Dear ImGui and remembers each one's rectangle by label, so that
 * an input script can click it by name. The widget wrappers submit an ImGui item and at once
 * record its rectangle in the single map behind Rects(); the "gui" command looks a label up there
 * and queues mouse events at its centre. ObjectFields and LeaveQuestion are built from these
 * wrappers and turn a frame's input into one result for the caller. ViewControl works on the
 * camera and the scene's renderers instead, with the caller saying whether the GUI has the
 * pointer.
 */
#include "editors/ToolGui.h"

#include "editors/ToolScenes.h"
#include "editors/UndoStack.h"

#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ImGuiLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

namespace Marrowbeat {

namespace {

// One map for the whole process, made on first use. std::less<> lets find and lower_bound take a
// string_view without building a string.
std::map<std::string, Engine::Rect, std::less<>> &Rects() {
    static std::map<std::string, Engine::Rect, std::less<>> rects;
    return rects;
}

// Script arguments arrive split into words, so a label with spaces is put together again: "Set"
// and "position" become "Set position".
std::string JoinWords(const std::vector<std::string> &words) {
    std::string out;
    for (const std::string &w : words) {
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

// The number parse reads from the whole text, spaces around it allowed; nothing when the
// text is blank or anything else is left over.
template <class T, class Parse> std::optional<T> ParseWhole(const std::string &text, Parse parse) {
    const char *begin = text.c_str();
    while (*begin == ' ') {
        ++begin;
    }
    if (*begin == '\0') {
        return std::nullopt;
    }
    char *end = nullptr;
    const T v = parse(begin, &end);
    // Trailing spaces are stepped over so that "12 " ends at the terminator. "12 x" stops at the x
    // and is refused below.
    while (end != nullptr && *end == ' ') {
        ++end;
    }
    // end equal to begin means parse read no number at all, as with "abc".
    if (end == begin || end == nullptr || *end != '\0') {
        return std::nullopt;
    }
    return v;
}

} // namespace

void ToolGui::RegisterScriptCommand() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    Engine::InputScript::AddCommand(
        "gui",
        [](const std::vector<std::string> &args) {
            // The first argument is the word "click"; the label starts at the second.
            const std::string label =
                JoinWords(std::vector<std::string>(args.begin() + 1, args.end()));
            const std::optional<Engine::Rect> rect = ItemRect(label);
            if (!rect) {
                Engine::Log::Error("gui click: no item \"" + label + "\" on screen");
                return;
            }
            // An item at (100, 40) sized 80 by 20 is clicked at (140, 50).
            const Engine::Vec2 at{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
            // The move is queued before the press, so the pointer is on the item when the button
            // goes down.
            Engine::Input::QueueMouseMove(at);
            Engine::Input::QueueMouseButton(0, true, at);
            Engine::Input::QueueMouseButton(0, false, at);
        },
        [](const std::vector<std::string> &args) {
            if (args.size() < 2 || args[0] != "click") {
                throw std::invalid_argument("expected \"gui click LABEL\"");
            }
        });
}

// ImGui reports the rectangle of the last submitted item, so this must be called before another
// item is drawn.
void ToolGui::Track(std::string_view label) {
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    TrackRect(label, Engine::Rect(min.x, min.y, max.x - min.x, max.y - min.y));
}

void ToolGui::TrackFrame(std::string_view label, float frameWidth) {
    // A click meant for the field lands in its frame, not on the label beside it.
    const ImVec2 min = ImGui::GetItemRectMin();
    const ImVec2 max = ImGui::GetItemRectMax();
    // With a frame 100 wide and an item 130 wide including its label, 100 is recorded.
    TrackRect(label,
              Engine::Rect(min.x, min.y, std::min(frameWidth, max.x - min.x), max.y - min.y));
}

void ToolGui::TrackRect(std::string_view label, Engine::Rect rect) {
    auto it = Rects().find(label);
    if (it != Rects().end()) {
        it->second = rect;
    } else {
        Rects().emplace(std::string(label), rect);
    }
}

// An entry stays until it is forgotten, so an item that is no longer drawn still gives its last
// place.
std::optional<Engine::Rect> ToolGui::ItemRect(std::string_view label) {
    auto it = Rects().find(label);
    if (it == Rects().end()) {
        return std::nullopt;
    }
    return it->second;
}

void ToolGui::Forget() {
    Rects().clear();
}

// The map is sorted, so labels sharing a prefix lie side by side from lower_bound on, and the loop
// can stop at the first that differs. An empty prefix removes everything.
void ToolGui::ForgetPrefix(std::string_view prefix) {
    auto &rects = Rects();
    auto it = rects.lower_bound(prefix);
    while (it != rects.end() && std::string_view(it->first).substr(0, prefix.size()) == prefix) {
        it = rects.erase(it);
    }
}

bool ToolGui::Button(const char *label, float width) {
    const bool pressed = ImGui::Button(label, ImVec2(width, 0));
    Track(label);
    return pressed;
}

bool ToolGui::Field(const char *label, std::string *text, float width) {
    if (width > 0) {
        ImGui::SetNextItemWidth(width);
    }
    // Read before the field is submitted, because the width set for the next item is used up by
    // that item.
    const float frameWidth = ImGui::CalcItemWidth();
    const bool enter = ImGui::InputText(
        label, text, ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    TrackFrame(label, frameWidth);
    // This asks about the last item, which is still the text field since TrackFrame submits none.
    return enter || ImGui::IsItemDeactivatedAfterEdit();
}

bool ToolGui::Check(const char *label, bool *value) {
    const bool changed = ImGui::Checkbox(label, value);
    Track(label);
    return changed;
}

bool ToolGui::Combo(const char *label, int *index, const std::vector<std::string> &choices,
                    float width) {
    if (width > 0) {
        ImGui::SetNextItemWidth(width);
    }
    // An index outside the choices, such as -1 for no selection, shows an empty preview and stays
    // unchanged until the user picks something.
    const bool valid = *index >= 0 && *index < static_cast<int>(choices.size());
    const char *preview = valid ? choices[static_cast<std::size_t>(*index)].c_str() : "";
    bool chosen = false;
    const float frameWidth = ImGui::CalcItemWidth();
    const bool open = ImGui::BeginCombo(label, preview);
    TrackFrame(label, frameWidth);
    if (open) {
        for (int i = 0; i < static_cast<int>(choices.size()); ++i) {
            const std::string &choice = choices[static_cast<std::size_t>(i)];
            // The index as ID keeps two choices with the same text apart for ImGui. Their tracked
            // label is still the same, so the later one's rectangle is kept.
            ImGui::PushID(i);
            if (ImGui::Selectable(choice.c_str(), i == *index)) {
                *index = i;
                // Picking the entry that is already selected counts too, so true means chosen, not
                // changed.
                chosen = true;
            }
            ImGui::PopID();
            Track(std::string(label) + "/" + choice);
        }
        ImGui::EndCombo();
    }
    return chosen;
}

std::optional<float> ToolGui::ParseFloat(const std::string &text) {
    const std::optional<float> v = ParseWhole<float>(text, std::strtof);
    // strtof accepts "inf" and "nan" and gives infinity for a number too large for a float, such
    // as "1e99"; all of these are refused here.
    if (!v || !std::isfinite(*v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<int> ToolGui::ParseInt(const std::string &text) {
    const std::optional<long> v = ParseWhole<long>(
        text, [](const char *begin, char **end) { return std::strtol(begin, end, 10); });
    // long may be wider than int, so 3000000000 can parse and must be refused before the cast. The
    // lower limit is written as a subtraction because 2147483648 doesn't fit a 32-bit long.
    if (!v || *v < -2147483647L - 1 || *v > 2147483647L) {
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

std::string ToolGui::Format3(float value) {
    return Engine::ShortDecimal(value, 3);
}

void ToolGui::BeginPanel(const char *title, float x, float y, float width, float height,
                         bool wheelScrolls) {
    const ImVec2 screen = ImGui::GetIO().DisplaySize;
    // Position and size apply to the next window, so both are set before Begin. With x = 900 and
    // width 0 on a screen 1280 wide, the panel is 380 wide.
    ImGui::SetNextWindowPos(ImVec2(x, y));
    ImGui::SetNextWindowSize(
        ImVec2(width > 0 ? width : screen.x - x, height > 0 ? height : screen.y - y));
    ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;
    if (!wheelScrolls) {
        flags |= ImGuiWindowFlags_NoScrollWithMouse;
    }
    ImGui::Begin(title, nullptr, flags);
}

void ToolGui::UndoButtons(UndoStack &undo, float width) {
    if (Button("Undo", width)) {
        undo.Undo();
    }
    ImGui::SameLine();
    if (Button("Redo", width)) {
        undo.Redo();
    }
}

bool ToolGui::HandleToolKeys(UndoStack &undo, const std::function<void(const std::string &)> &say) {
    // Escape returns before the undo keys are looked at, so no step is undone in the frame that
    // leaves the tool.
    if (Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) {
        ToolScenes::BackToToolList();
        return true;
    }
    if (const std::string step = undo.HandleKeys(); !step.empty()) {
        say("undid or redid: " + step);
    }
    return false;
}

void ToolGui::ApplyStyle() {
    ImGuiStyle &style = ImGui::GetStyle();
    style.WindowRounding = 4.0f;
    style.FrameRounding = 3.0f;
    style.ItemSpacing = ImVec2(8, 4);
    style.FramePadding = ImVec2(6, 4);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.08f, 0.07f, 0.11f, 0.94f);
}

void ViewControl::Update(Engine::Camera *camera, bool pointerOverGui) {
    using Engine::Input;
    if (camera == nullptr) {
        return;
    }
    // Taken before the camera moves, so the pan below compares two points seen through the same
    // view.
    const Engine::Vec3 world = camera->ScreenToWorldPoint(Input::mousePosition());
    if (Input::GetMouseButtonDown(2) && !pointerOverGui) {
        oldMousePos = world;
        panning = true;
    }
    // Only the start of a drag checks the GUI; one under way continues over panels until the
    // button is released.
    if (panning && Input::GetMouseButton(2)) {
        Engine::Vec3 p = camera->transform().position();
        // If the grabbed point has x = 10 and the pointer is now at 12, the camera moves by -2,
        // which puts 10 under the pointer again. That is why oldMousePos isn't updated during the
        // drag.
        p.x += oldMousePos.x - world.x;
        p.y += oldMousePos.y - world.y;
        camera->transform().SetPosition(p);
    } else {
        panning = false;
    }
    const float wheel = Input::mouseScrollDelta().y;
    // Scrolling up shrinks the view: size 5 with one step and scrollMult 1 becomes 4, while size 1
    // stops at 0.5. Zooming out has no limit here.
    if (wheel != 0.0f && !pointerOverGui) {
        camera->orthographicSize =
            std::max(kMinOrthographicSize, camera->orthographicSize - wheel * scrollMult);
    }
}

ViewControl::Pointer ViewControl::PointerThrough(const Engine::Camera &camera, bool dialogOpen) {
    return {camera.ScreenToWorldPoint(Engine::Input::mousePosition()),
            ToolGui::WantsMouse() || dialogOpen};
}

// Tests the bounding rectangle with its edges included, not the picture's pixels, so a transparent
// corner counts as a hit. Null renderers and those without a sprite are skipped. Order 3 beats
// order 2, and on equal orders the larger creationOrder wins.
Engine::SpriteRenderer *
ViewControl::TopmostAt(Engine::Vec3 world, const std::vector<Engine::SpriteRenderer *> &renderers) {
    Engine::SpriteRenderer *best = nullptr;
    for (Engine::SpriteRenderer *r : renderers) {
        if (r == nullptr || !r->sprite) {
            continue;
        }
        const Engine::Rect b = r->bounds();
        if (world.x < b.xMin() || world.x > b.xMax() || world.y < b.yMin() || world.y > b.yMax()) {
            continue;
        }
        if (best == nullptr || r->sortingOrder > best->sortingOrder ||
            (r->sortingOrder == best->sortingOrder && r->creationOrder() > best->creationOrder())) {
            best = r;
        }
    }
    return best;
}

// Overwrites all six texts, so anything typed but not yet applied is lost.
void ObjectFields::Fill(const std::string &objName, Engine::Vec3 position, Engine::Vec3 scale,
                        int order) {
    name = objName;
    x = ToolGui::Format3(position.x);
    y = ToolGui::Format3(position.y);
    scaleX = ToolGui::Format3(scale.x);
    scaleY = ToolGui::Format3(scale.y);
    layer = std::to_string(order);
}

void ObjectFields::Clear() {
    name = x = y = scaleX = scaleY = layer = "";
}

ObjectFields::Applied ObjectFields::Draw() {
    Applied applied = Applied::None;
    if (ToolGui::Field("Name", &name, 240)) {
        applied = Applied::Name;
    }
    bool enter = ToolGui::Field("X", &x, 100);
    ImGui::SameLine();
    // The |= matters: with || a true result from X would skip the call, and Y would not be drawn
    // that frame. The buttons below stand to the left of || for the same reason.
    enter |= ToolGui::Field("Y", &y, 100);
    ImGui::SameLine();
    if (ToolGui::Button("Set position") || enter) {
        applied = Applied::Position;
    }
    enter = ToolGui::Field("Scale X", &scaleX, 70);
    ImGui::SameLine();
    enter |= ToolGui::Field("Scale Y", &scaleY, 70);
    ImGui::SameLine();
    if (ToolGui::Button("Set scale") || enter) {
        applied = Applied::Scale;
    }
    enter = ToolGui::Field("Layer", &layer, 100);
    ImGui::SameLine();
    if (ToolGui::Button("Set layer") || enter) {
        applied = Applied::Layer;
    }
    return applied;
}

// Only the name is handed over; the other setters take no argument and are just told which
// property was applied.
void ObjectFields::Draw(ObjectFieldsTarget &target) {
    switch (Draw()) {
    case Applied::Name:
        target.SetName(name);
        break;
    case Applied::Position:
        target.SetPosition();
        break;
    case Applied::Scale:
        target.SetScale();
        break;
    case Applied::Layer:
        target.SetLayer();
        break;
    case Applied::None:
        break;
    }
}

LeaveQuestion::Answer LeaveQuestion::Draw(const char *what) {
    if (!open_) {
        // Cleared while closed, so the next question again ignores the keys in its first frame.
        shown_ = false;
        return Answer::None;
    }
    using Engine::Input;
    namespace K = Engine::KeyCode;
    ToolGui::BeginPanel("Unsaved changes", 380, 260, 520, 160);
    // The "%s" keeps percent signs in the message from being read as format codes.
    ImGui::TextWrapped("%s", what);
    bool save = ToolGui::Button("Save and leave (S)", 170);
    ImGui::SameLine();
    bool discard = ToolGui::Button("Leave without saving (D)", 200);
    ImGui::SameLine();
    bool stay = ToolGui::Button("Stay (Escape)", 110);
    ImGui::End();
    // The Escape press that opened the question is still down-this-frame when it is first drawn,
    // and would answer Stay at once.
    if (shown_) {
        save |= Input::GetKeyDown(K::S);
        discard |= Input::GetKeyDown(K::D);
        stay |= Input::GetKeyDown(K::Escape);
    }
    shown_ = true;
    // If several answers come in one frame, Stay wins over Save and Save over Discard, so unsaved
    // work is dropped only when nothing else was chosen.
    const Answer answer = stay      ? Answer::Stay
                          : save    ? Answer::Save
                          : discard ? Answer::Discard
                                    : Answer::None;
    if (answer != Answer::None) {
        open_ = false;
    }
    return answer;
}

bool ToolGui::WantsMouse() {
    // Inside the frame ImGui has already looked at where the pointer is now.
    if (Engine::ImGuiLayer::inFrame()) {
        return ImGui::GetIO().WantCaptureMouse;
    }
    // Outside the frame the layer is asked instead of ImGui's IO.
    return Engine::ImGuiLayer::wantsMouse();
}

bool ToolGui::WantsText() {
    // GetIO needs a current context, so without one the answer is simply false.
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().WantTextInput;
}

} // namespace Marrowbeat
