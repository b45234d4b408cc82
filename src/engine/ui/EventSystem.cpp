/*
 * Holds the selected widget and turns key presses into selection moves or a submit. Enabled
 * systems sit in a shared list whose last entry is the current one, so disabling it hands the role
 * back to the one enabled before. Each update reads the keys, and an arrow scores the other usable
 * widgets by screen position and selects the lowest score.
 */
#include "engine/ui/EventSystem.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Engine {
namespace {

std::vector<EventSystem *> &Systems() {
    // Never freed: components may outlive static destruction order at exit.
    static auto *systems = new std::vector<EventSystem *>();
    return *systems;
}

} // namespace

EventSystem::EventSystem() = default;
EventSystem::~EventSystem() {
    std::erase(Systems(), this);
}

EventSystem *EventSystem::current() {
    auto &s = Systems();
    return s.empty() ? nullptr : s.back();
}

void EventSystem::OnEnable() {
    // Removed first so that a system is listed once and enabling it moves it to the end.
    std::erase(Systems(), this);
    Systems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(Systems(), this);
}

void EventSystem::SetSelectedGameObject(GameObject *object) {
    selected_ = Handle<GameObject>(object);
}

void EventSystem::Start() {
    if (GameObject *first = firstSelectedGameObject.get())
        SetSelectedGameObject(first);
}

bool EventSystem::MoveSelection(float dx, float dy) {
    GameObject *from = selected_.get();
    const RectTransform *fromRect = from != nullptr ? from->GetComponent<RectTransform>() : nullptr;
    if (fromRect == nullptr)
        return false;
    const Vec2 origin = fromRect->screenRect().center();
    Selectable *best = nullptr;
    float bestScore = INFINITY;
    for (Selectable *s : Selectable::all()) {
        // Skips the starting widget and those that could not be used once selected.
        if (&s->gameObject() == from || !s->interactable || !s->isActiveAndEnabled())
            continue;
        const auto *rt = s->GetComponent<RectTransform>();
        if (rt == nullptr)
            continue;
        const Vec2 d = rt->screenRect().center() - origin;
        const float along = d.x * dx + d.y * dy;
        // Drops widgets level with or behind the start; only those with a positive distance along
        // the direction compete.
        if (along <= 0.0f)
            continue;
        // Prefer widgets straight ahead: sideways distance counts double.
        const float side = std::fabs(d.x * dy - d.y * dx);
        // Moving right, an offset of (100, 30) scores 100 + 2 * 30 = 160, so a widget at (130, 0)
        // with 130 wins although it is farther along.
        const float score = along + 2.0f * side;
        // The strict comparison leaves a tie with the widget listed first.
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    if (best == nullptr)
        return false;
    SetSelectedGameObject(&best->gameObject());
    return true;
}

void EventSystem::Update() {
    if (!sendNavigationEvents)
        return;
    GameObject *sel = selected_.get();
    if (sel == nullptr || !sel->activeInHierarchy())
        return;
    // The chain handles one key per update, so Return is ignored in a frame where an arrow went
    // down. Screen y grows downwards, hence -1 for up.
    if (Input::GetKeyDown(KeyCode::UpArrow))
        MoveSelection(0.0f, -1.0f);
    else if (Input::GetKeyDown(KeyCode::DownArrow))
        MoveSelection(0.0f, 1.0f);
    else if (Input::GetKeyDown(KeyCode::LeftArrow))
        MoveSelection(-1.0f, 0.0f);
    else if (Input::GetKeyDown(KeyCode::RightArrow))
        MoveSelection(1.0f, 0.0f);
    else if (Input::GetKeyDown(KeyCode::Return)) {
        if (auto *s = sel->GetComponent<Selectable>()) {
            // Checked again because the widget may have been switched off after it was selected.
            if (s->interactable)
                s->OnSubmit();
        }
    }
}

} // namespace Engine
