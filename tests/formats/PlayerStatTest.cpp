/*
 * Checks that PlayerStat writes an exact byte layout and reads it back. Expected assembles the
 * file from small append helpers without using NrbfWriter, so a writer error cannot hide in both
 * sides of a comparison. Reading goes by member name, ignores the library name and refuses other
 * classes. The default library name lives in NrbfLibraryName and is shared by the tests, so one
 * that changes it has to put it back.
 */
#include "formats/PlayerStat.h"
#include "formats/FormatError.h"
#include "formats/NrbfWriter.h"

#include <gtest/gtest.h>

using namespace Marrowbeat;

namespace {

void Append(std::vector<uint8_t> &out, std::initializer_list<int> bytes) {
    for (int b : bytes) {
        out.push_back(static_cast<uint8_t>(b));
    }
}

// One length byte is enough only below 128 characters, since longer NRBF strings need a second
// length byte. The names used here stay under that.
void AppendText(std::vector<uint8_t> &out, const std::string &s) {
    out.push_back(static_cast<uint8_t>(s.size()));
    out.insert(out.end(), s.begin(), s.end());
}

// Writes the low byte first, so -5 becomes FB FF FF FF. Converting to unsigned first makes the
// right shifts fill with zeros.
void AppendInt(std::vector<uint8_t> &out, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    Append(out, {int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

// The statistics file laid out record by record, independently of the writer.
std::vector<uint8_t> Expected(const std::string &library, const std::vector<int32_t> &values) {
    std::vector<uint8_t> b;
    // Record type 0, root id 1, header id -1, then version 1.0, each number in four bytes.
    Append(b, {0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});
    Append(b, {0x0C, 2, 0, 0, 0});
    AppendText(b, library);
    Append(b, {0x05, 1, 0, 0, 0});
    AppendText(b, "PlayerStat");
    Append(b, {7, 0, 0, 0});
    for (const char *name : {"highestSickCombo", "currentSickCombo", "hitNotes", "totalNoteHits",
                             "totalSickHits", "currentScore", "missedHits"}) {
        AppendText(b, name);
    }
    // Seven zeros mark each member as a primitive, then seven 8s give the primitive type Int32.
    // The class record closes with library id 2, which must match the library record above.
    Append(b, {0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8});
    Append(b, {2, 0, 0, 0});
    for (int32_t v : values) {
        AppendInt(b, v);
    }
    Append(b, {0x0B});
    return b;
}

TEST(PlayerStatTest, WritesTheStatisticsFileByteForByte) {
    PlayerStat s{12, 3, 40, 45, 30, 123456, -5};
    EXPECT_EQ(s.ToNrbf("Marrowbeat"), Expected("Marrowbeat", {12, 3, 40, 45, 30, 123456, -5}));
    EXPECT_EQ(s.ToNrbf(), Expected("Marrowbeat", {12, 3, 40, 45, 30, 123456, -5}));
    EXPECT_EQ(s.ToNrbf("Assembly-CSharp"),
              Expected("Assembly-CSharp", {12, 3, 40, 45, 30, 123456, -5}));
}

// Each value takes four bytes whatever its size, so the largest and smallest integers must give
// the same length as all zeros. The library name is the part that can change the length, and both
// calls use the default.
TEST(PlayerStatTest, EveryRecordHasTheSameLength) {
    // The file is rewritten in place without shortening: the length must not depend on values.
    EXPECT_EQ(PlayerStat{}.ToNrbf().size(),
              (PlayerStat{INT32_MAX, INT32_MIN, 1, 2, 3, 4, 5}).ToNrbf().size());
}

TEST(PlayerStatTest, RoundTripsAndReadsAnyLibraryName) {
    PlayerStat s{1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(PlayerStat::FromNrbf(s.ToNrbf()), s);
    EXPECT_EQ(PlayerStat::FromNrbf(s.ToNrbf("Some.Other.Module, Version=1.0.0.0")), s);
    NrbfLibraryName::Set("Renamed");
    EXPECT_EQ(PlayerStat::FromNrbf(s.ToNrbf()), s);
    EXPECT_NE(s.ToNrbf(), s.ToNrbf("Marrowbeat"));
    // Puts the default name back, since other tests call ToNrbf without a name and compare the
    // result with Marrowbeat.
    NrbfLibraryName::Set("");
    EXPECT_EQ(NrbfLibraryName::Get(), "Marrowbeat");
}

TEST(PlayerStatTest, MembersAreFoundByNameInAnyOrderAndNamespace) {
    NrbfWriter w;
    w.Header(1);
    w.Library(2, "X");
    // Names and values are both reversed, so the first value, 7, belongs to the last member.
    // Reading by position would give 7 down to 1 instead of 1 up to 7.
    std::vector<std::string> names(PlayerStat::MemberNames().rbegin(),
                                   PlayerStat::MemberNames().rend());
    w.ClassWithMembersAndTypes(
        1, "Game.Stats.PlayerStat", names,
        std::vector<NrbfMemberType>(7, NrbfMemberType::Of(NrbfPrimitive::Int32)), 2);
    for (int i = 7; i >= 1; --i) {
        w.Int32(i);
    }
    w.MessageEnd();
    EXPECT_EQ(PlayerStat::FromNrbf(w.bytes()), (PlayerStat{1, 2, 3, 4, 5, 6, 7}));
}

TEST(PlayerStatTest, OtherStreamsAreRefused) {
    std::vector<uint8_t> wrongClass = Expected("M", {1, 2, 3, 4, 5, 6, 7});
    // Index 30 is the first letter of the class name: 17 header bytes, 5 for the library record, 2
    // for the text "M" with its length, 5 for the class record and 1 for the name length. A longer
    // library name would shift it.
    wrongClass[5 + 17 + 2 + 5 + 1] = 'Q'; // "PlayerStat" -> "QlayerStat"
    EXPECT_THROW(PlayerStat::FromNrbf(wrongClass), FormatError);

    NrbfWriter w;
    w.Header(1);
    w.Library(2, "X");
    // This is a valid NRBF stream with the right class name, but its only member is an Int64 and
    // the other six are absent. The refusal must still name the source.
    w.ClassWithMembersAndTypes(1, "PlayerStat", {"highestSickCombo"},
                               {NrbfMemberType::Of(NrbfPrimitive::Int64)}, 2);
    w.Int64(1);
    w.MessageEnd();
    try {
        PlayerStat::FromNrbf(w.bytes(), "stats.dat");
        ADD_FAILURE();
    } catch (const FormatError &e) {
        EXPECT_NE(std::string(e.what()).find("stats.dat"), std::string::npos);
    }
    std::vector<uint8_t> cut = PlayerStat{}.ToNrbf();
    cut.pop_back();
    EXPECT_THROW(PlayerStat::FromNrbf(cut), FormatError);
}

} // namespace
