// The results screen after a song that ended: the figures of the play and a plot of every
// hit's error against song time. Return or a tap goes on; R (the pad's left face button, or
// a tap on its button) watches the play's replay.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

#include <optional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
class Scene;
class Text;
class Transform;
} // namespace Engine

namespace Marrowbeat {

class PlayRecord;
struct PlayerStat;

// What the results screen shows, worked out from the song's counters and its record.
struct ResultsFigures {
    std::string song;
    std::string difficulty;
    int score = 0;
    float accuracy = 0.0f;
    int highestCombo = 0;
    int sick = 0;
    int good = 0;
    int bad = 0;
    int shit = 0;
    int misses = 0;
    std::optional<float> medianErrorMs;
    // The best before this play (nothing when the song had none at this difficulty).
    std::optional<int> previousBest;
    bool newBest = false;
    bool botPlay = false;
    // A watched replay: like the bot's, its score is no best of the player's.
    bool replay = false;
    // A new best that could not be written to the disk: not called a new best.
    bool bestStored = true;
    // What of the play could not be stored ("the statistics", "the replay", "the best
    // score"), for the notice under the best line.
    std::vector<std::string> notStored;

    static ResultsFigures From(const PlayerStat &stats, const PlayRecord &record,
                               const std::string &song, const std::string &difficulty,
                               std::optional<int> previousBest, bool botPlay, bool replay = false);
    // "results song=.. difficulty=.. score=.. accuracy=.. combo=.. sick=.. good=.. bad=..
    // shit=.. misses=.. median=..|none best=new|kept|bot|replay"
    std::string LogLine() const;
    // The median as shown: "+3.5 ms late", "-2 ms early", "0 ms", or "-" with no hit.
    static std::string MedianText(std::optional<float> medianErrorMs);
    // "New best!", "Best: N", or the bot-play note.
    std::string BestText() const;
    // "Not stored: the statistics and the replay (is the disk full? see the log)", or "".
    std::string NoticeText() const;
};

class ResultsScreen final : public Engine::Component {
public:
    static ResultsScreen *instance;

    // Built by Build(); the panel is hidden until Show.
    Engine::Handle<Engine::GameObject> panel;
    Engine::Handle<Engine::GameObject> plot;
    Engine::Text *songLine = nullptr;
    Engine::Text *values = nullptr;
    Engine::Text *bestLine = nullptr;
    // "Not stored: ..." when the statistics, the replay or the best could not be written.
    Engine::Text *noticeLine = nullptr;
    Engine::Text *timeEnd = nullptr;
    // The choice to take the play's median error into the audio offset (O).
    Engine::Text *offsetLine = nullptr;
    // The choice to watch the play's replay (R), shown when there is one.
    Engine::Handle<Engine::GameObject> watchButton;
    Engine::Text *watchLine = nullptr;
    // Watches the replay of the play just shown: the song starts again with its presses.
    // Refused (with the reason on screen) when the file cannot be read.
    void WatchReplay();
    // current + median, rounded and kept within range; what O stores.
    static int OffsetAfter(int currentMs, float medianErrorMs);
    void ApplyMedianAsAudioOffset();

    // Builds the screen (hidden) on its own canvas above the HUD, in the gameplay scene.
    static ResultsScreen &Build(Engine::Scene &scene);

    // The end of a song: works out the figures (and stores a new best unless the bot
    // played), logs them and shows the screen. False when the scene has no results screen:
    // the caller then goes on at once.
    // statsStored: whether the song's statistics reached the disk.
    static bool ShowAfterSong(const std::string &song, bool botPlayed, bool statsStored = true);

    void Show(const ResultsFigures &figures, const PlayRecord &record, float songLengthMs);
    bool shown() const { return shown_; }
    // Shown, and up long enough that a key or tap is meant for it.
    bool readyForInput() const;
    // Goes on as after a song: the next song of the week, or back to freeplay.
    void Continue();

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Plot(const PlayRecord &record, float songLengthMs);
    bool shown_ = false;
    bool leaving_ = false;
    double shownAt_ = 0.0;
    std::vector<Engine::Handle<Engine::GameObject>> dots_;
    std::optional<float> median_;
    bool applied_ = false;
    std::string replayFile_;
    void ShowOffsetLine();
};

} // namespace Marrowbeat
