// The ad configuration and banner list readers: what they take, what they leave at defaults,
// what they refuse.
#include "formats/AdConfig.h"

#include <gtest/gtest.h>

using Marrowbeat::ParseAdData;
using Marrowbeat::ParseBannerList;

// The adjacent raw strings join into one object. Its sixth key, "unknown", holds an array and must
// neither fail the read nor disturb the five known fields.
TEST(AdConfigTest, TheConfigurationIsReadWithItsFiveKeys) {
    std::string error;
    auto ad = ParseAdData(R"({"adPatternMode":4,"orientationMode":2,"clickMode":1,)"
                          R"("displayUrl":"https://a.example/p","clickUrl":"https://a.example/c",)"
                          R"("unknown":[1,2]})",
                          &error);
    ASSERT_TRUE(ad) << error;
    EXPECT_EQ(ad->adPatternMode, 4);
    EXPECT_EQ(ad->orientationMode, 2);
    EXPECT_EQ(ad->clickMode, 1);
    EXPECT_EQ(ad->displayUrl, "https://a.example/p");
    EXPECT_EQ(ad->clickUrl, "https://a.example/c");
}

// A wrong type is not converted: the string "4" leaves 0 and the number 7 leaves an empty URL.
// 1e300 does not fit an integer, so clickMode stays 0, while 1.9 does fit and is cut to 1.
TEST(AdConfigTest, MissingOrMistypedKeysKeepTheirDefaults) {
    auto ad = ParseAdData(R"({"adPatternMode":"4","clickMode":1e300,"displayUrl":7,)"
                          R"("orientationMode":1.9})");
    ASSERT_TRUE(ad);
    EXPECT_EQ(ad->adPatternMode, 0);
    EXPECT_EQ(ad->clickMode, 0);
    EXPECT_EQ(ad->orientationMode, 1);
    EXPECT_EQ(ad->displayUrl, "");
}

TEST(AdConfigTest, TextThatIsNotAnObjectOrTooLargeIsRefusedWithAReason) {
    // Well-formed JSON whose value alone fills 1 MiB. The 17 bytes around it put the text over
    // that size, so size is the ground for refusing it, not syntax.
    const std::string huge = "{\"displayUrl\":\"" + std::string(1024 * 1024, 'x') + "\"}";
    for (const std::string &text : {std::string(""), std::string("nope"), std::string("[]"),
                                    std::string("{\"a\":"), std::string("null"), huge}) {
        std::string error;
        EXPECT_FALSE(ParseAdData(text, &error)) << text.substr(0, 20);
        EXPECT_FALSE(error.empty());
        // Cleared so that the next check proves ParseBannerList wrote a reason of its own.
        error.clear();
        EXPECT_FALSE(ParseBannerList(text, "https://d.example/", &error)) << text.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
}

// Four array elements give three banners: the bare string is skipped, but the empty object still
// counts as an entry, with an empty image. An entry without a link takes the second argument.
TEST(AdConfigTest, TheBannerListTakesEntriesInOrderWithTheDefaultLink) {
    std::string error;
    auto list =
        ParseBannerList(R"({"show_banner":false,"change_interval":2.5,"banners":[)"
                        R"({"image":"https://i.example/a.png","link":"https://l.example/a"},)"
                        R"("not an entry",{"image":"https://i.example/b.jpg"},{}]})",
                        "https://mods.example/quenby/zibmod", &error);
    ASSERT_TRUE(list) << error;
    EXPECT_FALSE(list->show_banner);
    EXPECT_FLOAT_EQ(list->change_interval, 2.5f);
    ASSERT_EQ(list->banners.size(), 3u);
    EXPECT_EQ(list->banners[0].link, "https://l.example/a");
    EXPECT_EQ(list->banners[1].image, "https://i.example/b.jpg");
    EXPECT_EQ(list->banners[1].link, "https://mods.example/quenby/zibmod");
    EXPECT_EQ(list->banners[2].image, "");
}

// Also covers the call without an error pointer, which callers may leave out.
TEST(AdConfigTest, AnEmptyBannerListKeepsItsDefaults) {
    auto list = ParseBannerList("{}", "https://d.example/");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->show_banner);
    EXPECT_FLOAT_EQ(list->change_interval, 5.0f);
    EXPECT_TRUE(list->banners.empty());
}
