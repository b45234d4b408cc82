// The ads in the real game against a server on 127.0.0.1: the banner in the headless main
// menu, and a page shown over the game window on a virtual X display.
#include "characters/TestImages.h"
#include "common/GameProcess.h"
#include "common/LocalHttpServer.h"
#include "common/VirtualDisplay.h"

#include "engine/render/ImageDecoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The banner: plain magenta, four times as wide as high (as the widget).
std::string BannerPng() {
    std::vector<std::uint8_t> png = MbTest::SolidPng(720, 180, {224, 32, 192, 255});
    return std::string(png.begin(), png.end());
}

const char *kPage = R"(<!doctype html><html><body style="margin:0;background:#1e6fd9;
color:white;font:48px sans-serif;height:100vh"><p style="margin:80px">Week 8 is out: play
it now</p></body></html>)";

std::string ReadAll(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs xdotool on the display; what it says goes to xdotool.log in the test's folder.
int RunX(const MbTest::VirtualDisplay &display, const std::string &arguments) {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string log =
        (fs::path(MB_BINARY_DIR) / "e2e-ads" / info->name() / "xdotool.log").string();
    const std::string command =
        "DISPLAY=" + display.name() + " /usr/bin/xdotool " + arguments + " >>'" + log + "' 2>&1";
    return std::system(command.c_str());
}

// What xdotool prints, its last line break taken off.
std::string XOutput(const MbTest::VirtualDisplay &display, const std::string &arguments) {
    const std::string command =
        "DISPLAY=" + display.name() + " /usr/bin/xdotool " + arguments + " 2>/dev/null";
    std::string out;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
            out += buffer;
        }
        ::pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

class AdsE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(MB_BINARY_DIR) / "e2e-ads" / info->name();
        fs::remove_all(root);
        fs::create_directories(root / "data");
        server.Route("/zib/quenby/banner/banner.json",
                     {200, "OK",
                      R"({"show_banner":true,"change_interval":30,"banners":[{"image":")" +
                          server.Url("/banner.png") + R"(","link":"https://mods.example/"}]})",
                      "Content-Type: application/json\r\n", false});
        server.Route("/banner.png", {200, "OK", BannerPng(), "Content-Type: image/png\r\n", false});
        server.Route("/page.html", {200, "OK", kPage, "Content-Type: text/html\r\n", false});
        server.Route("/ad_config.json",
                     {200, "OK",
                      R"({"adPatternMode":1,"orientationMode":1,"clickMode":0,"displayUrl":")" +
                          server.Url("/page.html") + R"(","clickUrl":""})",
                      "Content-Type: application/json\r\n", false});
        // The game's settings point the ads at this server.
        std::ofstream settings(root / "data" / "settings.txt");
        settings << "marrowbeat-settings 1\nstring\tadServer\t" << server.Url("") << "\n";
    }

    // Keys as "MS key down|up NAME" presses of 50 ms.
    fs::path Script(const std::vector<std::pair<int, std::string>> &presses) {
        const fs::path script = root / "keys.script";
        std::ofstream out(script);
        for (const auto &[ms, key] : presses) {
            out << ms << " key down " << key << "\n" << ms + 50 << " key up " << key << "\n";
        }
        return script;
    }

    // Starts the game in a real window on the display (standard error to game.log), with the
    // extra NAME=VALUE entries in its environment; 0 when it could not start.
    pid_t StartOnDisplay(const MbTest::VirtualDisplay &display, const fs::path &script,
                         const std::vector<std::string> &extraEnv = {}) {
        const fs::path log = root / "game.log";
        std::vector<std::string> args = {MB_GAME_EXE,
                                         "--frames",
                                         "100000",
                                         "--data-dir",
                                         (root / "data").string(),
                                         "--assets",
                                         (fs::path(MB_BINARY_DIR) / "assets").string(),
                                         "--script",
                                         script.string()};
        std::vector<std::string> env;
        for (char **e = environ; *e != nullptr; ++e) {
            std::string entry = *e;
            // CI=true would make the game run headless: this run is about a real window.
            if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SDL_VIDEODRIVER=", 0) != 0 &&
                entry.rfind("SDL_AUDIODRIVER=", 0) != 0 &&
                entry.rfind("WAYLAND_DISPLAY=", 0) != 0 && entry.rfind("CI=", 0) != 0 &&
                entry.rfind("PATH=", 0) != 0) {
                env.push_back(entry);
            }
        }
        env.push_back("DISPLAY=" + display.name());
        env.push_back("SDL_VIDEODRIVER=x11");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back("MB_NETWORK_REACHABILITY=lan");
        const char *path = std::getenv("PATH");
        std::string pathEntry = "PATH=" + std::string(path != nullptr ? path : "/usr/bin:/bin");
        for (const std::string &e : extraEnv) {
            if (e.rfind("PATH=", 0) == 0) {
                pathEntry = e;
            } else {
                env.push_back(e);
            }
        }
        env.push_back(pathEntry);
        std::vector<char *> argv, envp;
        for (auto &a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (auto &e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t game = 0;
        if (posix_spawn(&game, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            game = 0;
        }
        posix_spawn_file_actions_destroy(&actions);
        return game;
    }

    // Waits for a line in the game's log (the game runs on the real clock here).
    bool WaitForLine(const std::string &line, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadAll(root / "game.log").find(line) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // Waits for the page to load, then for it to show: it shows on entering the main menu
    // once loaded, so on a loaded machine, where it loads late, freeplay and back enter the
    // main menu again (keys to the game's window, under the pointer).
    bool AwaitShownPage(const MbTest::VirtualDisplay &display) {
        if (!WaitForLine("Interstitial page ready", 120)) {
            return false;
        }
        for (int i = 0; i < 4 && !WaitForLine("Interstitial shown", 3); ++i) {
            RunX(display, "mousemove 5 5 key Down");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            RunX(display, "key Return");
            std::this_thread::sleep_for(std::chrono::milliseconds(2500));
            RunX(display, "key Escape");
        }
        return WaitForLine("Interstitial shown", 30);
    }

    fs::path root;
    MbTest::LocalHttpServer server;
};

// The colour at (x, y) from the top of an RGBA image.
std::array<int, 3> At(const Engine::ImagePixels &image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
}

std::string Shown(std::array<int, 3> c) {
    return "rgb(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) +
           ")";
}

bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 24) {
    for (int k = 0; k < 3; ++k) {
        if (std::abs(a[k] - b[k]) > tolerance) {
            return false;
        }
    }
    return true;
}

// An X window dump (xwd's format, ZPixmap, 24 or 32 bits a pixel) as RGBA rows.
std::optional<Engine::ImagePixels> ReadXwd(const std::string &bytes) {
    auto card = [&](std::size_t i) -> std::uint32_t {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data()) + i * 4;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    };
    if (bytes.size() < 100) {
        return std::nullopt;
    }
    const std::uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5),
                        byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12),
                        redMask = card(14), greenMask = card(15), blueMask = card(16),
                        colours = card(19);
    if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || width > 8192 ||
        height == 0 || height > 8192) {
        return std::nullopt;
    }
    const std::size_t pixels = headerSize + std::size_t{colours} * 12;
    if (bytes.size() < pixels + std::size_t{bytesPerLine} * height) {
        return std::nullopt;
    }
    auto channel = [](std::uint32_t value, std::uint32_t mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1u) == 0) {
            mask >>= 1;
            ++shift;
        }
        return static_cast<std::uint8_t>(((value >> shift) & mask) * 255 / (mask ? mask : 1));
    };
    Engine::ImagePixels out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgba.resize(std::size_t{width} * height * 4);
    const std::size_t step = bitsPerPixel / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const auto *p = reinterpret_cast<const unsigned char *>(bytes.data()) + pixels +
                            std::size_t{y} * bytesPerLine + x * step;
            std::uint32_t v = 0;
            for (std::size_t b = 0; b < step; ++b) {
                v |= std::uint32_t{p[b]} << (byteOrder == 0 ? 8 * b : 8 * (step - 1 - b));
            }
            std::uint8_t *o = &out.rgba[(std::size_t{y} * width + x) * 4];
            o[0] = channel(v, redMask);
            o[1] = channel(v, greenMask);
            o[2] = channel(v, blueMask);
            o[3] = 255;
        }
    }
    return out;
}

} // namespace

