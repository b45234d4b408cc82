// The modules of the platform layer (the web view, the video decoder): found beside the
// program, their tables checked, and clear reasons when one cannot be had.
#include "engine/platform/PlatformModule.h"
#include "engine/platform/VideoDecoder.h"
#include "engine/platform/VideoModule.h"
#include "engine/platform/WebKitModule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Engine::Platform;

namespace {

TEST(PlatformModuleTest, TheBuiltModulesLieBesideTheProgramAndGiveTheirTables) {
#ifdef MB_LINKED_MODULES
    GTEST_SKIP() << "this build links the modules in";
#endif
    std::string error;
    const auto *video = static_cast<const VideoModuleApi *>(
        LoadModuleTable(kVideoModuleFile, kVideoModuleSymbol, error));
    ASSERT_NE(video, nullptr) << error;
    EXPECT_EQ(video->version, VideoModuleApi::kVersion);
    EXPECT_TRUE(video->open && video->close && video->info && video->nextPicture &&
                video->decodeAudio);
#ifndef MB_NO_WEB_VIEW
    const auto *web = static_cast<const WebKitModuleApi *>(
        LoadModuleTable(kWebKitModuleFile, kWebKitModuleSymbol, error));
    ASSERT_NE(web, nullptr) << error;
    EXPECT_EQ(web->version, WebKitModuleApi::kVersion);
#endif
    // Asked again, the one loaded module answers.
    EXPECT_EQ(LoadModuleTable(kVideoModuleFile, kVideoModuleSymbol, error), video);
}

TEST(PlatformModuleTest, AMissingModuleOrEntryIsAReasonNotACrash) {
    struct Case {
        const char *file, *symbol, *expected;
    };
    std::vector<Case> cases{{"marrowbeat-nothing.so", "Anything", "marrowbeat-nothing.so"}};
#ifndef MB_LINKED_MODULES
    // A build that links the modules in has no module file to ask for a wrong entry.
    cases.push_back({kVideoModuleFile, "NoSuchEntry", "has no NoSuchEntry"});
#endif
    for (const Case &c : cases) {
        std::string error;
        EXPECT_EQ(LoadModuleTable(c.file, c.symbol, error), nullptr) << c.file;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(PlatformModuleTest, TheVideoDecoderOpensThroughItsModule) {
    VideoDecoder decoder;
    std::string error;
    EXPECT_FALSE(decoder.Open("/nonexistent/cutscene.mp4", error));
    EXPECT_FALSE(error.empty());
    // Nothing open: no picture size, and the end at once.
    EXPECT_EQ(decoder.info().width, 0);
    VideoPicture picture;
    EXPECT_EQ(decoder.NextPicture(picture, error), VideoDecoder::Result::End);
}

} // namespace
