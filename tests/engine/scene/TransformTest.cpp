// World positions through parents, re-parenting and finding children.
#include "common/EngineFixture.h"

#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

using TransformTest = MbTest::EngineFixture;

// Compares each axis with a small tolerance, because rotation goes through floating-point
// trigonometry and a quarter turn need not give exact zeros.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TransformTest, WorldPositionComposesScaleRotationAndTranslation) {
    GameObject &parent = CreateObject("p");
    parent.transform().localPosition = {10, 5, 0};
    parent.transform().localScale = {2, 2, 1};
    parent.transform().localEulerZ = 90;
    GameObject &child = CreateObject("c", &parent.transform());
    child.transform().localPosition = {1, 0, 0};
    // Scaled to 2, turned a quarter counter-clockwise: (0, 2), then moved by (10, 5).
    ExpectNear(child.transform().position(), {10, 7, 0});
    // Sets a world position under a scaled and rotated parent, so the store must run the parent's
    // transform backwards. Reading the position again shows that the two directions agree.
    child.transform().SetPosition({0, 0, 0});
    ExpectNear(child.transform().position(), {0, 0, 0});
    // Going to world space and back must return the input point, whatever the parent's scale and
    // rotation are.
    ExpectNear(child.transform().InverseTransformPoint(child.transform().TransformPoint({3, 4, 0})),
               {3, 4, 0});
}

TEST_F(TransformTest, SetParentKeepsLocalOrWorldAsAsked) {
    GameObject &parent = CreateObject("p");
    parent.transform().localPosition = {100, 0, 0};
    GameObject &a = CreateObject("a");
    a.transform().localPosition = {1, 2, 0};
    // Without the second argument the local position stays as it was, so the world position shifts
    // by the parent's: 1 + 100 = 101.
    a.transform().SetParent(&parent.transform());
    ExpectNear(a.transform().position(), {101, 2, 0});
    GameObject &b = CreateObject("b");
    b.transform().localPosition = {1, 2, 0};
    // With true the world position stays, so the local one is recomputed: 1 - 100 = -99.
    b.transform().SetParent(&parent.transform(), true);
    ExpectNear(b.transform().position(), {1, 2, 0});
    ExpectNear(b.transform().localPosition, {-99, 2, 0});
}

TEST_F(TransformTest, ParentingUnderOwnChildIsRefused) {
    GameObject &a = CreateObject("a");
    GameObject &b = CreateObject("b", &a.transform());
    // Accepting this would close a loop, and any walk up the parents would then never end. The
    // call leaves both links as they were.
    a.transform().SetParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().parent(), &a.transform());
}

TEST_F(TransformTest, FindWalksPathsAndSiblingOrderCanChange) {
    GameObject &root = CreateObject("root");
    GameObject &hud = CreateObject("Hud", &root.transform());
    GameObject &bar = CreateObject("Bar", &hud.transform());
    GameObject &icon = CreateObject("Icon", &hud.transform());
    EXPECT_EQ(root.transform().Find("Hud/Bar"), &bar.transform());
    EXPECT_EQ(root.transform().Find("Hud/Nope"), nullptr);
    // Each path part matches direct children only. Bar is a grandchild of root, so it is found
    // through Hud and not by its bare name.
    EXPECT_EQ(root.transform().Find("Bar"), nullptr);
    EXPECT_EQ(icon.transform().GetSiblingIndex(), 1);
    icon.transform().SetAsFirstSibling();
    EXPECT_EQ(hud.transform().GetChild(0), &icon.transform());
    // An index past the last child gives null and not an error; hud has just two children.
    EXPECT_EQ(hud.transform().GetChild(5), nullptr);
}

TEST_F(TransformTest, ReparentingUnderInactiveParentDeactivates) {
    GameObject &off = CreateObject("off");
    off.SetActive(false);
    GameObject &o = CreateObject("o");
    EXPECT_TRUE(o.activeInHierarchy());
    // The object's own flag is not touched. Its state follows the parent, which is why detaching
    // it below makes it active again.
    o.transform().SetParent(&off.transform());
    EXPECT_FALSE(o.activeInHierarchy());
    o.transform().SetParent(nullptr);
    EXPECT_TRUE(o.activeInHierarchy());
}

} // namespace
