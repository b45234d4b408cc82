/*
 * Checks an undo stack whose entries pair an undo callback with a redo callback; the caller makes
 * the change itself before pushing it.
 */
#include "editors/UndoStack.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

TEST(UndoStackTest, UndoRedoAndANewChangeDropsWhatWasUndone) {
    int value = 0;
    UndoStack stack;
    auto set = [&](int from, int to) {
        value = to;
        stack.Push(
            "set " + std::to_string(to), [&value, from] { value = from; },
            [&value, to] { value = to; });
    };
    set(0, 1);
    set(1, 2);
    EXPECT_EQ(stack.undoName(), "set 2");
    EXPECT_TRUE(stack.Undo());
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(stack.Redo());
    EXPECT_EQ(value, 2);
    EXPECT_FALSE(stack.Redo());
    EXPECT_TRUE(stack.Undo());
    set(1, 5);
    // Pushing "set 5" discarded the undone "set 2", so the value now goes back from 5 to 1 to 0
    // and a third undo finds nothing.
    EXPECT_FALSE(stack.canRedo());
    EXPECT_TRUE(stack.Undo());
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(stack.Undo());
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(stack.Undo());
}

TEST(UndoStackTest, TheOldestStepsFallOffPastTheLimit) {
    UndoStack stack(2);
    int undone = 0;
    for (int i = 0; i < 5; ++i) {
        stack.Push(
            "step", [&undone] { ++undone; }, [] {});
    }
    // Five pushes against a limit of 2 leave the last two, so the loop below undoes twice.
    EXPECT_EQ(stack.size(), 2u);
    while (stack.Undo()) {
    }
    EXPECT_EQ(undone, 2);
}

TEST(UndoStackTest, PushesWhileUndoingAreIgnored) {
    UndoStack stack;
    stack.Push("outer", [&stack] { stack.Push("inner", {}, {}); }, {});
    EXPECT_TRUE(stack.Undo());
    // The push made from inside the undo callback added no entry and did not drop the redo of
    // "outer".
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_TRUE(stack.canRedo());
}

} // namespace
} // namespace Marrowbeat
