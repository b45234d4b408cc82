// A key pressed on a real X display while the main thread is busy keeps the X server's own
// moment of the press, not the moment the game got round to reading it.
#include "common/VirtualDisplay.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformClock.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Engine::Platform;

namespace {

// The main thread at work for this long: events wait unread meanwhile.
void Busy(int64_t ns) {
    const int64_t until = NowNanoseconds() + ns;
    while (NowNanoseconds() < until) {
    }
}

// Polls until an event of the type comes (a second at most); its stamp and when it was read.
bool Await(EventType type, int code, int64_t &stamp, int64_t &read) {
    std::vector<Event> events;
    for (const int64_t until = NowNanoseconds() + 1'000'000'000; NowNanoseconds() < until;) {
        events.clear();
        PollEvents(events);
        read = NowNanoseconds();
        for (const Event &e : events) {
            if (e.type == type && (code < 0 || (e.code == code && e.down))) {
                stamp = e.timeNs;
                return true;
            }
        }
    }
    return false;
}

TEST(ServerStampTest, APressReadLateKeepsTheServersMoment) {
    if (MbTest::VirtualDisplay::Program().empty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh installs it)";
    MbTest::VirtualDisplay display("1280x800x24");
    ASSERT_TRUE(display.ok()) << display.error();
    const char *oldDriver = std::getenv("SDL_VIDEODRIVER");
    const std::string driver = oldDriver != nullptr ? oldDriver : "";
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    VideoConfig config;
    config.title = "stamps";
    config.canvasWidth = 640;
    config.canvasHeight = 360;
    config.renderer = RendererChoice::Software;
    std::string error;
    ASSERT_TRUE(InitVideo(config, error)) << error;

    Display *player = XOpenDisplay(display.name().c_str());
    ASSERT_NE(player, nullptr);
    // The pointer over the window (the focus follows it), moved about while the game reads
    // promptly: the server's clock gets samples that came without delay.
    int64_t stamp = 0, read = 0;
    for (int i = 0; i < 20; ++i) {
        XTestFakeMotionEvent(player, -1, 600 + i, 380 + i, 0);
        XFlush(player);
        Await(EventType::PointerMove, -1, stamp, read);
    }
    const ::KeyCode key = XKeysymToKeycode(player, XK_j);
    for (int press = 0; press < 3; ++press) {
        const int64_t sent = NowNanoseconds();
        XTestFakeKeyEvent(player, key, True, 0);
        XFlush(player);
        Busy(150'000'000);
        ASSERT_TRUE(Await(EventType::Key, 'j', stamp, read)) << press;
        // Read 150 ms late, stamped when the server made it (which a loaded machine may
        // delay somewhat), never before it was sent.
        EXPECT_GE(stamp, sent - 2'000'000) << press;
        EXPECT_LE(stamp, sent + 75'000'000) << press;
        EXPECT_GE(read - stamp, 75'000'000) << press;
        XTestFakeKeyEvent(player, key, False, 0);
        XFlush(player);
        Await(EventType::Key, -2, stamp, read);
    }
    XCloseDisplay(player);
    ShutdownVideo();
    ::setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
}

} // namespace
