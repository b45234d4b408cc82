#include "replay/ReplaySession.h"

#include "core/GlobalDataRudiv.h"
#include "engine/app/Application.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "formats/AtomicFile.h"
#include "gameplay/LoadSong.h"
#include "gameplay/ScrollSettings.h"
#include "gameplay/TimingSettings.h"
#include "hud/HealthBar.h"
#include "hud/Player.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

namespace Marrowbeat {

namespace {

struct State {
    // Recording.
    bool recording = false;
    ReplayData record;
    // Watching.
    bool watching = false;
    bool fromCommandLine = false;
    ReplayData watched;
    std::string watchedPath;
    // The player's own settings while a replay's are in force.
    bool ownSaved = false;
    bool ownGhostTapping = false;
    bool ownPlayAsEnemy = false;
    // Per bank of keys, the lane buttons', and the changes while paused.
    std::array<std::size_t, 4> cursor{};
    // Lane button events waiting for the frame they belong to.
    std::vector<ReplayEvent> pendingTouches;
    std::int64_t zeroNs = 0;
    std::optional<std::int64_t> frameMs;
    std::int64_t prevFrameMs = 0;
    std::string lastWritten;
    bool saveFailed = false;
};

// A function-local static is built on first use, so callers do not depend on the start-up order of
// other files' globals.
State &S() {
    static State state;
    return state;
}

std::string DifficultyWord() {
    switch (GlobalDataRudiv::selectedDifficulty) {
    case Diffuculty::Easy:
        return "easy";
    case Diffuculty::Hard:
        return "hard";
    default:
        return "normal";
    }
}

// This name also picks the replay folder, so recording and listing have to agree on it.
std::string CurrentSong() {
    return GlobalDataRudiv::isStoryMode ? HealthBar::CurrentSongName()
                                        : GlobalDataRudiv::songNameToLoad;
}

// "20261225-203012-123" (UTC, to the millisecond), so names sort by time.
std::string StampName() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    // Seconds and milliseconds both come from the one `now`, so they cannot straddle a second.
    // tm_year counts from 1900 and tm_mon from 0; zero-padded fields keep text order equal to time
    // order ("09" before "10").
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d-%03d", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>(ms));
    return buf;
}

constexpr const char *kExtension = ".mbreplay";

bool IsReplayName(const std::string &name) {
    // The name has to be longer than the extension, so a bare ".mbreplay" is refused and the
    // subtraction in compare cannot wrap below zero.
    return name.size() > std::string(kExtension).size() &&
           name.compare(name.size() - std::string(kExtension).size(), std::string::npos,
                        kExtension) == 0;
}

// Deletes the oldest replays beyond kKeptPerSong. Only regular files with the replay extension are
// counted or removed, and a folder that cannot be opened gives no names, so nothing is done.
void Prune(const std::string &folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && IsReplayName(name)) {
            names.push_back(name);
        }
    }
    if (names.size() <= ReplaySession::kKeptPerSong) {
        return;
    }
    std::sort(names.begin(), names.end());
    // Names sort oldest first, so the surplus is at the front: two over the limit removes names[0]
    // and names[1]. The early return above keeps this unsigned subtraction from wrapping.
    const std::size_t drop = names.size() - ReplaySession::kKeptPerSong;
    for (std::size_t i = 0; i < drop; ++i) {
        std::filesystem::remove(std::filesystem::path(folder) / names[i], ec);
        if (ec) {
            Engine::Log::Warning("Old replay " + names[i] + " not removed: " + ec.message());
        }
    }
}

} // namespace

bool ReplaySession::LoadForWatching(const std::string &path, std::string &error) {
    // A replay is kilobytes: anything past the limit is refused without reading it all.
    std::optional<std::string> text = Engine::ReadFile(path, &error, Engine::kRecordFileLimit);
    if (!text) {
        return false;
    }
    ReplayData data;
    std::string why;
    if (!ReplayFile::Parse(*text, data, why)) {
        error = path + ": " + why;
        return false;
    }
    State &s = S();
    s.watched = std::move(data);
    s.watchedPath = path;
    s.watching = true;
    s.cursor = {};
    // However the watch ends (the song's end, the pause list, the game-over screen), what
    // comes next is normal play again: the menu, and the game-over screen's retry too.
    static const int listener = Engine::SceneManager::AddSceneLoaded([](Engine::Scene &scene) {
        if (scene.buildIndex == 0 || scene.buildIndex == 2) {
            StopWatching();
        }
    });
    (void)listener;
    return true;
}

