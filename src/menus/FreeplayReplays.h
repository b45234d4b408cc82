// Freeplay's "Replays" list: the recorded plays of the selected song, newest first, each with
// its date, difficulty and result; choosing one watches it. R (X on a pad, or the "Replays"
// button) opens it over freeplay; Up and Down choose, Return or a tap watches, Escape goes
// back to the songs.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Image;
class Text;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class FreeplayMenu;
struct ReplayData;

class FreeplayReplays final : public Engine::Component {
public:
    static FreeplayReplays *instance;
    static constexpr int kRows = 6;

    // One replay file as the list shows it.
    struct Entry {
        std::string path;
        std::string text;
        // Why it cannot be watched (an unreadable file), or empty.
        std::string refusal;
    };
    // The line of a replay that could be read: "2026-12-25 20:30  Normal  245  36.25%".
    static std::string Describe(const std::string &fileName, const ReplayData &replay);
    // A stamp file name ("20261225-203012-123.mbreplay") as local date and time, or nothing.
    static std::optional<std::string> StampText(const std::string &fileName);
    // The song's replays, newest first, each read as far as its header.
    static std::vector<Entry> Read(const std::string &song);

    // Built hidden over the freeplay panel, with its opening button on the panel.
    static FreeplayReplays &Build(Engine::Transform &freeplayPanel, FreeplayMenu &freeplay);

    Engine::Handle<Engine::GameObject> panel;
    Engine::Text *title = nullptr;
    Engine::Text *message = nullptr;
    std::vector<Engine::Text *> rows;
    std::vector<Engine::Image *> plates;
    Engine::Handle<FreeplayMenu> freeplay;

    // Opens the list for the song freeplay has selected.
    void Open();
    void Close();
    bool isOpen() const { return open_; }
    // While the list is open, and in the frame it closed, its keys are its own: freeplay and
    // the menu leave them alone.
    static bool TakesKeys();

    void Move(int delta);
    // A tap on a row: selects it, or watches it when it is selected already.
    void Tap(int row);
    // Watches the selected replay, or shows why it cannot be watched.
    void Choose();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Show();
    std::vector<Entry> entries_;
    std::string song_;
    std::string songPath_;
    int selected_ = 0;
    int top_ = 0;
    bool open_ = false;
    bool loading_ = false;
    int closedFrame_ = -1;
};

} // namespace Marrowbeat
