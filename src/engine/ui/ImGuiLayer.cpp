/*
 * Drives one Dear ImGui context from the engine's own input and logical screen, for whichever
 * layer was enabled last. BeginFrame creates the context when there is none, feeds it the current
 * input and opens an ImGui frame; FinishFrame runs the active layer's onGui, closes the frame and
 * may draw it. Both work on a single state shared by all layers, so a call that finds no layer or
 * no open frame does nothing. Shutdown takes the context down, and a later BeginFrame builds it
 * again.
 */
#include "engine/ui/ImGuiLayer.h"

#include "engine/frame/Screen.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/log/Log.h"
#include "engine/platform/Font.h"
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
    // True from ImGui::NewFrame until the frame is rendered or ended; it keeps those calls paired.
    bool inFrame = false;
    // Both capture answers are copied when a frame closes and hold until the next one does.
    bool wantsMouse = false;
    bool wantsKeyboard = false;
};

State &S() {
    static State state;
    return state;
}

// The tools' text: DejaVu Sans (the game's font) for Latin, punctuation and symbols such as
// "—", "♪" and "…", with the CJK of a Debian CJK font merged in. Without DejaVu, ImGui's own
// ASCII font; a glyph no font has shows as the replacement character.
void LoadFonts(ImGuiIO &io) {
    // The size of ImGui's own font, so that panels laid out for it keep their rows.
    constexpr float kSize = 13.0f;
    // Inclusive first/last pairs, ended by the 0. Static because the font atlas keeps the pointer
    // and reads it later, when it is built.
    static const ImWchar kText[] = {
        0x0020, 0x024F, // Latin
        0x0370, 0x03FF, // Greek
        0x0400, 0x04FF, // Cyrillic
        0x2000, 0x206F, // punctuation: dashes, quotes, ellipsis
        0x20A0, 0x20CF, // currency
        0x2100, 0x21FF, // letter-like symbols, arrows
        0x2500, 0x25FF, // box drawing, shapes
        0x2600, 0x26FF, // symbols: notes, stars
        0xFFFD, 0xFFFD, // what a missing glyph is drawn as
        0,
    };
    const std::string main = Platform::Font::Path();
    if (main.empty() ||
        io.Fonts->AddFontFromFileTTF(main.c_str(), kSize, nullptr, kText) == nullptr) {
        // Reached by an empty path as well as by a failed load; returning here also skips the CJK
        // merge.
        io.Fonts->AddFontDefault();
        Log::Warning("The tools' panels use ImGui's own font (ASCII only): DejaVu Sans was not "
                     "found (install fonts-dejavu-core)");
        return;
    }
    std::string cjk;
    // In order of preference: the first file found is used, and the later ones are not tried even
    // if it proves unreadable.
    for (const char *file : {"wqy-microhei.ttc", "NotoSansCJK-Regular.ttc",
                             "DroidSansFallbackFull.ttf", "wqy-zenhei.ttc"}) {
        cjk = Platform::Font::FindFile(file);
        if (!cjk.empty()) {
            break;
        }
    }
    if (cjk.empty()) {
        Log::Warning("No CJK font for the tools' panels (install fonts-wqy-microhei): Chinese, "
                     "Japanese and Korean text shows as \u2018\ufffd\u2019");
        return;
    }
    // Kana, the common Chinese and Japanese ideographs, Hangul and full-width forms.
    static ImVector<ImWchar> ranges;
    // Filled once and reused if the context is created again, since BuildRanges appends to the
    // vector. Static for the same reason as kText.
    if (ranges.empty()) {
        ImFontGlyphRangesBuilder builder;
        builder.AddRanges(io.Fonts->GetGlyphRangesJapanese());
        builder.AddRanges(io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
        builder.AddRanges(io.Fonts->GetGlyphRangesKorean());
        builder.BuildRanges(&ranges);
    }
    ImFontConfig merge;
    // Merging adds to the font loaded just before, so DejaVu must come first; characters it
    // already has keep its glyphs.
    merge.MergeMode = true;
    // No horizontal oversampling, which would widen thousands of ideographs in the atlas texture.
    merge.OversampleH = 1;
    merge.PixelSnapH = true;
    if (io.Fonts->AddFontFromFileTTF(cjk.c_str(), kSize, &merge, ranges.Data) == nullptr) {
        Log::Warning("The CJK font " + cjk + " could not be read for the tools' panels");
    }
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
    // The letters behind ImGui's text shortcuts: select all, copy, paste, cut, redo and undo.
    io.KeyMap[ImGuiKey_A] = KeyCode::A;
    io.KeyMap[ImGuiKey_C] = KeyCode::C;
    io.KeyMap[ImGuiKey_V] = KeyCode::V;
    io.KeyMap[ImGuiKey_X] = KeyCode::X;
    io.KeyMap[ImGuiKey_Y] = KeyCode::Y;
    io.KeyMap[ImGuiKey_Z] = KeyCode::Z;
    ImGui::StyleColorsDark();
    LoadFonts(io);
    s.context = true;
}

void FeedInput() {
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize =
        ImVec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    // ImGui requires a positive step, so a delta of 0 becomes 0.001 s. The unscaled delta keeps
    // panels live while timeScale is 0.
    io.DeltaTime = std::max(Time::unscaledDeltaTime, 1.0f / 1000.0f);
    const Vec2 mouse = Input::mousePosition();
    io.MousePos = ImVec2(mouse.x, mouse.y);
    for (int b = 0; b < 3; ++b)
        io.MouseDown[b] = Input::GetMouseButton(b) || Input::GetMouseButtonDown(b);
    const Vec2 wheel = Input::mouseScrollDelta();
    // Added, not assigned: ImGui clears the wheel itself when its frame ends.
    io.MouseWheel += wheel.y;
    io.MouseWheelH += wheel.x;
    // Stops at the smaller of the two sizes, so neither the key codes nor KeysDown is overrun.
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

// Only the active layer clears the pointer. If A is enabled, then B, disabling A leaves B active;
// disabling B then leaves none, and A returns only when enabled again.
void ImGuiLayer::OnDisable() {
    if (S().active == this)
        S().active = nullptr;
}

ImGuiLayer *ImGuiLayer::active() {
    return S().active;
}
// The stored answer can outlive its layer, hence the check for an active one.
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
    // Must precede ImGui::NewFrame, which works out hovering, clicks and key presses from these
    // values.
    FeedInput();
    ImGui::NewFrame();
    s.inFrame = true;
}

void ImGuiLayer::EndFrameAndDraw() {
    FinishFrame(true);
}

// With draw false the panels still run and the capture answers are still refreshed; only the
// output is dropped.
void ImGuiLayer::FinishFrame(bool draw) {
    State &s = S();
    if (!s.inFrame)
        return;
    // The layer may have gone since BeginFrame; the open frame must be closed all the same.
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
        // Closes a frame left open without producing draw data, before the backend and then the
        // context go.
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
