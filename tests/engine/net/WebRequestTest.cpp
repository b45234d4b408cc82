#include "engine/net/WebRequest.h"
#include "engine/core/Files.h"
#include "engine/frame/FrameHooks.h"
#include "engine/log/Log.h"
#include "engine/net/FileUrl.h"

#include "common/LocalHttpServer.h"
#include "common/ServicesTempFolder.h"

#include <gtest/gtest.h>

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

TEST_F(WebRequestTest, RequestsRunOneAfterAnotherInOrder) {
    std::vector<WebRequest> requests;
    for (int i = 0; i < 5; ++i) {
        requests.push_back(WebRequest::Get(server.Url(i % 2 == 0 ? "/hello" : "/gone")));
    }
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        requests[static_cast<std::size_t>(i)].OnComplete(
            [&order, i](const WebRequest &) { order.push_back(i); });
    }
    requests.back().WaitForWorker();
    WebRequest::PumpCompleted();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(server.requests().size(), 5u);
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