void ReplaySession::SetFromCommandLine(bool on) {
    S().fromCommandLine = on;
}

bool ReplaySession::fromCommandLine() {
    return S().fromCommandLine;
}

bool ReplaySession::watching() {
    return S().watching;
}

const ReplayData &ReplaySession::watched() {
    return S().watched;
}

void ReplaySession::StopWatching() {
    State &s = S();
    if (!s.watching) {
        return;
    }
    // Only the flag is dropped; the parsed replay and its path stay in State.
    s.watching = false;
    // The player's own settings come back for the next song.
    if (s.ownSaved) {
        GlobalDataRudiv::ghostTapping = s.ownGhostTapping;
        Player::playAsEnemy = s.ownPlayAsEnemy;
        s.ownSaved = false;
    }
}

void ReplaySession::ApplySettings() {
    State &s = S();
    if (!s.watching) {
        return;
    }
    // What the player had, put back once the watch is over (a replay watched again from
    // its results screen keeps the first watch's).
    if (!s.ownSaved) {
        s.ownGhostTapping = GlobalDataRudiv::ghostTapping;
        s.ownPlayAsEnemy = Player::playAsEnemy;
        s.ownSaved = true;
    }
    const ReplayData &r = s.watched;
    GlobalDataRudiv::ghostTapping = r.ghostTapping;
    Player::playAsEnemy = r.playAsEnemy;
    ScrollSettings::current().speedTenths = r.scrollSpeedTenths;
    ScrollSettings::current().downscroll = r.downscroll;
    // Rewinds all three cursors, so a replay watched again starts from its first event.
    s.cursor = {};
}

bool ReplaySession::OnChart(const std::string &chartBytes, std::string &error) {
    State &s = S();
    const std::string hash = ReplayFile::ChartHash(chartBytes);
    if (s.watching) {
        s.recording = false;
        if (s.watched.chartHash != hash) {
            error = "the replay was recorded on another chart of \"" + s.watched.song + "\" (" +
                    s.watched.chartHash + ", the chart found is " + hash +
                    "): it cannot be watched";
            return false;
        }
        return true;
    }
    s.recording = !Player::demoMode;
    s.record = ReplayData{};
    s.pendingTouches.clear();
    // What the last play wrote (or failed to write) is not this one's.
    s.lastWritten.clear();
    s.saveFailed = false;
    s.frameMs.reset();
    s.record.song = CurrentSong();
    s.record.difficulty = DifficultyWord();
    s.record.chartHash = hash;
    s.record.audioOffset = TimingSettings::AudioOffsetMs();
    s.record.visualOffset = TimingSettings::VisualOffsetMs();
    s.record.ghostTapping = GlobalDataRudiv::ghostTapping;
    s.record.scrollSpeedTenths = ScrollSettings::current().speedTenths;
    s.record.downscroll = ScrollSettings::current().downscroll;
    s.record.playAsEnemy = Player::playAsEnemy;
    return true;
}

bool ReplaySession::recording() {
    return S().recording;
}

namespace {

// Into the recording, in time order (presses of one frame are taken in lane order).
void Insert(State &s, const ReplayEvent &e) {
    // Searches from the end, as a new event is usually the latest. Equal times keep arrival order:
    // with 100, 120, 120 in the list, a new 110 goes before both 120s, and a new 120 goes last.
    auto &events = s.record.events;
    auto where = events.end();
    while (where != events.begin() && std::prev(where)->noteMs > e.noteMs) {
        --where;
    }
    events.insert(where, e);
}

// The waiting lane button events go into the recording as part of the frame `frameMs`.
void FlushTouches(State &s, std::optional<std::int64_t> frameMs, std::int64_t prevFrameMs) {
    for (ReplayEvent e : s.pendingTouches) {
        // A frame starts no earlier than what happened before it (with the real clock the
        // note clock is read anew at each moment).
        e.frameMs = std::max(frameMs.value_or(e.noteMs), e.noteMs);
        e.prevFrameMs = std::min(prevFrameMs, e.frameMs);
        Insert(s, e);
    }
    s.pendingTouches.clear();
}

} // namespace

