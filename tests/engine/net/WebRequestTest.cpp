#include "engine/net/WebRequest.h"
#include "engine/core/Files.h"
#include "engine/frame/FrameHooks.h"
#include "engine/log/Log.h"
#include "engine/net/FileUrl.h"

#include "common/LocalHttpServer.h"
#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

using Engine::FileUrl;
using Engine::Log;
using Engine::LogLevel;
using Engine::WebRequest;
using Engine::WebRequestResult;

namespace {

const std::string kPng("\x89PNG\r\n\x1a\n-rest-of-image", 22);

// Lets the worker finish, then delivers as a frame would.
void Finish(const WebRequest &request) {
    request.WaitForWorker();
    WebRequest::PumpCompleted();
    ASSERT_TRUE(request.isDone());
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.Route("/hello", {200, "OK", "hello, bones", "", false});
        server.Route("/gone", {404, "Not Found", "no such song", "", false});
        server.Route("/slow", {200, "OK", "", "", true});
        server.Route("/image.png", {200, "OK", kPng, "", false});
        server.Route("/moved", {302, "Found", "", "Location: /hello\r\n", false});
        server.Route("/to-file", {302, "Found", "", "Location: file:///etc/hostname\r\n", false});
    }
    void TearDown() override {
        // Nothing may be left for a later test to receive.
        WebRequest::Shutdown();
        EXPECT_EQ(WebRequest::pendingCount(), 0);
    }

    MbTest::ServicesTempFolder data;
    MbTest::LocalHttpServer server;
};

} // namespace

TEST_F(WebRequestTest, TextArrivesOnlyWhenDeliveredOnTheMainThread) {
    WebRequest request = WebRequest::Get(server.Url("/hello"));
    int calls = 0;
    request.OnComplete([&](const WebRequest &done) {
        ++calls;
        EXPECT_EQ(done.text(), "hello, bones");
    });
    request.WaitForWorker();
    // Finished on the worker, but not yet delivered: nothing is visible.
    EXPECT_FALSE(request.isDone());
    EXPECT_EQ(request.result(), WebRequestResult::InProgress);
    EXPECT_EQ(request.text(), "");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(WebRequest::pendingCount(), 1);

    WebRequest::PumpCompleted();
    ASSERT_TRUE(request.isDone());
    EXPECT_EQ(request.result(), WebRequestResult::Success);
    EXPECT_EQ(request.error(), "");
    EXPECT_EQ(request.text(), "hello, bones");
    EXPECT_EQ(request.responseCode(), 200);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(WebRequest::pendingCount(), 0);

    // A callback added afterwards runs at once; a second pump delivers nothing twice.
    request.OnComplete([&](const WebRequest &) { ++calls; });
    WebRequest::PumpCompleted();
    EXPECT_EQ(calls, 2);
}

TEST_F(WebRequestTest, TheFrameDeliversAndIdleFramesCarryNoHook) {
    using Engine::FrameHooks;
    using Engine::FramePhase;
    int idleHooks = FrameHooks::count(FramePhase::BeginFrame);
    WebRequest first = WebRequest::Get(server.Url("/hello"));
    WebRequest second = WebRequest::Get(server.Url("/gone"));
    EXPECT_EQ(FrameHooks::count(FramePhase::BeginFrame), idleHooks + 1);
    // Requests run side by side now: both must have finished before the frame delivers.
    first.WaitForWorker();
    second.WaitForWorker();
    FrameHooks::Run(FramePhase::BeginFrame);
    EXPECT_TRUE(first.isDone());
    EXPECT_TRUE(second.isDone());
    EXPECT_EQ(FrameHooks::count(FramePhase::BeginFrame), idleHooks);

    // A request made from a completion callback is still delivered by a later frame.
    WebRequest chained;
    WebRequest third = WebRequest::Get(server.Url("/hello"));
    third.OnComplete([&](const WebRequest &) { chained = WebRequest::Get(server.Url("/hello")); });
    third.WaitForWorker();
    FrameHooks::Run(FramePhase::BeginFrame);
    ASSERT_TRUE(chained);
    chained.WaitForWorker();
    FrameHooks::Run(FramePhase::BeginFrame);
    EXPECT_TRUE(chained.isDone());
    EXPECT_EQ(chained.text(), "hello, bones");
    EXPECT_EQ(FrameHooks::count(FramePhase::BeginFrame), idleHooks);
}

