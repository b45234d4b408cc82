/*
 * Checks the camera's glide between two points. Transition sets start and target, and each Step
 * takes the current position and returns the next one, so the caller has to feed the result back
 * in. Step also limits the depth, even when no glide is running.
 */
#include "hud/CameraGlide.h"

#include <gtest/gtest.h>

namespace Marrowbeat {
namespace {

// The covered fraction grows by 1.5 per second, so 20 frames of 1/60 s make 0.5.
TEST(CameraGlideTest, FullGlideTakesTwoThirdsOfASecondAtConstantSpeed) {
    CameraGlide glide;
    Engine::Vec3 cam{0.0f, 0.0f, -10.0f};
    glide.Transition(cam, {3.0f, 1.5f, -10.0f});
    // Half way after 1/3 s.
    for (int i = 0; i < 20; ++i) {
        cam = glide.Step(cam, 1.0f / 60.0f);
    }
    EXPECT_NEAR(cam.x, 1.5f, 1e-3f);
    EXPECT_NEAR(cam.y, 0.75f, 1e-3f);
    int frames = 20;
    // The limit of 100 frames ends the loop if the glide never comes to rest.
    while (!glide.atRest() && frames < 100) {
        cam = glide.Step(cam, 1.0f / 60.0f);
        ++frames;
    }
    // 40 frames of 1/60 s, give or take the rounding of the summed fraction.
    EXPECT_GE(frames, 40);
    EXPECT_LE(frames, 41);
    EXPECT_NEAR(cam.x, 3.0f, 1e-4f);
    // At rest nothing moves any more.
    const Engine::Vec3 rest = glide.Step(cam, 1.0f / 60.0f);
    EXPECT_EQ(rest, cam);
}

TEST(CameraGlideTest, SecondTransitionInOneFrameWins) {
    CameraGlide glide;
    Engine::Vec3 cam{0.0f, 0.0f, -10.0f};
    glide.Transition(cam, {-2.0f, 0.0f, -10.0f});
    glide.Transition(cam, {2.0f, 0.0f, -10.0f});
    for (int i = 0; i < 60; ++i) {
        cam = glide.Step(cam, 1.0f / 60.0f);
    }
    EXPECT_NEAR(cam.x, 2.0f, 1e-4f);
}

// After 0.1 s the camera is at 4 * 0.15 = 0.6. The restart must take that as its new start, so a
// step of no time leaves it there.
TEST(CameraGlideTest, RestartMidWayNeverJumps) {
    CameraGlide glide;
    Engine::Vec3 cam{0.0f, 0.0f, -10.0f};
    const Engine::Vec3 target{4.0f, 0.0f, -10.0f};
    glide.Transition(cam, target);
    cam = glide.Step(cam, 0.1f);
    const float before = cam.x;
    glide.Transition(cam, target);
    cam = glide.Step(cam, 0.0f);
    EXPECT_FLOAT_EQ(cam.x, before);
    cam = glide.Step(cam, 0.1f);
    EXPECT_GT(cam.x, before);
    EXPECT_LT(cam.x, target.x);
}

struct DepthCase {
    float z;
    float expected;
};

// A camera nearer than -10 is pushed back to -10, one further away stays where it is, and x and y
// are untouched.
TEST(CameraGlideTest, DepthHeldAtMinusTen) {
    const DepthCase cases[] = {{-5.0f, -10.0f}, {-12.0f, -12.0f}, {0.0f, -10.0f}, {-10.0f, -10.0f}};
    for (const DepthCase &c : cases) {
        CameraGlide glide;
        const Engine::Vec3 p = glide.Step({1.0f, 2.0f, c.z}, 1.0f / 60.0f);
        EXPECT_FLOAT_EQ(p.z, c.expected) << c.z;
        EXPECT_FLOAT_EQ(p.x, 1.0f);
        EXPECT_FLOAT_EQ(p.y, 2.0f);
    }
}

} // namespace
} // namespace Marrowbeat