void ReplaySession::BeginFrame(std::int64_t noteMs) {
    State &s = S();
    // Must read frameMs before the next line replaces it: after frame 1000, a call with 1016
    // leaves prevFrameMs at 1000. The first frame of a play is its own predecessor.
    s.prevFrameMs = s.frameMs.value_or(noteMs);
    s.frameMs = noteMs;
    s.record.lastFrameMs = noteMs;
    if (s.recording) {
        FlushTouches(s, s.frameMs, s.prevFrameMs);
    }
}

void ReplaySession::Record(int bank, int lane, bool down, const PressTime &at) {
    State &s = S();
    if (!s.recording) {
        return;
    }
    ReplayEvent e;
    // Packs bank and lane into one number, which TakeUntil splits again by dividing by 4: bank 1,
    // lane 2 becomes 6.
    e.lane = bank * 4 + (lane & 3);
    e.down = down;
    e.noteMs = at.noteMs;
    e.sinceZeroNs = at.engineNs - s.zeroNs;
    e.frameMs = s.frameMs.value_or(at.noteMs);
    e.prevFrameMs = s.prevFrameMs;
    Insert(s, e);
}

void ReplaySession::RecordTouch(int lane, bool down, const PressTime &at) {
    State &s = S();
    if (!s.recording) {
        return;
    }
    // The frame fields stay unset here, because the frame that owns this touch has not begun;
    // FlushTouches fills them in.
    ReplayEvent e;
    e.lane = ReplayEvent::kTouchLane + (lane & 3);
    e.down = down;
    e.noteMs = at.noteMs;
    e.sinceZeroNs = at.engineNs - s.zeroNs;
    s.pendingTouches.push_back(e);
}

void ReplaySession::SetZeroNs(std::int64_t ns) {
    S().zeroNs = ns;
}

// Moves an event onto this play's engine clock. Recorded 1,500,000,000 ns after zero and watched
// with zero at 9,000,000,000, it falls at 10,500,000,000.
std::int64_t ReplaySession::EngineNs(const ReplayEvent &event) {
    return S().zeroNs + event.sinceZeroNs;
}

// Hands out one key bank's events up to and including noteMs, each once. With lanes 0, 5 and 1 at
// 100, 105 and 120, bank 0 asked for 110 gets the first, skips the second and leaves the third.
// The bank must be 0 or 1, since cursor 2 belongs to the lane buttons.
void ReplaySession::TakeUntil(int bank, std::int64_t noteMs, std::vector<ReplayEvent> &out) {
    out.clear();
    State &s = S();
    if (!s.watching) {
        return;
    }
    std::size_t &i = s.cursor[static_cast<std::size_t>(bank)];
    const auto &events = s.watched.events;
    // Each bank walks the whole list on its own cursor.
    while (i < events.size() && events[i].noteMs <= noteMs) {
        if (events[i].lane / 4 == bank) {
            out.push_back(events[i]);
        }
        ++i;
    }
}

void ReplaySession::TakeTouchesUntil(std::int64_t frameMs, std::vector<ReplayEvent> &out) {
    out.clear();
    State &s = S();
    if (!s.watching) {
        return;
    }
    std::size_t &i = s.cursor[2];
    const auto &events = s.watched.events;
    // By the frame each was judged in: a release seen after a frame's keys belongs to the
    // next frame, though its moment is this one's.
    while (i < events.size()) {
        const ReplayEvent &e = events[i];
        if (e.lane < ReplayEvent::kTouchLane) {
            if (e.noteMs > frameMs) {
                break;
            }
        } else if (e.frameMs > frameMs) {
            break;
        } else if (e.lane < ReplayEvent::kPausedLane) {
            out.push_back(e);
        }
        ++i;
    }
}