TEST_F(WebRequestTest, NotFoundIsAProtocolErrorWithTheBody) {
    Log::Capture capture;
    WebRequest request = WebRequest::Get(server.Url("/gone"));
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::ProtocolError);
    EXPECT_EQ(request.responseCode(), 404);
    EXPECT_NE(request.error().find("404"), std::string::npos) << request.error();
    EXPECT_EQ(request.text(), "no such song");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "/gone"));
}

TEST_F(WebRequestTest, RefusedConnectionIsAConnectionError) {
    int port = MbTest::ClosedLocalPort();
    WebRequest request = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/x");
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request.error().find("Cannot connect"), std::string::npos) << request.error();
    EXPECT_TRUE(request.bytes().empty());
}

TEST_F(WebRequestTest, SilentServerTimesOut) {
    WebRequest request = WebRequest::Get(server.Url("/slow"), 0.25);
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(request.error().find("timed out"), std::string::npos) << request.error();
}

TEST_F(WebRequestTest, DefaultTimeoutIsTenSecondsAndSettable) {
    EXPECT_EQ(WebRequest::defaultTimeout(), 10.0);
    WebRequest::SetDefaultTimeout(0.2);
    WebRequest request = WebRequest::Get(server.Url("/slow"));
    WebRequest::SetDefaultTimeout(-1);
    EXPECT_EQ(WebRequest::defaultTimeout(), 10.0);
    Finish(request);
    EXPECT_NE(request.error().find("timed out after 0.2 s"), std::string::npos) << request.error();
}

TEST_F(WebRequestTest, AbortEndsAWaitingRequest) {
    WebRequest request = WebRequest::Get(server.Url("/slow"), 0);
    // Queued behind nothing; aborting makes the transfer give up instead of waiting forever.
    request.Abort();
    Finish(request);
    EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
    EXPECT_EQ(request.error(), "Request aborted");
}

TEST_F(WebRequestTest, EveryRequestIsDeliveredOnceWithItsOwnAnswer) {
    std::vector<WebRequest> requests;
    for (int i = 0; i < 9; ++i) {
        requests.push_back(WebRequest::Get(server.Url(i % 2 == 0 ? "/hello" : "/gone")));
    }
    std::vector<int> calls(requests.size(), 0);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        requests[i].OnComplete([&calls, i](const WebRequest &) { ++calls[i]; });
    }
    for (const WebRequest &r : requests) {
        r.WaitForWorker();
    }
    WebRequest::PumpCompleted();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(calls[i], 1) << i;
        EXPECT_EQ(requests[i].text(), i % 2 == 0 ? "hello, bones" : "no such song") << i;
    }
    EXPECT_EQ(server.requests().size(), requests.size());
}

namespace {
// Waits (without sleeping) until the server has taken `count` requests for `path`.
void AwaitRequests(const MbTest::LocalHttpServer &server, const std::string &path,
                   std::size_t count) {
    for (;;) {
        const auto seen = server.requests();
        if (static_cast<std::size_t>(std::count(seen.begin(), seen.end(), path)) >= count) {
            return;
        }
        std::this_thread::yield();
    }
}
} // namespace

TEST_F(WebRequestTest, LocalFilesNeverWaitBehindTheNetworkWhichRunsFourSideBySide) {
    // Six requests to a server that never answers: four run at once, two wait their turn.
    std::vector<WebRequest> stalled;
    for (int i = 0; i < 6; ++i) {
        stalled.push_back(WebRequest::Get(server.Url("/slow"), 0));
    }
    AwaitRequests(server, "/slow", 4);

    // The dialogue theme and the song's audio come from files: they are read at once.
    std::string path = data.File("dialogueTheme.ogg");
    ASSERT_TRUE(Engine::WriteFileAtomic(path, std::string("OggS") + std::string(64, 'x')).ok());
    WebRequest theme = WebRequest::GetAudioClip(FileUrl::FromLocalPath(path));
    Finish(theme);
    EXPECT_EQ(theme.result(), WebRequestResult::Success) << theme.error();
    for (const WebRequest &r : stalled) {
        EXPECT_FALSE(r.isDone());
    }

    // Given up, the four running end; the two waiting end before they reach the server.
    for (WebRequest &r : stalled) {
        r.Abort();
    }
    for (const WebRequest &r : stalled) {
        Finish(r);
        EXPECT_EQ(r.error(), "Request aborted");
    }
    const auto seen = server.requests();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "/slow"), 4) << "at most four side by side";
}

