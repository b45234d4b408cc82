// Undo and redo for the tools: each change is a pair of closures (undo, redo) with a name.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace Marrowbeat {

// A change is recorded after it was made: Push stores how to take it back and how to make
// it again. A new change drops everything that was undone. The oldest steps fall off past
// the limit. Ctrl+Z undoes, Ctrl+Y (or Ctrl+Shift+Z) redoes, through HandleKeys.
class UndoStack final {
public:
    explicit UndoStack(std::size_t limit = 256) : limit_(limit) {}

    void Push(std::string name, std::function<void()> undo, std::function<void()> redo);
    // Takes back the last change; false (nothing done) when there is none.
    bool Undo();
    bool Redo();
    void Clear();

    bool canUndo() const { return next_ > 0; }
    bool canRedo() const { return next_ < steps_.size(); }
    // Names of the step Undo and Redo would run ("" when none).
    std::string undoName() const;
    std::string redoName() const;
    std::size_t size() const { return steps_.size(); }

    // Reads Ctrl+Z / Ctrl+Y from the engine's keys; call once a frame. Returns the name of
    // the step undone or redone, or "" when nothing happened.
    std::string HandleKeys();

private:
    struct Step {
        std::string name;
        std::function<void()> undo;
        std::function<void()> redo;
    };
    std::deque<Step> steps_;
    std::size_t next_ = 0; // steps_[0 .. next_) are done, the rest undone
    std::size_t limit_;
    bool running_ = false; // a step is being undone or redone: pushes are ignored
};

} // namespace Marrowbeat
