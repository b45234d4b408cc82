// Awaiting web requests in routines, with the running engine delivering them each frame.
#include "common/EngineFixture.h"
#include "common/LocalHttpServer.h"

#include "engine/net/WebRequest.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

#include <gtest/gtest.h>

#include <string>

using Engine::WebRequest;
using Engine::WebRequestResult;

static_assert(Engine::RoutineAwaitable<WebRequest>, "routines must be able to co_await a request");

namespace {

class Fetcher final : public Engine::Component {};

struct Outcome {
    WebRequest request;
    int sentFrame = -1;
    int resumedFrame = -1;
    WebRequestResult result = WebRequestResult::InProgress;
    std::string text;
};

Engine::Routine Fetch(Outcome &out, std::string url) {
    out.request = WebRequest::Get(std::move(url));
    out.sentFrame = Engine::Time::frameCount;
    WebRequest &done = co_await out.request;
    out.resumedFrame = Engine::Time::frameCount;
    out.result = done.result();
    out.text = done.text();
}

class WebRequestRoutineTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        server.Route("/week", {200, "OK", "tutorial", "", false});
        server.Route("/gone", {404, "Not Found", "", "", false});
        fetcher = &Engine::CreateObject("fetcher").AddComponent<Fetcher>();
    }
    void TearDown() override {
        WebRequest::Shutdown();
        EngineFixture::TearDown();
    }
    MbTest::LocalHttpServer server;
    Fetcher *fetcher = nullptr;
};

} // namespace

TEST_F(WebRequestRoutineTest, RoutineResumesInTheFrameThatDeliversTheRequest) {
    struct Case {
        const char *path;
        WebRequestResult result;
        const char *text;
    };
    const Case cases[] = {
        {"/week", WebRequestResult::Success, "tutorial"},
        {"/gone", WebRequestResult::ProtocolError, ""},
    };
    for (const Case &c : cases) {
        Outcome out;
        fetcher->StartRoutine(Fetch(out, server.Url(c.path)));
        ASSERT_TRUE(out.request) << c.path;
        out.request.WaitForWorker();
        // Finished on the worker, but a routine only sees it once a frame has delivered it.
        EXPECT_EQ(out.resumedFrame, -1) << c.path;
        ASSERT_TRUE(Step());
        EXPECT_EQ(out.resumedFrame, Engine::Time::frameCount) << c.path;
        EXPECT_EQ(out.result, c.result) << c.path;
        EXPECT_EQ(out.text, c.text) << c.path;
    }
}

TEST_F(WebRequestRoutineTest, RoutineDyingWithItsObjectLeavesTheRequestHarmless) {
    Outcome out;
    fetcher->StartRoutine(Fetch(out, server.Url("/week")));
    WebRequest request = out.request;
    Engine::Destroy(fetcher->gameObject());
    ASSERT_TRUE(Step());
    request.WaitForWorker();
    ASSERT_TRUE(Step());
    EXPECT_TRUE(request.isDone());
    EXPECT_EQ(out.resumedFrame, -1);
    EXPECT_EQ(WebRequest::pendingCount(), 0);
}