TEST_F(AdsE2ETest, TheHeadlessMainMenuShowsTheBannerFromTheServer) {
    ::setenv("MB_NETWORK_REACHABILITY", "lan", 1);
    const fs::path shot = root / "menu-banner.png";
    const fs::path log = root / "game.log";
    // Headless frames pass as fast as the machine runs them, the banner's two requests in real
    // time: a picture late in the run gives a loaded machine the time to bring them.
    std::vector<std::string> args = {
        MB_GAME_EXE,       "--headless",
        "--frames",        "60000",
        "--data-dir",      (root / "data").string(),
        "--assets",        (fs::path(MB_BINARY_DIR) / "assets").string(),
        "--script",        Script({{500, "Return"}}).string(),
        "--screenshot-at", "990:" + shot.string()};
    ASSERT_EQ(MbTest::RunGameProcess(args, log.string()), 0) << ReadAll(log);
    ::unsetenv("MB_NETWORK_REACHABILITY");

    std::string error;
    std::optional<Engine::ImagePixels> image = Engine::DecodeImageFile(shot.string(), &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width, 1280);
    // The banner sits in the top right corner, 360 x 90, 12 px from both edges.
    EXPECT_TRUE(Near(At(*image, 1088, 57), {224, 32, 192}));
    EXPECT_TRUE(Near(At(*image, 920, 90), {224, 32, 192}));
    EXPECT_FALSE(Near(At(*image, 640, 300), {224, 32, 192})) << "only the banner is magenta";
    const auto requests = server.requests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "/banner.png"), requests.end());
}

