// The menu banner against a banner list and pictures served on 127.0.0.1.
#include "ads/AdTestRig.h"
#include "characters/TestImages.h"

#include "ads/BannerLoader.h"
#include "engine/log/Log.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

using Marrowbeat::BannerLoader;

namespace {

// Tests the banner's whole round: it fetches the list, downloads a picture, shows it with its
// link, waits for the interval and asks for the next one, with failed downloads tried again. List
// and pictures come from the rig's server, whose request log tells how often a path was asked for,
// and pressed links land in the rig's opened list. Settle plays the network's side until the
// banner waits on time, and UntilAsking plays the time until it sends again, so the tests
// alternate between the two. Frames stand for time at 60 a second.
std::string PngBody(int w, int h, std::array<std::uint8_t, 4> rgba) {
    std::vector<std::uint8_t> png = MbTest::SolidPng(w, h, rgba);
    return std::string(png.begin(), png.end());
}

MbTest::HttpReply Png(int w, int h, std::array<std::uint8_t, 4> rgba) {
    return MbTest::HttpReply{200, "OK", PngBody(w, h, rgba), "Content-Type: image/png\r\n", false};
}

class BannerTest : public MbTest::AdTest {
protected:
    void SetUp() override {
        AdTest::SetUp();
        // The red channel is 220 here and 30 in both other pictures, so ShownRed picks out the red
        // one; green and blue are told apart by their links.
        server.Route("/red.png", Png(50, 12, {220, 30, 30, 255}));
        server.Route("/green.png", Png(50, 12, {30, 220, 30, 255}));
        server.Route("/blue.png", Png(50, 12, {30, 30, 220, 255}));
    }

    // A path routed again gives the new reply, so the list can be swapped between two requests.
    void ServeList(const std::string &json) {
        server.Route("/zib/quenby/banner/banner.json", MbTest::Json(json));
    }

    // A canvas with the banner built the way the main menu builds it, enabled.
    BannerLoader &Make() {
        Engine::GameObject &canvas = Engine::CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>().Stretch();
        BannerLoader &banner = BannerLoader::Build(&canvas.transform());
        // After this step the list has been asked for, if network and settings allow it, and
        // Settle has a request to deliver.
        Step();
        return banner;
    }

    // Delivers requests until the banner waits on something else than the network.
    void Settle(BannerLoader &banner) {
        // A new banner needs two rounds, the list and then its first picture. The loop ends there
        // because the next request waits for the interval; the cap of four stops it for a banner
        // that keeps asking.
        for (int i = 0; i < 4 && banner.lastRequest() && !banner.lastRequest().isDone(); ++i) {
            Deliver(banner.lastRequest());
        }
    }

    // Steps until the banner has sent a new request (or maxFrames pass).
    bool UntilAsking(BannerLoader &banner, int maxFrames) {
        // A finished request stays in lastRequest, so a new one shows only by not being done. Call
        // Settle first, or a request still under way is taken for the new one.
        return StepUntil([&] { return banner.lastRequest() && !banner.lastRequest().isDone(); },
                         maxFrames);
    }

    // Requests for a path so far.
    int Hits(const std::string &path) const {
        // The log lives as long as the fixture object: a TearDown and SetUp inside a test do not
        // clear it.
        auto seen = server.requests();
        return static_cast<int>(std::count(seen.begin(), seen.end(), path));
    }

    // The red channel of the banner's picture (which of the three is up).
    static int ShownRed(BannerLoader &banner) {
        auto *image = banner.bannerImage.get();
        if (image == nullptr || !image->sprite) {
            // Outside the 0..255 of a channel, so "no picture" cannot pass for a dark one.
            return -1;
        }
        // The pictures are one solid colour, so the first byte, red in RGBA order, stands for the
        // whole picture.
        return static_cast<int>(image->sprite->texture()->pixels()[0]);
    }
};

} // namespace

TEST_F(BannerTest, WithoutANetworkTheBannerHidesAndAsksForNothing) {
    reachability = Engine::NetworkReachability::NotReachable;
    // The list is served and valid, so an empty request log means the banner did not ask.
    ServeList(R"({"show_banner":true,"banners":[{"image":")" + server.Url("/red.png") +
              R"("}],"change_interval":5})");
    BannerLoader &banner = Make();
    Step(10);
    EXPECT_FALSE(banner.gameObject().activeSelf());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BannerTest, ACarrierNetworkIsANetworkToo) {
    reachability = Engine::NetworkReachability::ReachableViaCarrierDataNetwork;
    ServeList(R"({"show_banner":true,"banners":[{"image":")" + server.Url("/red.png") +
              R"("}],"change_interval":5})");
    BannerLoader &banner = Make();
    Settle(banner);
    EXPECT_EQ(banner.imagesShown(), 1);
}

