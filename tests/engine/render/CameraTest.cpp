// The orthographic camera's mapping between the world and the 1280x720 screen.
#include "engine/render/Camera.h"
#include "common/EngineFixture.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

namespace {

struct MapCase {
    Engine::Vec3 eye;
    float size;
    Engine::Vec3 world;
    Engine::Vec2 screen;
    float viewLeft = 0.0f;
};

class CameraMapping : public MbTest::EngineFixture {};

TEST_F(CameraMapping, WorldToScreenAndBack) {
    const MapCase cases[] = {
        {{0, 0, -10}, 3.6f, {0, 0, 0}, {640, 360}},
        {{0, 0, -10}, 3.6f, {1, 1, 0}, {740, 260}},       // y up in the world, down on screen
        {{0, 0, -10}, 3.6f, {-6.4f, -3.6f, 0}, {0, 720}}, // lower-left corner
        {{2, 1, -10}, 7.2f, {3, 1, 0}, {690, 360}},       // twice the size: 50 pixels a unit
        {{-4, 3, 0}, 1.8f, {-4, 2, 0}, {640, 560}},       // half the size: 200 pixels a unit
        // A 400-pixel panel on the left: the view is the 880 pixels right of it.
        {{0, 0, -10}, 3.6f, {0, 0, 0}, {840, 360}, 400.0f},
        {{0, 0, -10}, 3.6f, {-4.4f, 3.6f, 0}, {400, 0}, 400.0f},
    };
    auto &go = Engine::CreateObject("camera");
    auto &cam = go.AddComponent<Engine::Camera>();
    for (const auto &c : cases) {
        go.transform().localPosition = c.eye;
        cam.orthographicSize = c.size;
        cam.viewLeft = c.viewLeft;
        const Engine::Vec2 s = cam.WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3);
        const Engine::Vec3 back = cam.ScreenToWorldPoint(c.screen);
        EXPECT_NEAR(back.x, c.world.x, 1e-4);
        EXPECT_NEAR(back.y, c.world.y, 1e-4);
        // What is visible is what lies right of the panel.
        const Engine::Rect view = cam.viewRect();
        EXPECT_NEAR(view.width * cam.pixelsPerUnit(), 1280.0f - c.viewLeft, 1e-2);
        EXPECT_NEAR(cam.WorldToScreenPoint({view.x, view.y, 0}).x, c.viewLeft, 1e-2);
    }
}

TEST_F(CameraMapping, MainPrefersTheTaggedCamera) {
    auto &a = Engine::CreateObject("a");
    auto &first = a.AddComponent<Engine::Camera>();
    EXPECT_EQ(Engine::Camera::main(), &first);
    auto &b = Engine::CreateObject("b");
    b.tag = "MainCamera";
    auto &tagged = b.AddComponent<Engine::Camera>();
    EXPECT_EQ(Engine::Camera::main(), &tagged);
    b.SetActive(false);
    EXPECT_EQ(Engine::Camera::main(), &first);
}

TEST_F(CameraMapping, AScenesMainCameraIsTaggedAndInFront) {
    auto &other = Engine::CreateObject("other").AddComponent<Engine::Camera>();
    Engine::Scene &scene = Engine::SceneManager::GetActiveScene();
    Engine::Camera &cam = Engine::Camera::AddMain(scene, {0.1f, 0.2f, 0.3f, 1.0f});
    EXPECT_NE(&cam, &other);
    EXPECT_EQ(Engine::Camera::main(), &cam);
    EXPECT_EQ(cam.gameObject().name, "Main Camera");
    EXPECT_EQ(&cam.gameObject().scene(), &scene);
    EXPECT_FLOAT_EQ(cam.transform().localPosition.z, -10.0f);
    EXPECT_FLOAT_EQ(cam.backgroundColor.g, 0.2f);
    EXPECT_EQ(cam.WorldToScreenPoint({0, 0, 0}).x, 640.0f);
}

} // namespace