TEST_F(AdsE2ETest, OnARealDisplayThePageShowsOverTheGameWithItsBarAndCloseButton) {
#ifdef MB_NO_WEB_VIEW
    GTEST_SKIP() << "this build has no web view";
#endif
    if (MbTest::VirtualDisplay::Program().empty() || ::access("/usr/bin/xwd", X_OK) != 0) {
        GTEST_SKIP() << "Xvfb or xwd is not installed (scripts/install-deps.sh installs both)";
    }
    MbTest::VirtualDisplay display("1280x800x24");
    ASSERT_TRUE(display.ok()) << display.error();

    const fs::path log = root / "game.log";
    // Title and main menu: the page fetched at start shows on entering the main menu, or
    // (on a slow machine) after freeplay and back.
    const pid_t game = StartOnDisplay(
        display,
        Script({{500, "Return"}, {3200, "DownArrow"}, {3500, "Return"}, {6500, "Escape"}}));
    ASSERT_NE(game, 0);
    const bool shown = ::access("/usr/bin/xdotool", X_OK) == 0
                           ? AwaitShownPage(display)
                           : WaitForLine("Interstitial shown", 90);
    // Dumps the screen until WebKit has painted the page and the bar has started to fill (a
    // loaded machine paints late).
    fs::path dump = root / "interstitial.xwd";
    std::optional<Engine::ImagePixels> screen;
    const int top = 40; // the 1280 x 720 game window is centred on the 1280 x 800 screen
    for (int attempt = 0; shown && attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        std::string command = "/usr/bin/xwd -root -silent -display " + display.name() + " -out '" +
                              dump.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        screen = ReadXwd(ReadAll(dump));
        if (screen && screen->width == 1280 && screen->height == 800 &&
            Near(At(*screen, 640, top + 400), {0x1e, 0x6f, 0xd9}) &&
            Near(At(*screen, 90, top + 68), {250, 204, 92}, 40)) {
            break;
        }
    }
    ::kill(game, SIGTERM);
    int status = 0;
    ::waitpid(game, &status, 0);
    ASSERT_TRUE(shown) << ReadAll(log);
    ASSERT_TRUE(screen) << "no readable screen dump";
    ASSERT_EQ(screen->width, 1280);
    ASSERT_EQ(screen->height, 800);
    // The page fills the game window from 100 px under its top; the band above holds the
    // progress bar and the close button.
    EXPECT_TRUE(Near(At(*screen, 640, top + 400), {0x1e, 0x6f, 0xd9}))
        << "the page " << Shown(At(*screen, 640, top + 400));
    EXPECT_TRUE(Near(At(*screen, 1200, top + 600), {0x1e, 0x6f, 0xd9}))
        << "the page " << Shown(At(*screen, 1200, top + 600));
    EXPECT_FALSE(Near(At(*screen, 640, top + 20), {0x1e, 0x6f, 0xd9})) << "the band";
    // The bar has started filling from its left end (amber).
    EXPECT_TRUE(Near(At(*screen, 90, top + 68), {250, 204, 92}, 40))
        << "the progress bar " << Shown(At(*screen, 90, top + 68));
    // The close button's label at the band's right end (the button is dimmed until usable).
    int light = 0;
    for (int y = top + 30; y < top + 70; ++y) {
        for (int x = 1160; x < 1260; ++x) {
            light += Near(At(*screen, x, y), {240, 240, 240}, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(light, 40) << "the close button";
    if (HasFailure()) {
        std::ifstream in(dump, std::ios::binary);
        std::ofstream(root / "failed.xwd", std::ios::binary) << in.rdbuf();
    }
}

namespace {

// A window size the page is shown at, and how the test closes it.
struct WindowCase {
    const char *name;
    int width;
    int height;
    // Resized only once the page shows (else before it comes).
    bool resizeWhileShown;
    // Escape instead of a click on Close.
    bool closeWithEscape;
};

const WindowCase kWindows[] = {
    {"Window1280x720", 1280, 720, false, false},
    {"Window1280x1024", 1280, 1024, false, true},
    {"Window1000x720", 1000, 720, true, false},
    {"Window1600x900", 1600, 900, false, true},
};

// A page that tries to open links by itself, as it loads and ten thousand times a second;
// all of it is one link to the advertiser.
const char *kPushyPage = R"(<!doctype html><html><body style="margin:0;background:#1e6fd9">
<a href="https://ads.example/offer" style="display:block;height:100vh;color:white;
font:48px sans-serif">Week 8 is out: play it now</a><script>
var post = function (t) { window.webkit.messageHandlers.marrowbeat.postMessage(t); };
for (var i = 0; i < 30; ++i) post('open_link:https://evil.example/onload' + i);
setInterval(function () {
  for (var i = 0; i < 100; ++i) post('open_link:https://evil.example/flood');
}, 10);
</script></body></html>)";

std::size_t Lines(const fs::path &file) {
    const std::string text = ReadAll(file);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

long ResidentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

class AdsWindowE2ETest : public AdsE2ETest, public ::testing::WithParamInterface<WindowCase> {};

} // namespace

TEST_P(AdsWindowE2ETest, ThePageSitsUnderTheBandAndCloseWorksWhereItIsDrawn) {
#ifdef MB_NO_WEB_VIEW
    GTEST_SKIP() << "this build has no web view";
#endif
    if (MbTest::VirtualDisplay::Program().empty() || ::access("/usr/bin/xwd", X_OK) != 0 ||
        ::access("/usr/bin/xdotool", X_OK) != 0) {
        GTEST_SKIP() << "Xvfb, xwd or xdotool is not installed (scripts/install-deps.sh)";
    }
    const WindowCase &c = GetParam();
    MbTest::VirtualDisplay display(std::to_string(c.width) + "x" + std::to_string(c.height) +
                                   "x24");
    ASSERT_TRUE(display.ok()) << display.error();
    server.Route("/page.html", {200, "OK", kPushyPage, "Content-Type: text/html\r\n", false});
    server.Route("/ad_config.json",
                 {200, "OK",
                  R"({"adPatternMode":1,"orientationMode":1,"clickMode":1,"displayUrl":")" +
                      server.Url("/page.html") + R"(","clickUrl":""})",
                  "Content-Type: application/json\r\n", false});
    // The browser the game starts is a stand-in that writes down what it was asked to open.
    const fs::path bin = root / "bin";
    const fs::path launches = root / "launches.txt";
    fs::create_directories(bin);
    {
        std::ofstream opener(bin / "xdg-open");
        opener << "#!/bin/sh\necho \"$@\" >> '" << launches.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char *path = std::getenv("PATH");
    const pid_t game =
        StartOnDisplay(display, Script({{500, "Return"}}),
                       {"PATH=" + bin.string() + ":" + (path != nullptr ? path : "/usr/bin:/bin")});
    ASSERT_NE(game, 0);
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } stop{game};

    // The game's window is the only one shown until the page is: make it the screen's size,
    // as fullscreen would, before the page comes or while it shows. (The game may make its
    // window again while it chooses a renderer: found once the title is up, and asked again
    // if it went.)
    ASSERT_TRUE(WaitForLine("menu opened on the title", 120)) << ReadAll(root / "game.log");
    std::string window;
    auto resize = [&] {
        for (int tries = 0; tries < 10; ++tries) {
            window = XOutput(display, "search --sync --onlyvisible --name '^Marrowbeat$'");
            if (!window.empty() && window.find('\n') == std::string::npos &&
                RunX(display, "windowmove " + window + " 0 0 windowsize " + window + " " +
                                  std::to_string(c.width) + " " + std::to_string(c.height)) == 0) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        return false;
    };
    if (c.resizeWhileShown) {
        window = XOutput(display, "search --sync --onlyvisible --name '^Marrowbeat$'");
        ASSERT_EQ(window.find('\n'), std::string::npos) << "one window: " << window;
    } else {
        ASSERT_TRUE(resize()) << ReadAll(root / "xdotool.log");
    }
    ASSERT_TRUE(AwaitShownPage(display)) << ReadAll(root / "game.log");
    const auto shownAt = std::chrono::steady_clock::now();
    const long memoryAtShow = ResidentKilobytes(game);
    if (c.resizeWhileShown) {
        // Both windows show now: the game's is the one found before the page.
        ASSERT_EQ(RunX(display, "windowmove " + window + " 0 0 windowsize " + window + " " +
                                    std::to_string(c.width) + " " + std::to_string(c.height)),
                  0)
            << ReadAll(root / "xdotool.log");
    }

    // Where the game's 1280 x 720 picture lies in the window, as the renderer letterboxes it.
    const double scale = std::min(c.width / 1280.0, c.height / 720.0);
    const int pictureWidth = static_cast<int>(1280 * scale);
    const int pictureHeight = static_cast<int>(720 * scale);
    const int left = (c.width - pictureWidth) / 2;
    const int top = (c.height - pictureHeight) / 2;
    auto x = [&](double logical) { return left + static_cast<int>(logical * scale); };
    auto y = [&](double logical) { return top + static_cast<int>(logical * scale); };
    const std::array<int, 3> page{0x1e, 0x6f, 0xd9};
    const std::array<int, 3> band{31, 23, 43};

    // Pictures of the screen until one shows what is asked (a loaded machine paints late).
    const fs::path dump = root / "interstitial.xwd";
    std::optional<Engine::ImagePixels> screen;
    auto picture = [&](const std::function<bool()> &shows, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        do {
            const std::string command = "/usr/bin/xwd -root -silent -display " + display.name() +
                                        " -out '" + dump.string() + "'";
            if (std::system(command.c_str()) == 0) {
                screen = ReadXwd(ReadAll(dump));
            }
            if (screen && screen->width == c.width && screen->height == c.height && shows()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    };
    // WebKit has painted the page where it belongs.
    // (After a resize the view follows within a few frames.)
    picture(
        [&] {
            return Near(At(*screen, x(1000), y(400)), page) &&
                   Near(At(*screen, x(640), y(10)), band) &&
                   Near(At(*screen, x(640), y(95)), band) &&
                   Near(At(*screen, x(1000), y(106)), page);
        },
        20);
    ASSERT_TRUE(screen) << "no readable screen dump";
    // The band: its colour from the picture's top to 100 game pixels down, the page right
    // under it to the picture's bottom, nothing of the page in the band.
    EXPECT_TRUE(Near(At(*screen, x(640), y(10)), band)) << Shown(At(*screen, x(640), y(10)));
    EXPECT_TRUE(Near(At(*screen, x(640), y(95)), band)) << Shown(At(*screen, x(640), y(95)));
    EXPECT_TRUE(Near(At(*screen, x(1000), y(106)), page)) << Shown(At(*screen, x(1000), y(106)));
    EXPECT_TRUE(Near(At(*screen, x(20), y(700)), page)) << Shown(At(*screen, x(20), y(700)));
    EXPECT_TRUE(Near(At(*screen, x(1260), y(700)), page)) << Shown(At(*screen, x(1260), y(700)));
    // The close button's label where the band draws it.
    int light = 0;
    for (int py = y(30); py < y(70); ++py) {
        for (int px = x(1160); px < x(1260); ++px) {
            light += Near(At(*screen, px, py), {240, 240, 240}, 40) ? 1 : 0;
        }
    }
    EXPECT_GT(light, static_cast<int>(30 * scale * scale)) << "the close button";
    if (top > 2) {
        EXPECT_FALSE(Near(At(*screen, x(640), top - 2), page)) << "the bar above the picture";
    }
    if (HasFailure()) {
        std::ifstream in(dump, std::ios::binary);
        std::ofstream(root / "failed.xwd", std::ios::binary) << in.rdbuf();
    }

    const std::string closeAt = std::to_string(x(1210)) + " " + std::to_string(y(50));
    // Close before it is enabled does nothing (and opens nothing).
    if (std::chrono::steady_clock::now() - shownAt < std::chrono::seconds(7)) {
        ASSERT_EQ(RunX(display, "mousemove " + closeAt + " click 1"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        EXPECT_EQ(ReadAll(root / "game.log").find("Interstitial closed"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(launches)) << "the page opened " << ReadAll(launches);

    // A click on the page opens the advertiser's link, once.
    ASSERT_EQ(RunX(display, "mousemove " + std::to_string(x(640)) + " " + std::to_string(y(400)) +
                                " click 1"),
              0);
    for (int i = 0; i < 100 && Lines(launches) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(Lines(launches), 1u) << ReadAll(launches) << ReadAll(root / "game.log");

    // Once Close works (its bar full), it (or Escape) closes the page.
    const std::array<int, 3> amber{250, 204, 92};
    ASSERT_TRUE(picture([&] { return Near(At(*screen, x(1110), y(68)), amber, 40); }, 60))
        << "the bar never filled: " << Shown(At(*screen, x(1110), y(68)));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (c.closeWithEscape) {
        ASSERT_EQ(RunX(display, "key Escape"), 0);
    } else {
        ASSERT_EQ(RunX(display, "mousemove " + closeAt + " click 1"), 0);
    }
    EXPECT_TRUE(WaitForLine("Interstitial closed", 10)) << ReadAll(root / "game.log");
    EXPECT_EQ(Lines(launches), 1u) << ReadAll(launches);
    // Ten thousand messages a second for the whole show: the game's memory stays put. (The
    // sanitizer build keeps freed memory in quarantine, hundreds of megabytes of it, so there
    // the figure says nothing.)
#if !defined(__SANITIZE_ADDRESS__)
    const long memoryAfter = ResidentKilobytes(game);
    EXPECT_LT(memoryAfter - memoryAtShow, 100 * 1024) << memoryAtShow << " -> " << memoryAfter;
#else
    (void)memoryAtShow;
#endif
}

INSTANTIATE_TEST_SUITE_P(Sizes, AdsWindowE2ETest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &param) {
                             return std::string(param.param.name);
                         });
