// Scripted headless runs of the tools: a script built line by line, one step every 100 ms.
#pragma once

#include "common/GameProcess.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MbTest {

// Seconds of silence as 48 kHz stereo 16-bit WAV (the audio loader takes WAV too).
inline std::vector<std::uint8_t> SilentWav(int seconds) {
    const std::uint32_t frames = 48000u * static_cast<std::uint32_t>(seconds);
    const std::uint32_t data = frames * 4;
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    };
    for (char c : std::string("RIFF")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    put(36 + data, 4);
    for (char c : std::string("WAVEfmt ")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(48000, 4);
    put(48000 * 4, 4);
    put(4, 2);
    put(16, 2);
    for (char c : std::string("data")) {
        out.push_back(static_cast<std::uint8_t>(c));
    }
    put(data, 4);
    out.resize(out.size() + data, 0);
    return out;
}

// A shell command that runs one of our programs, under the emulator in a cross build.
inline std::string EmulatedCommand(const std::string &program) {
    const std::string emulate = MB_TEST_EMULATE;
    return emulate.empty() ? program : emulate + " " + program;
}

// The shell command that runs mbtool of this build.
inline std::string MbtoolCommand() {
    return EmulatedCommand(std::string(MB_BINARY_DIR) + "/bin/mbtool");
}

// What a command prints on its standard output.
inline std::string Capture(const std::string &command) {
    std::string out;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            out.append(buffer, n);
        }
        pclose(pipe);
    }
    return out;
}

// A sheet of nine 40 x 60 frames in a row: idle (3), Sing Left (2), Sing Down, Sing Up (2),
// Sing Right; the image is 360 x 60.
inline std::string CharacterSheetXml(const std::string &image) {
    const char *frames[] = {"idle0",      "idle1",    "idle2",    "Sing Left0", "Sing Left1",
                            "Sing Down0", "Sing Up0", "Sing Up1", "Sing Right0"};
    std::string xml = "<TextureAtlas imagePath=\"" + image + "\">\n";
    for (int i = 0; i < 9; ++i) {
        xml += "  <SubTexture name=\"" + std::string(frames[i]) + "\" x=\"" +
               std::to_string(i * 40) + "\" y=\"0\" width=\"40\" height=\"60\"/>\n";
    }
    return xml + "</TextureAtlas>\n";
}

struct ToolRun {
    int exitCode = -1;
    std::string log;
    bool Has(const std::string &text) const { return log.find(text) != std::string::npos; }
};

// Steps are spaced so that every click, key and typed text lands in a frame of its own.
class ToolScript {
public:
    explicit ToolScript(int startMs = 500) : ms_(startMs) {}

    ToolScript &Line(const std::string &event) {
        lines_.push_back(std::to_string(ms_) + " " + event);
        ms_ += 100;
        return *this;
    }
    ToolScript &Click(const std::string &label) { return Line("gui click " + label); }
    ToolScript &Key(const std::string &key) {
        lines_.push_back(std::to_string(ms_) + " key down " + key);
        lines_.push_back(std::to_string(ms_ + 50) + " key up " + key);
        ms_ += 100;
        return *this;
    }
    // Click a field, type into it (its old text is selected, so it is replaced), Return.
    ToolScript &Type(const std::string &field, const std::string &text) {
        Click(field);
        Line("text " + text);
        return Key("Return");
    }
    // Ctrl held around one key.
    ToolScript &Ctrl(const std::string &key) {
        lines_.push_back(std::to_string(ms_) + " key down LeftControl");
        lines_.push_back(std::to_string(ms_ + 20) + " key down " + key);
        lines_.push_back(std::to_string(ms_ + 50) + " key up " + key);
        lines_.push_back(std::to_string(ms_ + 70) + " key up LeftControl");
        ms_ += 100;
        return *this;
    }
    // A mouse drag in screen pixels, in a few moves.
    ToolScript &Drag(int x0, int y0, int x1, int y1) {
        Line("pointer down -1 " + std::to_string(x0) + " " + std::to_string(y0));
        for (int i = 1; i <= 3; ++i) {
            Line("pointer move -1 " + std::to_string(x0 + (x1 - x0) * i / 3) + " " +
                 std::to_string(y0 + (y1 - y0) * i / 3));
        }
        return Line("pointer up -1 " + std::to_string(x1) + " " + std::to_string(y1));
    }
    ToolScript &Wait(int ms) {
        ms_ += ms;
        return *this;
    }
    int now() const { return ms_; }
    // A --screenshot-at value for the frame shortly after the last step.
    std::string ShotAtEnd(const std::string &file) const {
        return std::to_string((ms_ + 150) / 1000.0) + ":" + file;
    }
    const std::vector<std::string> &lines() const { return lines_; }

private:
    int ms_;
    std::vector<std::string> lines_;
};

// Runs the game headless in `scene` with the script; screenshots as "SECONDS:FILE".
inline ToolRun RunTool(const std::filesystem::path &root, const std::string &scene,
                       const ToolScript &script, const std::vector<std::string> &screenshots = {},
                       const std::string &tag = "run") {
    namespace fs = std::filesystem;
    fs::create_directories(root / "data");
    const fs::path scriptPath = root / (tag + ".script");
    {
        std::ofstream out(scriptPath);
        for (const std::string &line : script.lines()) {
            out << line << "\n";
        }
        out << script.now() + 300 << " quit\n";
    }
    const fs::path logFile = root / (tag + ".log");
    std::vector<std::string> args = {
        MB_GAME_EXE,  "--headless",
        "--frames",   std::to_string((script.now() + 2000) * 60 / 1000),
        "--data-dir", (root / "data").string(),
        "--assets",   (fs::path(MB_BINARY_DIR) / "assets").string(),
        "--script",   scriptPath.string()};
    if (!scene.empty()) {
        args.push_back("--scene");
        args.push_back(scene);
    }
    for (const std::string &shot : screenshots) {
        args.push_back("--screenshot-at");
        args.push_back(shot);
    }
    ToolRun run;
    run.exitCode = RunGameProcess(args, logFile.string());
    std::ifstream in(logFile);
    std::stringstream text;
    text << in.rdbuf();
    run.log = text.str();
    return run;
}

} // namespace MbTest
