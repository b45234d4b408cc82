#include "engine/ui/ImGuiLayer.h"

#include "engine/frame/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/platform/ImGuiBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Gui.h"

#include <algorithm>

namespace Engine {
namespace {

struct State {
    ImGuiLayer *active = nullptr;
    bool context = false;
    bool inFrame = false;
    bool wantsMouse = false;
    bool wantsKeyboard = false;
};

State &S() {
    static State state;
    return state;
}

void EnsureContext() {
    State &s = S();
    if (s.context)
        return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr; // tool layouts are not written next to the game
    io.BackendPlatformName = "marrowbeat-input";
    // ImGui 1.86 reads keys through a map into KeysDown; our key codes index it directly.
    io.KeyMap[ImGuiKey_Tab] = KeyCode::Tab;
    io.KeyMap[ImGuiKey_LeftArrow] = KeyCode::LeftArrow;
    io.KeyMap[ImGuiKey_RightArrow] = KeyCode::RightArrow;
    io.KeyMap[ImGuiKey_UpArrow] = KeyCode::UpArrow;
    io.KeyMap[ImGuiKey_DownArrow] = KeyCode::DownArrow;
    io.KeyMap[ImGuiKey_PageUp] = KeyCode::PageUp;
    io.KeyMap[ImGuiKey_PageDown] = KeyCode::PageDown;
    io.KeyMap[ImGuiKey_Home] = KeyCode::Home;
    io.KeyMap[ImGuiKey_End] = KeyCode::End;
    io.KeyMap[ImGuiKey_Insert] = KeyCode::Insert;
    io.KeyMap[ImGuiKey_Delete] = KeyCode::Delete;
    io.KeyMap[ImGuiKey_Backspace] = KeyCode::Backspace;
    io.KeyMap[ImGuiKey_Space] = KeyCode::Space;
    io.KeyMap[ImGuiKey_Enter] = KeyCode::Return;
    io.KeyMap[ImGuiKey_Escape] = KeyCode::Escape;
    io.KeyMap[ImGuiKey_KeyPadEnter] = KeyCode::KeypadEnter;
    io.KeyMap[ImGuiKey_A] = KeyCode::A;
    io.KeyMap[ImGuiKey_C] = KeyCode::C;
    io.KeyMap[ImGuiKey_V] = KeyCode::V;
    io.KeyMap[ImGuiKey_X] = KeyCode::X;
    io.KeyMap[ImGuiKey_Y] = KeyCode::Y;
    io.KeyMap[ImGuiKey_Z] = KeyCode::Z;
    ImGui::StyleColorsDark();
    s.context = true;
}

void FeedInput() {
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    io.DeltaTime = std::max(Time::unscaledDeltaTime, 1.0f / 1000.0f);
    const Vec2 mouse = Input::mousePosition();
    io.MousePos = ImVec2(mouse.x, mouse.y);
    for (int b = 0; b < 3; ++b)
        io.MouseDown[b] = Input::GetMouseButton(b) || Input::GetMouseButtonDown(b);
    const Vec2 wheel = Input::mouseScrollDelta();
    io.MouseWheel += wheel.y;
    io.MouseWheelH += wheel.x;
    const int keys = std::min(static_cast<int>(IM_ARRAYSIZE(io.KeysDown)), KeyCode::Count);
    for (int k = 0; k < keys; ++k)
        io.KeysDown[k] = Input::GetKeyThisFrame(k);
    io.KeyCtrl = Input::GetKeyThisFrame(KeyCode::LeftControl) ||
                 Input::GetKeyThisFrame(KeyCode::RightControl);
    io.KeyShift =
        Input::GetKeyThisFrame(KeyCode::LeftShift) || Input::GetKeyThisFrame(KeyCode::RightShift);
    io.KeyAlt =
        Input::GetKeyThisFrame(KeyCode::LeftAlt) || Input::GetKeyThisFrame(KeyCode::RightAlt);
    if (!Input::inputString().empty())
        io.AddInputCharactersUTF8(Input::inputString().c_str());
}

} // namespace

ImGuiLayer::ImGuiLayer() = default;

ImGuiLayer::~ImGuiLayer() {
    if (S().active == this)
        S().active = nullptr;
}

void ImGuiLayer::OnEnable() {
    if (S().active != nullptr && S().active != this) {
        Log::Warning("A second ImGui layer was enabled on " + gameObject().name +
                     "; it replaces the one on " + S().active->gameObject().name);
    }
    S().active = this;
}

void ImGuiLayer::OnDisable() {
    if (S().active == this)
        S().active = nullptr;
}

ImGuiLayer *ImGuiLayer::active() {
    return S().active;
}
bool ImGuiLayer::wantsMouse() {
    return S().active != nullptr && S().wantsMouse;
}
bool ImGuiLayer::wantsKeyboard() {
    return S().active != nullptr && S().wantsKeyboard;
}
bool ImGuiLayer::inFrame() {
    return S().inFrame;
}

void ImGuiLayer::BeginFrame() {
    State &s = S();
    if (s.active == nullptr || s.inFrame)
        return;
    EnsureContext();
    if (!Platform::ImGuiBackend::Init(Screen::kLogicalWidth, Screen::kLogicalHeight))
        return;
    Platform::ImGuiBackend::NewFrame();
    FeedInput();
    ImGui::NewFrame();
    s.inFrame = true;
}

void ImGuiLayer::EndFrameAndDraw() {
    FinishFrame(true);
}

void ImGuiLayer::FinishFrame(bool draw) {
    State &s = S();
    if (!s.inFrame)
        return;
    if (s.active != nullptr && s.active->onGui)
        s.active->onGui();
    ImGui::Render();
    s.inFrame = false;
    const ImGuiIO &io = ImGui::GetIO();
    s.wantsMouse = io.WantCaptureMouse;
    s.wantsKeyboard = io.WantCaptureKeyboard;
    if (draw)
        Platform::ImGuiBackend::Render(ImGui::GetDrawData());
}

void ImGuiLayer::Shutdown() {
    State &s = S();
    if (s.inFrame) {
        ImGui::EndFrame();
        s.inFrame = false;
    }
    Platform::ImGuiBackend::Shutdown();
    if (s.context) {
        ImGui::DestroyContext();
        s.context = false;
    }
}

} // namespace Engine