TEST_F(WebRequestTest, AnswersOverTheCapAreRefusedAsTheyArriveWhateverTheyAnnounce) {
    const std::string chunk(64 * 1024, 'j');
    constexpr std::size_t kCap = 1024 * 1024;
    struct Case {
        const char *path;
        MbTest::HttpReply reply;
        const char *says; // empty: a success holding at most `most` bytes
        std::size_t most;
    };
    const Case cases[] = {
        // 2 MiB announced truly: refused before the body is read.
        {"/announced", {200, "OK", chunk, "", false, 32, -1}, "refused before it was read", 0},
        // 200 MB with no length at all: stopped at the cap.
        {"/endless", {200, "OK", chunk, "", false, 3200, -2}, "stopped as it arrived", 0},
        // A small length announced over a huge body: only what was announced is read.
        {"/understated", {200, "OK", chunk, "", false, 3200, 10}, "", 10},
        // A huge length announced over a small body.
        {"/overstated", {200, "OK", "{}", "", false, 1, 500'000'000}, "refused before", 0},
        // A length the body never reaches.
        {"/short", {200, "OK", "{\"a\":1}", "", false, 1, 4000}, "ended before the length", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        server.Route(c.path, c.reply);
        const std::size_t sentBefore = server.bytesSent();
        WebRequest request = WebRequest::Get(server.Url(c.path), 20, kCap);
        Finish(request);
        if (c.says[0] == '\0') {
            EXPECT_EQ(request.result(), WebRequestResult::Success) << request.error();
            EXPECT_LE(request.bytes().size(), c.most);
        } else {
            EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
            EXPECT_NE(request.error().find(c.says), std::string::npos) << request.error();
            EXPECT_TRUE(request.bytes().empty());
        }
        if (c.reply.repeat > 1000) {
            // The transfer stopped long before the 200 MB were sent.
            EXPECT_LT(server.bytesSent() - sentBefore, 64u * 1024 * 1024);
        }
    }
    // A local file over its cap is refused too.
    std::string big = data.File("big.json");
    ASSERT_TRUE(Engine::WriteFileAtomic(big, std::string(kCap + 1, ' ')).ok());
    WebRequest file = WebRequest::Get(FileUrl::FromLocalPath(big), -1, kCap);
    Finish(file);
    EXPECT_EQ(file.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(file.error().find("larger than"), std::string::npos) << file.error();
}

TEST_F(WebRequestTest, RedirectLoopsAndRedirectsOffTheWebAreRefusedWithOneLine) {
    server.Route("/loop", {302, "Found", "", "Location: /loop\r\n", false});
    struct Case {
        const char *path;
        const char *location;
        const char *says;
    };
    const Case cases[] = {
        {"/loop", nullptr, "Too many redirects"},
        {"/to-js", "javascript:alert(1)", "Redirected to a javascript: address"},
        {"/to-file2", "file:///etc/passwd", "Redirected to a file: address"},
        {"/to-data", "data:text/plain,hi", "Redirected to a data: address"},
        {"/to-ftp", "ftp://127.0.0.1/x", "Redirected to a ftp: address"},
        {"/to-odd", "x-game-launch:run", "Redirected to a x-game-launch: address"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        if (c.location != nullptr) {
            server.Route(
                c.path, {302, "Found", "", std::string("Location: ") + c.location + "\r\n", false});
        }
        Log::Capture capture;
        const std::size_t before = server.requests().size();
        WebRequest request = WebRequest::Get(server.Url(c.path));
        Finish(request);
        EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
        EXPECT_NE(request.error().find(c.says), std::string::npos) << request.error();
        EXPECT_TRUE(request.bytes().empty());
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u) << "one line for the refusal";
        // The loop is left after five hops; the others never leave the first.
        EXPECT_LE(server.requests().size() - before, c.location == nullptr ? 6u : 1u);
    }
}

TEST_F(WebRequestTest, TextureRequestsCheckTheImageFormat) {
    WebRequest image = WebRequest::GetTexture(server.Url("/image.png"));
    WebRequest notImage = WebRequest::GetTexture(server.Url("/hello"));
    Finish(image);
    Finish(notImage);
    EXPECT_EQ(image.result(), WebRequestResult::Success);
    EXPECT_EQ(image.text(), kPng);
    EXPECT_EQ(notImage.result(), WebRequestResult::DataProcessingError);
    EXPECT_NE(notImage.error().find("PNG or JPEG"), std::string::npos);
}

TEST_F(WebRequestTest, RedirectsAreFollowedOnlyToWebAddresses) {
    WebRequest moved = WebRequest::Get(server.Url("/moved"));
    WebRequest toFile = WebRequest::Get(server.Url("/to-file"));
    Finish(moved);
    Finish(toFile);
    EXPECT_EQ(moved.result(), WebRequestResult::Success);
    EXPECT_EQ(moved.text(), "hello, bones");
    EXPECT_NE(toFile.result(), WebRequestResult::Success);
    EXPECT_TRUE(toFile.bytes().empty());
}

TEST_F(WebRequestTest, LocalAudioFileIsReadByFileAddress) {
    std::string path = data.File("Bone Song/Inst 100%.ogg");
    std::string ogg = std::string("OggS") + std::string(5000, '\x01');
    ASSERT_TRUE(Engine::WriteFileAtomic(path, ogg).ok());
    std::string url = FileUrl::FromLocalPath(path);
    EXPECT_EQ(url.find(' '), std::string::npos) << url;

    WebRequest clip = WebRequest::GetAudioClip(url);
    EXPECT_EQ(clip.localPath(), path);
    Finish(clip);
    EXPECT_EQ(clip.result(), WebRequestResult::Success) << clip.error();
    EXPECT_EQ(clip.bytes().size(), ogg.size());
    EXPECT_EQ(clip.text(), ogg);
    EXPECT_EQ(clip.responseCode(), 0);

    ASSERT_TRUE(Engine::WriteFileAtomic(data.File("notes.txt"), "not audio").ok());
    WebRequest wrong = WebRequest::GetAudioClip(FileUrl::FromLocalPath(data.File("notes.txt")));
    Finish(wrong);
    EXPECT_EQ(wrong.result(), WebRequestResult::DataProcessingError);

    WebRequest missing = WebRequest::GetAudioClip(FileUrl::FromLocalPath(data.File("none.ogg")));
    Finish(missing);
    EXPECT_EQ(missing.result(), WebRequestResult::ConnectionError);
    EXPECT_NE(missing.error().find("none.ogg"), std::string::npos) << missing.error();
}

TEST_F(WebRequestTest, RefusedAddressesFailWithAReasonAndReadNothing) {
    ASSERT_TRUE(Engine::WriteFileAtomic(data.File("secret.txt"), "private").ok());
    const std::string base = FileUrl::FromLocalPath(data.path());
    const std::string refused[] = {
        "file://otherhost" + data.File("secret.txt"),
        base + "/sub/../secret.txt",
        base + "/secret.txt%00.ogg",
        base + "%2Fsecret.txt",
        base + "/secret.txt?x=1",
        base + "/secret.txt#part",
        base + "/secret%zz.txt",
        base + "/secret.txt%4",
        "file:secret.txt",
        "file:///",
        "ftp://127.0.0.1/secret.txt",
        "javascript:alert(1)",
        "",
        "127.0.0.1/hello",
    };
    for (const std::string &url : refused) {
        WebRequest request = WebRequest::Get(url);
        Finish(request);
        EXPECT_EQ(request.result(), WebRequestResult::ConnectionError) << url;
        EXPECT_FALSE(request.error().empty()) << url;
        EXPECT_EQ(request.text(), "") << url;
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebRequestTest, RefusalsSayWhatIsWrong) {
    struct Case {
        std::string url;
        const char *says;
    };
    const Case cases[] = {
        {server.Url("/two words"), "Malformed web address"},
        {"http://", "Malformed web address"},
        {"gopher://127.0.0.1/", "only http://, https:// and file:///"},
        {"file:///a/../b", "Refused file address"},
    };
    for (const Case &c : cases) {
        WebRequest request = WebRequest::Get(c.url);
        Finish(request);
        EXPECT_NE(request.error().find(c.says), std::string::npos)
            << c.url << ": " << request.error();
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(WebRequestTest, FailureLogHidesCredentialsAndQueries) {
    Log::Capture capture;
    WebRequest request =
        WebRequest::Get("http://player:hunter2@127.0.0.1:" + std::to_string(server.port()) +
                        "/gone?token=abc123#frag");
    Finish(request);
    ASSERT_TRUE(capture.Contains(LogLevel::Warning, "/gone"));
    EXPECT_FALSE(capture.Contains("hunter2"));
    EXPECT_FALSE(capture.Contains("abc123"));
}

TEST_F(WebRequestTest, ShutdownDeliversWhatIsLeft) {
    WebRequest slow = WebRequest::Get(server.Url("/slow"), 0);
    WebRequest queued = WebRequest::Get(server.Url("/hello"));
    WebRequest::Shutdown();
    EXPECT_TRUE(slow.isDone());
    EXPECT_TRUE(queued.isDone());
    EXPECT_EQ(slow.error(), "Request aborted");
    // The worker starts again for the next request.
    WebRequest again = WebRequest::Get(server.Url("/hello"));
    Finish(again);
    EXPECT_EQ(again.text(), "hello, bones");
}

TEST(WebRequestHandleTest, UnsetHandleIsNeverDone) {
    WebRequest none;
    EXPECT_FALSE(none);
    EXPECT_FALSE(none.isDone());
    EXPECT_EQ(none.result(), WebRequestResult::InProgress);
    EXPECT_TRUE(none.bytes().empty());
    none.Abort();
    none.WaitForWorker();
}

namespace {

struct PathCase {
    const char *path;
};

class FileUrlRoundTripTest : public ::testing::TestWithParam<PathCase> {};

const PathCase kPaths[] = {
    {"/plain/file.ogg"},      {"/with space/Inst.ogg"}, {"/percent 100%/a%20b.ogg"},
    {"/hash#and?question/x"}, {"/ünïcødé/♪.ogg"},       {"/back\\slash"},
};

} // namespace

TEST_P(FileUrlRoundTripTest, PathComesBackUnchanged) {
    std::string url = FileUrl::FromLocalPath(GetParam().path);
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    std::string why;
    std::optional<std::string> back = FileUrl::ToLocalPath(url, &why);
    ASSERT_TRUE(back.has_value()) << url << ": " << why;
    EXPECT_EQ(*back, GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(Paths, FileUrlRoundTripTest, ::testing::ValuesIn(kPaths));

TEST(FileUrlTest, LocalhostIsTheSameAsNoHost) {
    EXPECT_EQ(FileUrl::ToLocalPath("file://localhost/tmp/a.ogg").value_or(""), "/tmp/a.ogg");
    EXPECT_EQ(FileUrl::ToLocalPath("FILE:///tmp/a.ogg").value_or(""), "/tmp/a.ogg");
    EXPECT_FALSE(FileUrl::ToLocalPath("file://localhost.evil/tmp/a.ogg").has_value());
}

TEST(FileUrlTest, RelativePathsAreTakenFromTheWorkingFolder) {
    const std::string cwd = std::filesystem::current_path().lexically_normal().string();
    struct Case {
        const char *path;
        std::string local; // what the address names
    };
    const Case cases[] = {
        {"assets/songs/dialogueTheme.ogg", cwd + "/assets/songs/dialogueTheme.ogg"},
        {"./assets/x.ogg", cwd + "/assets/x.ogg"},
        {"../assets/x.ogg",
         std::filesystem::current_path().parent_path().lexically_normal().string() +
             "/assets/x.ogg"},
        {"/abs/./a/../b.ogg", "/abs/b.ogg"},
    };
    for (const Case &c : cases) {
        std::string url = FileUrl::FromLocalPath(c.path);
        std::string why;
        std::optional<std::string> back = FileUrl::ToLocalPath(url, &why);
        ASSERT_TRUE(back.has_value()) << c.path << " -> " << url << ": " << why;
        EXPECT_EQ(*back, c.local) << c.path;
    }
}