void ReplaySession::TakePausedBefore(std::int64_t frameMs, std::vector<ReplayEvent> &out) {
    out.clear();
    State &s = S();
    if (!s.watching) {
        return;
    }
    std::size_t &i = s.cursor[3];
    const auto &events = s.watched.events;
    // A change while paused came after the judging of the frame the song was paused in,
    // so it holds from the frame after that one on.
    while (i < events.size()) {
        const ReplayEvent &e = events[i];
        if (e.lane >= ReplayEvent::kPausedLane) {
            if (e.frameMs >= frameMs) {
                break;
            }
            out.push_back(e);
        } else if (e.noteMs >= frameMs) {
            break;
        }
        ++i;
    }
}

// Empty when the name cannot serve as a folder; names such as ".." are refused before any path is
// built.
std::optional<std::string> ReplaySession::SongFolder(const std::string &song) {
    if (!ReplayFile::IsPlainName(song)) {
        return std::nullopt;
    }
    const std::string root = Engine::Paths::Join(Engine::Paths::PersistentDataPath(), "replays");
    return Engine::Paths::ResolveInside(root, song);
}

std::vector<std::string> ReplaySession::ListFor(const std::string &song) {
    std::vector<std::string> out;
    const auto folder = SongFolder(song);
    if (!folder) {
        return out;
    }
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(*folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && IsReplayName(name)) {
            out.push_back(entry.path().string());
        }
    }
    // Sorting through reverse iterators puts the newest first; the paths share one folder, so the
    // stamped names decide.
    std::sort(out.rbegin(), out.rend());
    return out;
}

bool ReplaySession::saveFailed() {
    return S().saveFailed;
}

const std::string &ReplaySession::lastWritten() {
    return S().lastWritten;
}

// Empty when this play has saved no replay, since OnChart clears lastWritten.
std::string ReplaySession::ReplayOfThisPlay() {
    const State &s = S();
    return s.watching ? s.watchedPath : s.lastWritten;
}

// With the flag off, later events are ignored and OnSongEnd writes nothing.
void ReplaySession::Abandon() {
    S().recording = false;
}

void ReplaySession::OnSongEnd(const char *result) {
    State &s = S();
    if (!s.recording) {
        return;
    }
    // Lane button events after the last frame's keys (the press that lost the song) end it.
    FlushTouches(s, std::nullopt, s.frameMs.value_or(0));
    s.recording = false;
    s.saveFailed = true; // until the file is written
    s.record.result = result;
    if (const LoadSong *song = LoadSong::instance) {
        s.record.score = song->score.stats.currentScore;
        s.record.sickHits = song->score.stats.totalSickHits;
        s.record.judged = song->score.stats.totalNoteHits;
    }
    const auto folder = SongFolder(s.record.song);
    if (!folder) {
        Engine::Log::Error("Replay not saved: the song name \"" + s.record.song +
                           "\" is not a valid folder name.");
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    // Two games ending in the same millisecond (two instances of the game) get two names:
    // a name is taken only where no file holds it, in the same step that writes it.
    const std::string stamp = StampName();
    const std::string bytes = ReplayFile::Write(s.record);
    std::string path;
    std::string failed;
    bool taken = true;
    for (int n = 1; taken && failed.empty(); ++n) {
        std::string name = stamp;
        if (n > 1) {
            name += '-';
            name += std::to_string(n);
        }
        name += kExtension;
        path = Engine::Paths::Join(*folder, name);
        failed = AtomicFile::WriteNew(path, bytes, &taken);
    }
    if (!failed.empty()) {
        Engine::Log::Error("Replay not saved: " + failed);
        return;
    }
    s.lastWritten = path;
    s.saveFailed = false;
    Engine::Log::Info("Replay saved: " + path);
    Prune(*folder);
}

} // namespace Marrowbeat
