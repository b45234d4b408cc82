// Dear ImGui panels in a scene: drawn over the frame, driven by the engine's input.
#include "engine/ui/ImGuiLayer.h"
#include "common/EngineFixture.h"
#include "engine/app/Application.h"
#include "engine/input/Input.h"
#include "engine/platform/Font.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"

#include <gtest/gtest.h>

namespace {

// Puts a component that draws a Dear ImGui window beside the ImGui layer on one object, then
// checks the pixels and a click fed through the input queue. The panel draws from its own Update,
// so it depends on the layer having a frame open by then. The test reads the results from the
// panel's two fields.
class Panel final : public Engine::Component {
public:
    int clicks = 0;
    bool drawn = false;
    void Update() override {
        drawn = Engine::ImGuiLayer::inFrame();
        // ImGui windows may only be built inside a frame. With the layer disabled this return is
        // taken, which leaves drawn false for the last check.
        if (!drawn)
            return;
        ImGui::SetNextWindowPos(ImVec2(100, 100));
        ImGui::SetNextWindowSize(ImVec2(300, 200));
        ImGui::Begin("Stage editor");
        if (ImGui::Button("Export", ImVec2(120, 40)))
            ++clicks;
        ImGui::End();
    }
};

class ImGuiLayerTest : public MbTest::EngineFixture {};

TEST_F(ImGuiLayerTest, PanelsHaveTheGlyphsOfDashesNotesAndCjk) {
    auto &go = Engine::CreateObject("tools");
    go.AddComponent<Engine::ImGuiLayer>();
    go.AddComponent<Panel>();
    Step(2);
    ImFontAtlas &atlas = *ImGui::GetIO().Fonts;
    ASSERT_TRUE(atlas.IsBuilt());
    const ImFont &font = *atlas.Fonts[0];
    ASSERT_FALSE(Engine::Platform::Font::Path().empty()) << "DejaVu Sans is installed";
    for (const ImWchar c : {ImWchar{0x2014}, ImWchar{0x266A}, ImWchar{0x2026}, ImWchar{0xE9}}) {
        EXPECT_NE(font.FindGlyphNoFallback(c), nullptr) << std::hex << c;
    }
    // A glyph no font has is drawn as the replacement character, not as "?".
    EXPECT_EQ(font.FallbackChar, ImWchar{0xFFFD});
    // Bone in Japanese and Chinese, bone in Korean, and a kana: with the CJK font installed
    // (scripts/install-deps.sh installs fonts-wqy-microhei).
    const bool cjk = !Engine::Platform::Font::FindFile("wqy-microhei.ttc").empty();
    for (const ImWchar c : {ImWchar{0x9AA8}, ImWchar{0xBF08}, ImWchar{0x306E}}) {
        EXPECT_EQ(font.FindGlyphNoFallback(c) != nullptr, cjk) << std::hex << c;
    }
}

TEST_F(ImGuiLayerTest, PanelsDrawAndTakeClicks) {
    auto &go = Engine::CreateObject("tools");
    go.AddComponent<Engine::ImGuiLayer>();
    auto &panel = go.AddComponent<Panel>();
    Step(2);
    EXPECT_TRUE(panel.drawn);
    Engine::Application::ForceRenderThisFrame();
    Step(1);
    auto frame = Engine::Screenshot::Capture();
    ASSERT_TRUE(frame);
    int lit = 0;
    for (int y = 100; y < 300; y += 4) {
        for (int x = 100; x < 400; x += 4)
            lit += frame->At(x, y).b > 0.1f ? 1 : 0;
    }
    // The grid takes 50 rows of 75 samples, 3750 in all, so 100 is a low bar that does not depend
    // on exact colours.
    EXPECT_GT(lit, 100) << "the window is drawn over the black frame";
    EXPECT_LT(frame->At(800, 600).b, 0.01f);

    // The button sits below the title bar, at the window's padding.
    const Engine::Vec2 at{100 + 8 + 60, 100 + 19 + 4 + 20};
    Engine::Input::QueueMouseMove(at);
    Step(2);
    Engine::Input::QueueMouseButton(0, true, at);
    Step(2);
    // An ImGui button fires on release, so press and release go into separate frames and together
    // count as one click.
    Engine::Input::QueueMouseButton(0, false, at);
    Step(2);
    EXPECT_EQ(panel.clicks, 1);
    EXPECT_TRUE(Engine::ImGuiLayer::wantsMouse());

    go.GetComponent<Engine::ImGuiLayer>()->SetEnabled(false);
    Step(1);
    EXPECT_FALSE(panel.drawn);
}

} // namespace
