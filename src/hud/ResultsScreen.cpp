// The results screen after a song that ended: the figures of the play and a plot of every
// hit's error against song time. Return or a tap goes on; R watches the play's replay.
#include "hud/ResultsScreen.h"

#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/NumberText.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "formats/PlayerStat.h"
#include "gameplay/BestScore.h"
#include "gameplay/Judgement.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LoadSong.h"
#include "gameplay/PlayRecord.h"
#include "gameplay/PlaySession.h"
#include "gameplay/SongHooks.h"
#include "gameplay/TimingSettings.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"
#include "hud/ScoreLine.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Marrowbeat {

using Engine::Color;
using Engine::GameObject;
using W = MenuWidgets;

// The screen of the current scene, not owned here: Awake sets it, OnDestroy clears it, and
// ShowAfterSong takes null to mean that there is no screen to show.
ResultsScreen *ResultsScreen::instance = nullptr;

namespace {

// Label and W::AddText take the alignment as a plain int, so the anchors are cast once here.
constexpr int kLeft = static_cast<int>(Engine::TextAnchor::MiddleLeft);
constexpr int kCenter = static_cast<int>(Engine::TextAnchor::MiddleCenter);
constexpr int kRight = static_cast<int>(Engine::TextAnchor::MiddleRight);
constexpr int kUpperLeft = static_cast<int>(Engine::TextAnchor::UpperLeft);
constexpr int kUpperRight = static_cast<int>(Engine::TextAnchor::UpperRight);

// The plot: x from the song's start to its end, y the error from early (down) to late (up).
constexpr float kPlotLeft = 560.0f;
// Measured from the panel's lower left corner, the plot covers x 560 to 1240 and y 200 to 560. The
// miss row, axis labels and legend are placed around these edges, so moving the plot means
// checking them too.
constexpr float kPlotWidth = 680.0f;
constexpr float kPlotBottom = 200.0f;
constexpr float kPlotHeight = 360.0f;
constexpr float kMissRow = 28.0f;
constexpr float kDot = 7.0f;
// The plot reaches a little past the hit window on both sides.
constexpr float kPlotRangeMs = Judgement::kHitWindowMs + 15.0f;
// Input is taken once the screen has been up this long, so that a key still being
// mashed at the end of the song does not skip it.
constexpr double kInputDelaySeconds = 0.4;

// One colour per rating, shared by the bands, the dots and the legend. Change them here, not at a
// single use, or the legend stops matching the plot.
constexpr Color kSick{0.36f, 0.84f, 1.0f, 1.0f};
constexpr Color kGood{0.45f, 0.90f, 0.45f, 1.0f};
constexpr Color kBad{1.0f, 0.70f, 0.25f, 1.0f};
constexpr Color kShit{0.80f, 0.45f, 0.75f, 1.0f};
constexpr Color kMiss{1.0f, 0.20f, 0.22f, 1.0f};

// The switch has no default, so a compiler can warn when a rating is added without a colour. The
// return after it covers a value outside the enumerators.
Color RatingColor(Rating rating) {
    switch (rating) {
    case Rating::Sick:
        return kSick;
    case Rating::Good:
        return kGood;
    case Rating::Bad:
        return kBad;
    case Rating::Shit:
        return kShit;
    }
    return kShit;
}

// Replaces the alpha instead of scaling it, so the result does not depend on the alpha of the
// colour passed in.
Color Faint(Color c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

std::string Fixed(float v, int decimals) {
    return Engine::ShortDecimal(v, decimals);
}

// Whole seconds, cut and not rounded: 125900 ms gives 125 s and so "2:05". A negative time shows
// as "0:00".
std::string Clock(float ms) {
    const int seconds = std::max(0, static_cast<int>(ms / 1000.0f));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

Engine::Text &Label(const std::string &name, Engine::Transform *parent, Engine::Vec2 anchor,
                    Engine::Vec2 position, Engine::Vec2 size, const std::string &text, int fontSize,
                    Color color, int alignment) {
    GameObject &go = W::Node(name, parent, anchor, position, size);
    return W::AddText(go, text, fontSize, color, alignment);
}

// A coloured rectangle that takes no taps. With raycastTarget left on, it would lie over the
// full-screen button on the panel and swallow taps meant to continue.
GameObject &Plain(const std::string &name, Engine::Transform *parent, Engine::Vec2 anchor,
                  Engine::Vec2 position, Engine::Vec2 size, Color color) {
    GameObject &go = W::Node(name, parent, anchor, position, size);
    W::AddPlain(go, color).raycastTarget = false;
    return go;
}

// Height of an error above the plot's middle line, negative for early hits. An error of half
// kPlotRangeMs gives 90 and one at the limit gives 180, the plot's edge. Larger errors are
// clamped, so their dots stay on the edge instead of leaving the plot.
float PlotY(float errorMs) {
    const float clamped = std::clamp(errorMs, -kPlotRangeMs, kPlotRangeMs);
    return clamped / kPlotRangeMs * (kPlotHeight / 2.0f);
}

} // namespace

// --- the figures ---------------------------------------------------------------------------

ResultsFigures ResultsFigures::From(const PlayerStat &stats, const PlayRecord &record,
                                    const std::string &song, const std::string &difficulty,
                                    std::optional<int> previousBest, bool botPlay, bool replay) {
    ResultsFigures f;
    f.song = song;
    f.difficulty = difficulty;
    f.score = stats.currentScore;
    f.accuracy = ScoreLine::Accuracy(stats.totalSickHits, stats.totalNoteHits);
    f.highestCombo = stats.highestSickCombo;
    f.sick = record.Count(Rating::Sick);
    f.good = record.Count(Rating::Good);
    f.bad = record.Count(Rating::Bad);
    f.shit = record.Count(Rating::Shit);
    // The counter the score line shows: lost notes and stray presses alike.
    f.misses = stats.missedHits;
    f.medianErrorMs = PlayRecord::MedianErrorMs(record);
    f.previousBest = previousBest;
    f.botPlay = botPlay;
    f.replay = replay;
    // Bot plays and replays are ruled out before the score is compared. ShowAfterSong stores a
    // score only when this flag is set, so this line also keeps them out of the stored bests.
    f.newBest = !botPlay && !replay && BestScore::Beats(previousBest, f.score);
    return f;
}

std::string ResultsFigures::MedianText(std::optional<float> medianErrorMs) {
    if (!medianErrorMs) {
        return "-";
    }
    const float m = *medianErrorMs;
    const std::string number = Fixed(m, 1);
    // Number, unit and word stay on one line however the label wraps.
    const std::string nb = Engine::Text::kNoBreakSpace;
    // Tested on the rounded text, not on the float: a median of 0.04 rounds to zero at one decimal
    // and should carry neither a sign nor "late" or "early".
    if (number == "0") {
        return "0" + nb + "ms";
    }
    // A minus sign already comes with the number, so only the plus has to be added.
    return (m > 0.0f ? "+" : "") + number + nb + "ms" + nb + (m > 0.0f ? "late" : "early");
}

// The order of the cases matters. Bot play comes before replay, and a best that failed to store
// must be caught before the plain new best, because newBest is true in both cases.
std::string ResultsFigures::BestText() const {
    if (botPlay) {
        return "Bot play: no best kept";
    }
    if (replay) {
        return "Replay: no best kept";
    }
    if (newBest && !bestStored) {
        return "Best beaten, but not stored";
    }
    if (newBest) {
        return previousBest ? "New best! (was " + std::to_string(*previousBest) + ")" : "New best!";
    }
    // Without an earlier best, a score that does not count as a new one reads "Best: 0 (not
    // beaten)".
    return "Best: " + std::to_string(previousBest.value_or(0)) + " (not beaten)";
}

std::string ResultsFigures::NoticeText() const {
    if (notStored.empty()) {
        return {};
    }
    std::string list;
    for (std::size_t i = 0; i < notStored.size(); ++i) {
        // No separator before the first entry, " and " before the last, ", " between the others:
        // three entries read "a, b and c", two read "a and b".
        list += (i == 0 ? "" : i + 1 == notStored.size() ? " and " : ", ") + notStored[i];
    }
    return "Not stored: " + list + " (is the disk full? see the log)";
}

// One line of key=value pairs in a fixed order. best=new says that the score beat the old best,
// not that it reached the disk; a failed store is reported by the warning from ShowAfterSong.
std::string ResultsFigures::LogLine() const {
    return "results song=" + song + " difficulty=" + difficulty +
           " score=" + std::to_string(score) + " accuracy=" + ScoreLine::FormatAccuracy(accuracy) +
           " combo=" + std::to_string(highestCombo) + " sick=" + std::to_string(sick) +
           " good=" + std::to_string(good) + " bad=" + std::to_string(bad) +
           " shit=" + std::to_string(shit) + " misses=" + std::to_string(misses) +
           " median=" + (medianErrorMs ? Fixed(*medianErrorMs, 1) : std::string("none")) +
           " best=" + (botPlay ? "bot" : (replay ? "replay" : (newBest ? "new" : "kept")));
}

// --- the screen ----------------------------------------------------------------------------

void ResultsScreen::Awake() {
    instance = this;
}

void ResultsScreen::OnDestroy() {
    // Clears the pointer only while it still names this screen. If another screen has woken up in
    // the meantime, its registration must survive the end of this one.
    if (instance == this) {
        instance = nullptr;
    }
}

// The component sits on the canvas object and the visible parts under a child panel. Hiding the
// panel therefore leaves the component's own object active. Texts whose content depends on the
// play start empty and are filled by Show.
ResultsScreen &ResultsScreen::Build(Engine::Scene &scene) {
    GameObject &canvasGo = scene.CreateObject("Results Canvas");
    canvasGo.AddComponent<Engine::Canvas>().sortingOrder = 60;
    canvasGo.AddComponent<Engine::RectTransform>().Stretch();
    auto &screen = canvasGo.AddComponent<ResultsScreen>();

    GameObject &root = W::Fill("Results", &canvasGo.transform());
    screen.panel = Engine::Handle<GameObject>(&root);
    Engine::Transform *r = &root.transform();
    // The whole screen is the tap target.
    auto &back = W::AddPlain(root, {0.05f, 0.04f, 0.08f, 1.0f});
    auto &tap = root.AddComponent<Engine::Button>();
    tap.targetGraphic = Engine::Handle<Engine::Graphic>(&back);
    // The listener holds a handle, not a reference, and looks the screen up at each tap. The delay
    // is checked here because Continue itself does not check it.
    tap.onClick.AddListener([h = Engine::Handle<ResultsScreen>(&screen)] {
        if (auto *s = h.get(); s != nullptr && s->readyForInput()) {
            s->Continue();
        }
    });

    Plain("Header", r, {0.5f, 1.0f}, {0, -40}, {1280, 80}, {0.10f, 0.07f, 0.14f, 1.0f});
    Label("Title", r, {0.0f, 1.0f}, {190, -40}, {320, 64}, "RESULTS", 44, W::kAccent, kLeft)
        .fontStyle = Engine::FontStyle::Bold;
    screen.songLine =
        &Label("Song", r, {1.0f, 1.0f}, {-460, -40}, {840, 50}, "", 30, W::kInk, kRight);

    // The figures: names on the left, values beside them.
    const char *names = "Score\nAccuracy\nHighest combo\nSick\nGood\nBad\nShit\nMisses\n"
                        "Median error";
    Engine::Text &nameText =
        Label("Names", r, {0.0f, 0.0f}, {150, 400}, {220, 400}, names, 28, W::kInk, kUpperLeft);
    nameText.lineSpacing = 1.25f;
    Engine::Text &valueText =
        Label("Values", r, {0.0f, 0.0f}, {350, 400}, {190, 400}, "", 28, W::kAccent, kUpperRight);
    valueText.lineSpacing = 1.25f;
    screen.values = &valueText;
    screen.bestLine =
        &Label("Best", r, {0.0f, 0.0f}, {250, 150}, {460, 44}, "", 30, W::kAccent, kCenter);
    // What could not be stored, between the figures and the best line.
    screen.noticeLine =
        &Label("Notice", r, {0.0f, 0.0f}, {250, 196}, {460, 52}, "", 20, W::kInk, kCenter);
    screen.offsetLine =
        &Label("Offset", r, {0.0f, 0.0f}, {250, 105}, {460, 40}, "", 22, W::kInk, kCenter);

    // The plot with its rating bands, widest first so that the narrower ones lie on top.
    const Engine::Vec2 centre{kPlotLeft + kPlotWidth / 2.0f, kPlotBottom + kPlotHeight / 2.0f};
    GameObject &plot =
        Plain("Plot", r, {0.0f, 0.0f}, centre, {kPlotWidth, kPlotHeight}, {0, 0, 0, 0.55f});
    screen.plot = Engine::Handle<GameObject>(&plot);
    Engine::Transform *p = &plot.transform();
    // Read once, while the screen is built: a later change of the safe zone does not move the
    // bands. The factors below set the rating limits as drawn and have to agree with those used in
    // judging.
    const float zone = Player::safeZoneOffset;
    const struct {
        const char *name;
        float bound;
        Color color;
    } bands[4] = {{"Shit band", Judgement::kHitWindowMs, kShit},
                  {"Bad band", zone * 0.75f, kBad},
                  {"Good band", zone * 0.55f, kGood},
                  {"Sick band", zone * 0.35f, kSick}};
    for (const auto &band : bands) {
        // PlotY gives the distance from the middle to one side, so the band is twice that high: a
        // bound of half the plot's range gives 90 and a band 180 high. The bands are translucent
        // and overlap, so the inner ones also show the colours beneath them.
        Plain(band.name, p, {0.5f, 0.5f}, {0, 0}, {kPlotWidth, 2.0f * PlotY(band.bound)},
              Faint(band.color, 0.16f));
    }
    Plain("Zero line", p, {0.5f, 0.5f}, {0, 0}, {kPlotWidth, 2}, {1, 1, 1, 0.5f});
    // Belongs to the panel, not to the plot, since it lies above the plot's top edge. Its middle
    // is at y 200 + 360 + 6 + 14 = 580; Plot works out the same height for the miss marks.
    Plain("Miss row", r, {0.0f, 0.0f}, {centre.x, kPlotBottom + kPlotHeight + 6 + kMissRow / 2.0f},
          {kPlotWidth, kMissRow}, Faint(kMiss, 0.14f));
    const float axisX = kPlotLeft - 45.0f;
    const std::string window = Fixed(Judgement::kHitWindowMs, 0);
    Label("Axis miss", r, {0.0f, 0.0f}, {axisX, kPlotBottom + kPlotHeight + 6 + kMissRow / 2},
          {86, 24}, "miss", 18, kMiss, kRight);
    Label("Axis late", r, {0.0f, 0.0f}, {axisX, centre.y + PlotY(Judgement::kHitWindowMs)},
          {86, 24}, "+" + window + Engine::Text::kNoBreakSpace + "late", 16, W::kInk, kRight);
    Label("Axis zero", r, {0.0f, 0.0f}, {axisX, centre.y}, {86, 24},
          std::string("0") + Engine::Text::kNoBreakSpace + "ms", 16, W::kInk, kRight);
    Label("Axis early", r, {0.0f, 0.0f}, {axisX, centre.y - PlotY(Judgement::kHitWindowMs)},
          {86, 24}, "-" + window + Engine::Text::kNoBreakSpace + "early", 16, W::kInk, kRight);
    Label("Time start", r, {0.0f, 0.0f}, {kPlotLeft + 40, kPlotBottom - 16}, {80, 24}, "0:00", 18,
          W::kInk, kLeft);
    screen.timeEnd =
        &Label("Time end", r, {0.0f, 0.0f}, {kPlotLeft + kPlotWidth - 40, kPlotBottom - 16},
               {80, 24}, "", 18, W::kInk, kRight);
    Label("Time axis", r, {0.0f, 0.0f}, {centre.x, kPlotBottom - 16}, {200, 24}, "song time", 18,
          W::kInk, kCenter);

    // The legend under the plot.
    const struct {
        const char *name;
        Color color;
    } legend[5] = {
        {"Sick", kSick}, {"Good", kGood}, {"Bad", kBad}, {"Shit", kShit}, {"Miss", kMiss}};
    for (int i = 0; i < 5; ++i) {
        // Entries are 136 apart, from x 620 for the first to 1164 for the fifth. The dot sits 34
        // to the left of that point and the label's middle 16 to the right.
        const float x = kPlotLeft + 60.0f + 136.0f * static_cast<float>(i);
        Plain(std::string("Legend dot ") + legend[i].name, r, {0.0f, 0.0f}, {x - 34, 140}, {14, 14},
              legend[i].color);
        Label(std::string("Legend ") + legend[i].name, r, {0.0f, 0.0f}, {x + 16, 140}, {80, 28},
              legend[i].name, 22, W::kInk, kLeft);
    }

    Label("Hint", r, {0.5f, 0.0f}, {0, 50}, {900, 36}, "Return or tap to continue", 26,
          {0.8f, 0.78f, 0.75f, 1}, kCenter);
    // Its own button, above the screen-wide tap target.
    Engine::Button &watch =
        W::MakeButton("Watch Replay", r, {1.0f, 0.0f}, {-170, 50}, {300, 56}, "R: watch replay",
                      [h = Engine::Handle<ResultsScreen>(&screen)] {
                          // No delay check is needed here: WatchReplay makes it itself, as the R
                          // key calls it too.
                          if (auto *s = h.get()) {
                              s->WatchReplay();
                          }
                      });
    screen.watchButton = Engine::Handle<GameObject>(&watch.gameObject());
    screen.watchLine = watch.gameObject().GetComponentInChildren<Engine::Text>();
    // Hidden last, after the parts have been made and looked up. Show turns the panel on again.
    root.SetActive(false);
    return screen;
}

// Rebuilds the dots from scratch, so showing a second play does not leave the first one's marks
// behind. The old dots are reached through handles because they may already have gone with their
// parents.
void ResultsScreen::Plot(const PlayRecord &record, float songLengthMs) {
    for (auto &dot : dots_) {
        if (GameObject *d = dot.get()) {
            Engine::Destroy(*d);
        }
    }
    dots_.clear();
    GameObject *area = plot.get();
    GameObject *root = panel.get();
    if (area == nullptr || root == nullptr) {
        return;
    }
    float length = songLengthMs;
    for (const PlayEvent &e : record.events()) {
        // Stretches the time axis to the latest event when that lies past the given length.
        // Otherwise the late events would pile up on the right edge.
        length = std::max(length, e.songTimeMs);
    }
    // Guards the division below. The length is 0 when ShowAfterSong found no clip and no event has
    // a positive time. Written as a negated comparison, the test also catches NaN.
    if (!(length > 0.0f)) {
        length = 1.0f;
    }
    const float missY = kPlotBottom + kPlotHeight + 6 + kMissRow / 2.0f;
    for (const PlayEvent &e : record.events()) {
        // x on the panel: in a song of 120000 ms an event at 30000 ms lies at 560 + 0.25 * 680 =
        // 730. Times before the start are clamped to the left edge.
        const float x = kPlotLeft + std::clamp(e.songTimeMs / length, 0.0f, 1.0f) * kPlotWidth;
        GameObject *dot = nullptr;
        if (e.kind == PlayEvent::Kind::Hit) {
            // Hits are children of the plot, anchored at the middle of its left edge. So the
            // plot's own offset is taken off x (730 becomes 170), and PlotY can be used as it is.
            dot = &Plain("Hit", &area->transform(), {0.0f, 0.5f}, {x - kPlotLeft, PlotY(e.errorMs)},
                         {kDot, kDot}, RatingColor(e.rating));
        } else {
            // Any event that is not a hit lands in the miss row. It is placed on the panel, so x
            // stays in panel units, and the mark is taller than a hit's dot.
            dot = &Plain("Miss", &root->transform(), {0.0f, 0.0f}, {x, missY}, {kDot, kDot + 6},
                         kMiss);
        }
        dots_.push_back(Engine::Handle<GameObject>(dot));
    }
}

// Fills the texts, draws the plot and resets the state left by an earlier showing. It stores no
// score; ShowAfterSong has done that by the time it calls this.
void ResultsScreen::Show(const ResultsFigures &f, const PlayRecord &record, float songLengthMs) {
    if (songLine != nullptr) {
        songLine->text = f.song + "  -  " + f.difficulty +
                         (f.botPlay ? "  (bot play)" : (f.replay ? "  (replay)" : ""));
    }
    if (values != nullptr) {
        values->text = std::to_string(f.score) + "\n" + ScoreLine::FormatAccuracy(f.accuracy) +
                       "%\n" + std::to_string(f.highestCombo) + "\n" + std::to_string(f.sick) +
                       "\n" + std::to_string(f.good) + "\n" + std::to_string(f.bad) + "\n" +
                       std::to_string(f.shit) + "\n" + std::to_string(f.misses) + "\n" +
                       ResultsFigures::MedianText(f.medianErrorMs);
    }
    if (bestLine != nullptr) {
        bestLine->text = f.BestText();
    }
    if (noticeLine != nullptr) {
        noticeLine->text = f.NoticeText();
    }
    if (timeEnd != nullptr) {
        timeEnd->text = Clock(songLengthMs);
    }
    Plot(record, songLengthMs);
    // A bot's play says nothing about the player's timing, nor does a replay played with
    // the offsets of its day.
    median_ = f.botPlay || f.replay ? std::nullopt : f.medianErrorMs;
    // Kept for the whole showing. An empty name means there is no replay: the button is hidden,
    // and WatchReplay refuses the R key as well.
    replayFile_ = PlaySession::current().ReplayOfThisPlay();
    if (GameObject *w = watchButton.get()) {
        w->SetActive(!replayFile_.empty());
    }
    if (watchLine != nullptr) {
        watchLine->text = f.replay ? "R: watch again" : "R: watch replay";
    }
    // Must be reset, and median_ set, before ShowOffsetLine, which chooses its text from these
    // two.
    applied_ = false;
    ShowOffsetLine();
    if (GameObject *p = panel.get()) {
        p->SetActive(true);
    }
    shown_ = true;
    leaving_ = false;
    // Unscaled time, the same clock readyForInput compares with, so the input delay does not
    // depend on the game's time scale.
    shownAt_ = Engine::Time::unscaledTime;
}

bool ResultsScreen::ShowAfterSong(const std::string &song, bool botPlayed, bool statsStored) {
    const std::string difficulty = HealthBar::DifficultyName();
    const PlayerStat stats =
        HealthBar::instance != nullptr ? HealthBar::instance->playerOneStats : PlayerStat{};
    const PlayRecord &record = PlayRecord::current();
    // Read before Offer is called below. Afterwards the stored value could already be this play's
    // score, and the comparison and the "was" figure would be wrong.
    const std::optional<int> previous = BestScore::Stored(song, difficulty);
    ResultsFigures figures = ResultsFigures::From(stats, record, song, difficulty, previous,
                                                  botPlayed, PlaySession::current().IsWatching());
    if (figures.newBest) {
        // Called only for a new best. In other cases bestStored keeps its default of true, so the
        // notice does not complain about a score that was not meant to be stored.
        figures.bestStored = BestScore::Offer(song, difficulty, figures.score);
    }
    // What the player would think kept and is not: said on the screen, not only in the log.
    if (!statsStored) {
        figures.notStored.push_back("the statistics");
    }
    if (PlaySession::current().ReplayNotStored()) {
        figures.notStored.push_back("the replay");
    }
    if (!figures.bestStored) {
        figures.notStored.push_back("the best score");
    }
    if (!figures.notStored.empty()) {
        Engine::Log::Warning("results: " + figures.NoticeText());
    }
    // With the engine clock, so that scripted input can answer the screen.
    const std::string line =
        figures.LogLine() + " clock=" + std::to_string(Engine::Clock::Milliseconds());
    Engine::Log::Info(line);
    JudgementLog::Write(line);
    // Looked up only now, so that the best is stored and the result logged even in a scene without
    // a results screen.
    ResultsScreen *screen = instance;
    if (screen == nullptr) {
        return false;
    }
    float lengthMs = 0.0f;
    if (LoadSong *s = LoadSong::instance; s != nullptr && s->inst != nullptr && s->inst->clip) {
        // The clip's length is in seconds, the record's times in milliseconds: 180 s becomes
        // 180000. With no clip the length stays 0 and Plot falls back on the events.
        lengthMs = s->inst->clip->length() * 1000.0f;
    }
    screen->Show(figures, record, lengthMs);
    return true;
}

void ResultsScreen::Continue() {
    if (!shown_ || leaving_) {
        return;
    }
    // Set before anything else is called, so that a second tap or key cannot move on twice. The
    // flag stays set until the next Show.
    leaving_ = true;
    JudgementLog::Write("results closed");
    // Freeplay comes back to its own panel, whether the song was started from it or from
    // the command line.
    if (const SongHooks &hooks = SongHooks::installed();
        !GlobalDataRudiv::isStoryMode && hooks.backToFreeplay) {
        hooks.backToFreeplay();
    }
    if (LoadSong *s = LoadSong::instance) {
        s->MoveOnAfterSong();
    }
}

bool ResultsScreen::readyForInput() const {
    // With shownAt_ at 12.0 the screen answers from about 12.4. Once leaving_ is set it is false
    // for good, until Show runs again.
    return shown_ && !leaving_ && Engine::Time::unscaledTime - shownAt_ >= kInputDelaySeconds;
}

int ResultsScreen::OffsetAfter(int currentMs, float medianErrorMs) {
    // The errors were taken with the current offset in them: adding the median centres the
    // next play's errors on zero.
    return TimingSettings::Clamp(currentMs + static_cast<int>(std::lround(medianErrorMs)));
}

// Three states: empty when there is no median to use, the offer with the resulting offset, and the
// confirmation once it is applied. The offer is worked out with OffsetAfter, as the stored value
// is, so both agree while the offset stays unchanged.
void ResultsScreen::ShowOffsetLine() {
    if (offsetLine == nullptr) {
        return;
    }
    const int current = TimingSettings::AudioOffsetMs();
    auto ms = [](int v) {
        return std::string(TimingSettings::Sign(v)) + std::to_string(v) +
               Engine::Text::kNoBreakSpace + "ms";
    };
    if (!median_) {
        offsetLine->text = "";
    } else if (applied_) {
        offsetLine->text = "Audio offset set to " + ms(current);
    } else {
        offsetLine->text = "O: make the audio offset " + ms(OffsetAfter(current, *median_)) +
                           " (now" + Engine::Text::kNoBreakSpace + ms(current) + ")";
    }
}

void ResultsScreen::ApplyMedianAsAudioOffset() {
    // The median may be added once per showing. A second press would add it again: 20 ms with a
    // median of 4 would go to 24 and then to 28.
    if (!median_ || applied_) {
        return;
    }
    const int stored =
        TimingSettings::SetAudioOffsetMs(OffsetAfter(TimingSettings::AudioOffsetMs(), *median_));
    applied_ = true;
    const std::string line = "results: audio offset set to " + std::to_string(stored);
    Engine::Log::Info(line);
    JudgementLog::Write(line);
    ShowOffsetLine();
}

void ResultsScreen::WatchReplay() {
    if (!readyForInput() || replayFile_.empty()) {
        return;
    }
    std::string error;
    if (!PlaySession::current().WatchThisPlay(error)) {
        Engine::Log::Error("results: the replay cannot be watched: " + error);
        JudgementLog::Write("results: replay refused");
        if (watchLine != nullptr) {
            watchLine->text = "Replay unreadable";
        }
        // Forgetting the file makes further presses do nothing. leaving_ is still false here, so
        // the player can go on from the screen as usual.
        replayFile_.clear();
        return;
    }
    // Set only once the session has accepted the replay. From here readyForInput is false, so no
    // other key or tap acts while the song restarts.
    leaving_ = true;
    const std::string line = "results: watching the replay " + replayFile_;
    Engine::Log::Info(line);
    JudgementLog::Write(line);
    // The same song again, with the recorded presses instead of the player's.
    if (LoadSong *s = LoadSong::instance) {
        s->RestartSong();
    }
}

void ResultsScreen::Update() {
    if (readyForInput() && Engine::Input::GetKeyDown('o')) {
        ApplyMedianAsAudioOffset();
    }
    // R, or the pad's left face button (A in the song's pad layout).
    if (readyForInput() &&
        (Engine::Input::GetKeyDown('r') || Engine::Input::GetKeyDown(Engine::KeyCode::A))) {
        WatchReplay();
    }
    // readyForInput is asked again before each key because an earlier one may have ended the
    // screen in this same frame. With R and Return pressed together, an accepted replay sets
    // leaving_ and Return is ignored; after a refused one, Return still continues.
    if (readyForInput() && Engine::Input::GetKeyDown(Engine::KeyCode::Return)) {
        Continue();
    }
}

} // namespace Marrowbeat