TEST_F(BannerTest, AListThatSaysNoOrHasNoBannersHidesTheWidget) {
    for (const char *list :
         {R"({"show_banner":false,"banners":[{"image":"x"}]})",
          R"({"show_banner":true,"banners":[]})", R"({"show_banner":true})", "[]", "not json"}) {
        SCOPED_TRACE(list);
        ServeList(list);
        BannerLoader &banner = Make();
        Settle(banner);
        Step();
        EXPECT_FALSE(banner.gameObject().activeSelf());
        EXPECT_EQ(banner.imagesShown(), 0);
        // Each list gets a new engine and banner. The loop ends on SetUp because the test
        // framework runs its own TearDown after the test body.
        TearDown();
        SetUp();
    }
}

TEST_F(BannerTest, OneBannerIsShownThenReloadedEveryInterval) {
    ServeList(R"({"show_banner":true,"banners":[{"image":")" + server.Url("/red.png") +
              R"(","link":"https://mods.example/red"}],"change_interval":2})");
    BannerLoader &banner = Make();
    EXPECT_FALSE(banner.bannerImage->gameObject().activeSelf()) << "hidden until a picture";
    Settle(banner);
    EXPECT_EQ(banner.imagesShown(), 1);
    EXPECT_TRUE(banner.bannerImage->gameObject().activeSelf());
    EXPECT_TRUE(banner.closeButton->gameObject().activeSelf());
    EXPECT_EQ(ShownRed(banner), 220);
    EXPECT_FLOAT_EQ(banner.changeInterval, 2.0f);
    EXPECT_EQ(banner.boundLink(), "https://mods.example/red");

    // The interval is 2 s, or 120 frames: 110 stop short of it, and the 20 allowed below reach it.
    Step(110);
    EXPECT_EQ(Hits("/red.png"), 1);
    EXPECT_TRUE(UntilAsking(banner, 20));
    Settle(banner);
    // The only entry follows itself, and its picture is downloaded anew rather than kept.
    EXPECT_EQ(Hits("/red.png"), 2);
    EXPECT_EQ(banner.imagesShown(), 2);

    banner.bannerButton->Press();
    EXPECT_EQ(opened, std::vector<std::string>{"https://mods.example/red"});
}

TEST_F(BannerTest, ThreeBannersRotateInOrderEachWithItsLink) {
    ServeList(R"({"show_banner":true,"change_interval":1,"banners":[)"
              R"({"image":")" +
              server.Url("/red.png") +
              R"(","link":"https://a.example/"},)"
              R"({"image":")" +
              server.Url("/green.png") +
              R"(","link":"https://b.example/"},)"
              R"({"image":")" +
              server.Url("/blue.png") + R"("}]})");
    BannerLoader &banner = Make();
    std::vector<int> reds;
    std::vector<std::string> links;
    std::vector<int> next;
    for (int i = 0; i < 4; ++i) {
        Settle(banner);
        reds.push_back(ShownRed(banner));
        links.push_back(banner.boundLink());
        // Read before the interval ends: the next picture may come within the steps below.
        next.push_back(banner.currentIndex);
        banner.bannerButton->Press();
        // One frame more than the 1 s interval, so the next picture has been asked for when Settle
        // runs at the top of the loop.
        Step(61);
    }
    EXPECT_EQ(reds, (std::vector<int>{220, 30, 30, 220}));
    // The third entry has no link, so it gets an address under the mod host that SetUp stored.
    EXPECT_EQ(links,
              (std::vector<std::string>{"https://a.example/", "https://b.example/",
                                        server.Url("/mods/quenby/zibmod"), "https://a.example/"}));
    EXPECT_EQ(opened, links);
    // currentIndex is the entry to load next: 1 while entry 0 shows, and back to 0 while entry 2,
    // the last, shows.
    EXPECT_EQ(next, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F(BannerTest, APictureThatFailsIsTriedThreeTimesThreeSecondsApartThenTheRotationGoesOn) {
    // A valid PNG that is refused for its size. The route after it answers 200 with a body that is
    // no picture, so a good status alone does not count as success either.
    server.Route("/huge.png", Png(4097, 2, {1, 2, 3, 255}));
    server.Route("/notimage.png", MbTest::HttpReply{200, "OK", "<html>", "", false});
    for (const char *path : {"/missing.png", "/huge.png", "/notimage.png"}) {
        SCOPED_TRACE(path);
        ServeList(R"({"show_banner":true,"change_interval":1,"banners":[)"
                  R"({"image":")" +
                  server.Url(path) +
                  R"(","link":"https://bad.example/"},)"
                  R"({"image":")" +
                  server.Url("/green.png") + R"("}]})");
        Engine::Log::Capture log;
        BannerLoader &banner = Make();
        Settle(banner);
        EXPECT_EQ(Hits(path), 1);
        // The pause between tries is 3 s, or 180 frames, so 170 must not bring the second one.
        Step(170);
        EXPECT_EQ(Hits(path), 1) << "three seconds between tries";
        EXPECT_TRUE(UntilAsking(banner, 20));
        Settle(banner);
        EXPECT_EQ(Hits(path), 2);
        EXPECT_TRUE(UntilAsking(banner, 200));
        Settle(banner);
        EXPECT_EQ(Hits(path), 3);
        // Giving up on an entry still binds its link, which makes a filled boundLink the sign that
        // the three tries are over.
        EXPECT_TRUE(StepUntil([&] { return !banner.boundLink().empty(); }, 200));
        EXPECT_EQ(Hits(path), 3) << "no fourth try";
        EXPECT_EQ(banner.imagesShown(), 0);
        EXPECT_EQ(banner.boundLink(), "https://bad.example/") << "the failed entry's link is bound";
        // The Arabic text says that loading the picture failed, with the try's number; the error
        // line below says it failed after 3 tries.
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "فشل تحميل الصورة (1/3)"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "فشل تحميل الصورة (3/3)"));
        EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                                 "فشل تحميل الصورة بعد 3 محاولات: " + server.Url(path)));
        EXPECT_TRUE(UntilAsking(banner, 80));
        Settle(banner);
        EXPECT_EQ(banner.imagesShown(), 1) << "the next banner comes";
        EXPECT_EQ(ShownRed(banner), 30);
        TearDown();
        SetUp();
    }
}

