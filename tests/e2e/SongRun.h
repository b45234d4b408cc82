// Helpers of the song end-to-end tests: one headless run of the game with a script and the
// judgement log, the fields of judgement lines, and the user's notes of a chart.
#pragma once

#include "chart/ZibSong.h"
#include "gameplay/LaneMapping.h"
#include "gameplay/NoteLayout.h"

#include "common/GameProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MbTest {

namespace fs = std::filesystem;
using Marrowbeat::LaneMapping;
using Marrowbeat::ZibSong;

struct GameRun {
    int exitCode = -1;
    std::string log;        // what the game logged
    std::string judgements; // the judgement log
    std::vector<std::string> Lines(const std::string &prefix) const {
        std::vector<std::string> out;
        std::istringstream in(judgements);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(prefix, 0) == 0) {
                out.push_back(line);
            }
        }
        return out;
    }
};

// A word "key=value" of a judgement line.
inline std::string Field(const std::string &line, const std::string &key) {
    const std::string k = " " + key + "=";
    const auto at = line.find(k);
    if (at == std::string::npos) {
        return "";
    }
    const auto start = at + k.size();
    return line.substr(start, line.find(' ', start) - start);
}

inline long long Number(const std::string &line, const std::string &key) {
    return std::atoll(Field(line, key).c_str());
}

inline std::string ReadText(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Note {
    float time;
    int lane;
    bool hold; // a hold piece
};

// The user's notes of a chart (head notes and hold pieces), by time.
inline std::vector<Note> PlayerNotes(const std::string &chartPath) {
    ZibSong song(chartPath, ZibSong::DataReadType::AsLocalFile);
    const float step = 60.0f / static_cast<float>(song.Bpm()) * 1000.0f * 0.25f;
    std::vector<Note> out;
    for (const auto &section : song.Sections) {
        for (const auto &n : section.Notes) {
            const auto where =
                LaneMapping::Map(static_cast<int>(n->Type), section.MustHitSection());
            if (where.side != 1) {
                continue;
            }
            const float t = n->Time.ToFloat();
            out.push_back({t, where.lane, false});
            const int pieces = Marrowbeat::NoteLayout::HoldPieceCount(n->Length.ToFloat(), step);
            for (int i = 1; i <= pieces; ++i) {
                out.push_back(
                    {Marrowbeat::NoteLayout::HoldPieceTime(t, step, i), where.lane, true});
            }
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Note &a, const Note &b) { return a.time < b.time; });
    return out;
}

inline const char *const kLaneKeys[4] = {"LeftArrow", "DownArrow", "UpArrow", "RightArrow"};

// Runs the game headless on `data` with the script and the judgement log kept under root
// (files named after tag).
inline GameRun RunSong(const fs::path &root, const fs::path &assets, const fs::path &data,
                       const std::vector<std::string> &options, const std::string &script,
                       int frames, const std::string &tag) {
    fs::create_directories(data);
    const fs::path scriptFile = root / (tag + ".script");
    std::ofstream(scriptFile) << script;
    const fs::path judgements = root / (tag + ".judgements");
    const fs::path logFile = root / (tag + ".log");
    std::vector<std::string> args = {
        MB_GAME_EXE,  "--headless",        "--frames",        std::to_string(frames),
        "--data-dir", data.string(),       "--assets",        assets.string(),
        "--script",   scriptFile.string(), "--judgement-log", judgements.string()};
    args.insert(args.end(), options.begin(), options.end());
    GameRun run;
    run.exitCode = RunGameProcess(args, logFile.string());
    run.log = ReadText(logFile);
    run.judgements = ReadText(judgements);
    return run;
}

// The engine clock (ms) at which the stopwatch of the song read 0.
inline long long Zero(const GameRun &run) {
    const auto z = run.Lines("zero ");
    return z.empty() ? -1 : Number(z.front(), "clock");
}

// Script lines that answer the results screen of the run's nth ended song with Return, half a
// second after it came up (a headless run is the same every time, so a first run tells when
// the screen comes up in the next one). Empty when the run showed no such screen.
inline std::string ReturnAfterResults(const GameRun &run, std::size_t nth = 0) {
    // "results song=... clock=MS"; "results closed" when the screen is left.
    const auto shown = run.Lines("results song=");
    if (nth >= shown.size()) {
        return "";
    }
    const long long at = Number(shown[nth], "clock") + 500;
    return std::to_string(at) + " key down Return\n" + std::to_string(at + 50) + " key up Return\n";
}

// Frames enough to reach a few seconds past the answer to the results screen.
inline int FramesPastResults(const GameRun &run, std::size_t nth = 0) {
    const auto shown = run.Lines("results song=");
    const long long at = nth < shown.size() ? Number(shown[nth], "clock") : 0;
    return static_cast<int>((at + 4000) * 60 / 1000);
}

// The running test's name as a folder name (a parameterised test's name holds a '/').
inline std::string TestFolderName() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

// A script that taps every head note of the first `untilMs` of a chart, 30 ms each, with
// `verb` ("key" or "pad") and the name of each lane's key or button; the notes tapped per lane
// and the moment of the last tap.
struct HeadNoteTaps {
    std::string script;
    int played[4] = {0, 0, 0, 0};
    long long last = 0;
};

inline HeadNoteTaps TapHeadNotes(const std::vector<Note> &notes, long long zero,
                                 const std::string &verb, const char *const names[4],
                                 float untilMs) {
    HeadNoteTaps taps;
    for (const Note &n : notes) {
        if (n.hold || n.time > untilMs) {
            continue;
        }
        const long long at = zero + static_cast<long long>(n.time);
        taps.script += std::to_string(at) + " " + verb + " down " + names[n.lane] + "\n" +
                       std::to_string(at + 30) + " " + verb + " up " + names[n.lane] + "\n";
        taps.played[n.lane] += 1;
        taps.last = at;
    }
    return taps;
}

// The player's head notes rated Sick in a run, per lane.
inline std::array<int, 4> SickHeadHits(const GameRun &run) {
    std::array<int, 4> hits{};
    for (const std::string &line : run.Lines("hit side=1")) {
        if (Number(line, "hold") == 0 && Field(line, "rating") == "Sick") {
            hits[static_cast<std::size_t>(Number(line, "lane"))] += 1;
        }
    }
    return hits;
}

} // namespace MbTest
