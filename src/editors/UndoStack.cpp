/*
 * Keeps named changes in one list that next_ splits into done and undone steps. Undo and Redo move
 * that boundary by one and run the step's closure, while Push cuts off the undone part before
 * adding. HandleKeys turns the shortcuts into these calls.
 */
#include "editors/UndoStack.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"

namespace Marrowbeat {

void UndoStack::Push(std::string name, std::function<void()> undo, std::function<void()> redo) {
    // A closure may run editing code that itself calls Push; recording that would erase steps
    // while one is running.
    if (running_) {
        return;
    }
    // With five steps and two undone, next_ is 3: steps 3 and 4 go, and the new one becomes step
    // 3.
    steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(next_), steps_.end());
    steps_.push_back({std::move(name), std::move(undo), std::move(redo)});
    // A limit of 0 means no limit.
    while (limit_ > 0 && steps_.size() > limit_) {
        steps_.pop_front();
    }
    next_ = steps_.size();
}

bool UndoStack::Undo() {
    if (!canUndo()) {
        return false;
    }
    --next_;
    running_ = true;
    if (steps_[next_].undo) {
        steps_[next_].undo();
    }
    running_ = false;
    Engine::Log::Info("undo: " + steps_[next_].name);
    return true;
}

bool UndoStack::Redo() {
    if (!canRedo()) {
        return false;
    }
    running_ = true;
    if (steps_[next_].redo) {
        steps_[next_].redo();
    }
    running_ = false;
    Engine::Log::Info("redo: " + steps_[next_].name);
    ++next_;
    return true;
}

void UndoStack::Clear() {
    steps_.clear();
    next_ = 0;
}

std::string UndoStack::undoName() const {
    return canUndo() ? steps_[next_ - 1].name : std::string();
}

std::string UndoStack::redoName() const {
    return canRedo() ? steps_[next_].name : std::string();
}

std::string UndoStack::HandleKeys() {
    using Engine::Input;
    namespace K = Engine::KeyCode;
    const bool ctrl =
        Input::GetKeyThisFrame(K::LeftControl) || Input::GetKeyThisFrame(K::RightControl);
    if (!ctrl) {
        return {};
    }
    const bool shift =
        Input::GetKeyThisFrame(K::LeftShift) || Input::GetKeyThisFrame(K::RightShift);
    if (Input::GetKeyDown(K::Z) && !shift) {
        // Read first, because Undo moves next_ and undoName would then report another step.
        const std::string name = undoName();
        return Undo() ? name : std::string();
    }
    if (Input::GetKeyDown(K::Y) || (Input::GetKeyDown(K::Z) && shift)) {
        const std::string name = redoName();
        return Redo() ? name : std::string();
    }
    return {};
}

} // namespace Marrowbeat