TEST_F(BannerTest, PicturesAndLinksThatAreNotWebAddressesAreRefused) {
    // The literal needs its own delimiter: the script address contains a bracket followed by a
    // quote, which would end a plain raw string early.
    ServeList(R"({"show_banner":true,"change_interval":1,"banners":[)"
              R"j({"image":"file:///etc/hostname","link":"javascript:alert(1)"}]})j");
    Engine::Log::Capture log;
    BannerLoader &banner = Make();
    Settle(banner);
    Step();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Banner image refused"));
    EXPECT_EQ(banner.imagesShown(), 0);
    // No picture was shown, so the button is turned on by hand to let the press reach the bound
    // link.
    banner.bannerButton->gameObject().SetActive(true);
    banner.bannerButton->Press();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "OpenURL refused"));
}

TEST_F(BannerTest, AFailedListIsAskedForAgainEveryFiveSeconds) {
    server.Route("/zib/quenby/banner/banner.json", MbTest::HttpReply{500, "Oops", "", "", false});
    Engine::Log::Capture log;
    BannerLoader &banner = Make();
    Settle(banner);
    EXPECT_EQ(Hits("/zib/quenby/banner/banner.json"), 1);
    // The Arabic line says that loading the JSON failed and will be tried again after 5 seconds.
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning, "فشل تحميل JSON، المحاولة مجددًا بعد 5 ثوانٍ..."));
    // One frame short of the 5 s (300 frames); the two steps after the list is mended go past it.
    Step(299);
    EXPECT_EQ(Hits("/zib/quenby/banner/banner.json"), 1);
    // Without show_banner the list still counts as wanting its banner, and without change_interval
    // the default applies.
    ServeList(R"({"banners":[{"image":")" + server.Url("/blue.png") + R"("}]})");
    Step(2);
    Settle(banner);
    Settle(banner);
    EXPECT_EQ(Hits("/zib/quenby/banner/banner.json"), 2);
    EXPECT_EQ(banner.imagesShown(), 1);
    EXPECT_FLOAT_EQ(banner.changeInterval, 5.0f) << "the default interval";
}

TEST_F(BannerTest, TheCloseButtonHidesTheBannerAndAdsOffNeverShowIt) {
    ServeList(R"({"banners":[{"image":")" + server.Url("/red.png") + R"("}]})");
    BannerLoader &banner = Make();
    Settle(banner);
    ASSERT_EQ(banner.imagesShown(), 1);
    banner.closeButton->Press();
    EXPECT_FALSE(banner.gameObject().activeSelf());
    TearDown();
    SetUp();

    Marrowbeat::AdSettings::SetEnabled(false);
    // The first half's requests are still in the log, so the check compares with this count
    // instead of zero.
    const std::size_t asked = server.requests().size();
    BannerLoader &off = Make();
    Step(5);
    EXPECT_FALSE(off.gameObject().activeSelf());
    EXPECT_EQ(server.requests().size(), asked);
}
