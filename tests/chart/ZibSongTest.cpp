/*
 * Builds ZibSong models from JSON text or files and checks reading, editing and saving. A song
 * keeps two views of the same notes: the raw records reached through dataRoot() and dataNote(),
 * and the Sections with their note objects. Many checks make a change through one view and look at
 * the other, because the two have to agree before the song is compiled back to JSON. Failures are
 * expected as ChartError, told apart by kind and message.
 */
#include "chart/ZibSong.h"
#include "chart/ChartError.h"
#include "chart/ChartJson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using Marrowbeat::ChartError;
using Marrowbeat::ChartJson;
using Marrowbeat::Decimal;
using Marrowbeat::ZibSong;
using NoteType = Marrowbeat::ZibSong::NoteType;
using ReadType = Marrowbeat::ZibSong::DataReadType;

namespace {

// Shared by most tests, so its details matter. The first section has no tempo and the second sets
// 180, against a song tempo of 150. One note has five elements and one type has a fraction. The
// spaces in "sectionLengths" show that carried-through values are written back compactly.
constexpr const char *kChart = R"({"song":{"player2":"dad","player1":"bf","speed":2,)"
                               R"("needsVoices":true,"sectionLengths":[16, {"a" : 1}],)"
                               R"("song":"Tutorame","notes":[)"
                               R"({"mustHitSection":true,"typeOfSection":0,"lengthInSteps":16,)"
                               R"("sectionNotes":[[1200.125,5,0],[1500,2.9,300,7,8]]},)"
                               R"({"mustHitSection":false,"typeOfSection":0,"lengthInSteps":16,)"
                               R"("sectionNotes":[],"bpm":180,"changeBPM":true}],)"
                               R"("bpm":150,"sections":2}})";

// A folder that lives as long as the object and is then deleted with all its contents.
class TempDir {
public:
    TempDir() {
        // The path is made from the seed and the test name, which keeps tests apart.
        // current_test_info() is null outside a running test, so this must be created inside a
        // test body and not as a global.
        path_ = std::filesystem::temp_directory_path() /
                ("mb_chart_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string File(const std::string &name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Binary mode leaves the bytes as written. A missing or empty file gives an empty string, which
// then shows up as a mismatch in the caller's comparison.
std::string ReadAll(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ZibSongTest, ReadsTheModelFromRawJson) {
    ZibSong song(kChart, ReadType::AsRawJson);
    EXPECT_EQ(song.SongName(), "Tutorame");
    EXPECT_EQ(song.Bpm(), 150);
    EXPECT_EQ(song.Speed(), 2);
    EXPECT_TRUE(song.NeedVoices());
    EXPECT_EQ(song.Player1(), "bf");
    EXPECT_EQ(song.Player2(), "dad");
    ASSERT_EQ(song.Sections.size(), 2u);
    const auto &first = song.Sections[0];
    EXPECT_TRUE(first.MustHitSection());
    // Keys absent from the section are reported as no value, which is different from false or
    // zero.
    EXPECT_FALSE(first.ChangeBpm().has_value());
    EXPECT_FALSE(first.NewBpm().has_value());
    ASSERT_EQ(first.Notes.size(), 2u);
    // Fractions stay exact; type 5 is RDown; 2.9 is cut to Up; a fourth element is ignored.
    EXPECT_EQ(first.Notes[0]->Time.ToString(), "1200.125");
    EXPECT_EQ(first.Notes[0]->Type, NoteType::RDown);
    EXPECT_EQ(first.Notes[1]->Type, NoteType::Up);
    EXPECT_EQ(first.Notes[1]->Length, Decimal(300));
    // The note object takes three numbers, but the record still holds all five until the song is
    // compiled.
    EXPECT_EQ(first.dataNote()->sectionNotes->at(1).size(), 5u);
    EXPECT_EQ(song.Sections[1].ChangeBpm(), std::optional<bool>(true));
    EXPECT_EQ(song.Sections[1].NewBpm(), std::optional<int64_t>(180));
}

// The setters must change the records themselves and not a copy inside the model, since the
// records are what dataRoot() hands out.
TEST(ZibSongTest, PropertiesWriteThroughToTheRecords) {
    ZibSong song(kChart, ReadType::AsRawJson);
    song.SetBpm(99);
    song.SetPlayer2("spooky");
    song.Sections[0].SetMustHitSection(false);
    EXPECT_EQ(song.dataRoot().song->Bpm, 99);
    EXPECT_EQ(song.dataRoot().song->Player2, std::optional<std::string>("spooky"));
    EXPECT_FALSE(song.dataRoot().song->Notes->at(0)->MustHitSection);
}

TEST(ZibSongTest, SaveSongWritesCompactJsonInKeyOrder) {
    TempDir dir;
    ZibSong song(R"({"song":{"song":"x","bpm":120,"notes":[{"sectionNotes":[[10,1,0,4]]}]}})",
                 ReadType::AsRawJson);
    // The progress lines go to a stream passed in by the caller, so they can be compared exactly.
    std::ostringstream progress;
    song.SaveSong(dir.File("out.json"), progress);
    // The whole file is compared byte for byte, key order included. The section had no tempo and
    // gets the song's 120, the fourth note element is dropped, and keys missing from the input are
    // written with null, zero or false. The unset changeBPM is the exception: it is left out.
    EXPECT_EQ(ReadAll(dir.File("out.json")),
              R"({"song":{"player2":null,"player1":null,"speed":0,"needsVoices":false,)"
              R"("sectionLengths":null,"song":"x","notes":[{"mustHitSection":false,)"
              R"("typeOfSection":0,"lengthInSteps":0,"sectionNotes":[[10,1,0]],"bpm":120}],)"
              R"("bpm":120,"sections":0},"bpm":0,"sections":0,"notes":null})");
    EXPECT_EQ(progress.str(),
              "Compiling song...\nSection 0\nCompiling note 0\nCompiled! Saving to " +
                  dir.File("out.json") + "\n");
}

TEST(ZibSongTest, SaveSongKeepsTheTempoOfATempoChange) {
    ZibSong song(kChart, ReadType::AsRawJson);
    std::string json = song.CompileJson();
    ZibSong back(json, ReadType::AsRawJson);
    // The first section had no tempo of its own, so compiling fills in the song's 150. The second
    // keeps its 180 and must not be overwritten by the same step.
    EXPECT_EQ(back.Sections[0].NewBpm(), std::optional<int64_t>(150));
    EXPECT_FALSE(back.Sections[0].ChangeBpm().has_value()); // never invented
    EXPECT_EQ(back.Sections[1].NewBpm(), std::optional<int64_t>(180));
    EXPECT_EQ(back.Sections[1].ChangeBpm(), std::optional<bool>(true));
    // Carried-through values come back compact and unchanged.
    EXPECT_EQ(*back.dataRoot().song->SectionLengths,
              (std::vector<std::string>{"16", R"({"a":1})"}));
    EXPECT_EQ(back.Sections[0].Notes[0]->Time.ToString(), "1200.125");
    // Compiling rebuilds the triples from the notes, so the five-element entry comes back with
    // three.
    EXPECT_EQ(back.dataRoot().song->Notes->at(0)->sectionNotes->at(1).size(), 3u);
}

TEST(ZibSongTest, RoundTripIsStable) {
    ZibSong song(kChart, ReadType::AsRawJson);
    std::string once = song.CompileJson();
    ZibSong again(once, ReadType::AsRawJson);
    // The comparison is between two compiled texts and not with kChart, because the first compile
    // already changes the input: it adds tempos and trims notes.
    EXPECT_EQ(again.CompileJson(), once);
}

TEST(ZibSongTest, NoteOperationsKeepNotesAndTriplesInStep) {
    ZibSong song(kChart, ReadType::AsRawJson);
    // The second section starts without notes, so the indexes below count only what is added here.
    // Notes a and b have equal values but are separate objects, which lets the test tell a match
    // by value from a match by identity.
    auto &section = song.Sections[1];
    auto a = std::make_shared<ZibSong::ZibNote>(Decimal(100), Decimal(1), Decimal(0));
    auto b = std::make_shared<ZibSong::ZibNote>(Decimal(100), Decimal(1), Decimal(0));
    auto c = std::make_shared<ZibSong::ZibNote>(Decimal::Parse("250.5"), Decimal(3), Decimal(90));
    section.AddNote(a);
    section.AddNote(b);
    section.AddNote(c);
    ASSERT_EQ(section.dataNote()->sectionNotes->size(), 3u);

    auto d = std::make_shared<ZibSong::ZibNote>(Decimal(400), Decimal(6), Decimal(0));
    // The replacement takes the old note's place in both lists and is also the return value.
    EXPECT_EQ(section.ModifyNote(c, d), d);
    EXPECT_EQ(section.Notes[2], d);
    EXPECT_EQ(section.dataNote()->sectionNotes->at(2)[0], Decimal(400));

    // Two identical triples: the later one goes from the records, the note itself from Notes.
    section.dataNote()->sectionNotes->at(0)[2] = Decimal(11); // mark the earlier triple
    // The triples now read [100,1,11], [100,1,0], [400,6,0]. Removing a takes out the one at index
    // 1, so the 11 stays in front. In Notes it is a itself that goes, at index 0, and b moves up.
    section.RemoveNote(a);
    ASSERT_EQ(section.dataNote()->sectionNotes->size(), 2u);
    EXPECT_EQ(section.dataNote()->sectionNotes->at(0)[2], Decimal(11));
    ASSERT_EQ(section.Notes.size(), 2u);
    EXPECT_EQ(section.Notes[0], b);
}

TEST(ZibSongTest, NoteOperationFailuresCarryTheirMessages) {
    ZibSong song(kChart, ReadType::AsRawJson);
    auto &section = song.Sections[0];
    auto stranger = std::make_shared<ZibSong::ZibNote>(Decimal(1), Decimal(0), Decimal(0));
    struct Case {
        std::function<void()> call;
        const char *message;
        ChartError::Kind kind;
    };
    // The calls are stored as functions so that one loop can run them all and compare both message
    // and kind. They capture the section by reference, which is fine because it outlives the
    // array.
    const Case cases[] = {
        {[&] { section.AddNote(nullptr); }, "NewNote is null.", ChartError::Kind::NullArgument},
        {[&] { section.ModifyNote(nullptr, stranger); }, "ToModify is null.",
         ChartError::Kind::NullArgument},
        {[&] { section.RemoveNote(nullptr); }, "RemoveNote is null.",
         ChartError::Kind::NullArgument},
        {[&] { section.RemoveNote(stranger); }, "Note not found!", ChartError::Kind::NotFound},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const ChartError &e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
    // A note that is not in the section changes nothing.
    auto before = *section.dataNote()->sectionNotes;
    // The triples were copied beforehand, so this shows that a failed replacement leaves both the
    // records and the note list as they were.
    EXPECT_THROW(section.ModifyNote(stranger, stranger), ChartError);
    EXPECT_EQ(*section.dataNote()->sectionNotes, before);
    EXPECT_EQ(section.Notes.size(), 2u);
}

// One rejected chart. The name becomes part of the test's name, so it must be unique and made of
// letters and digits. messagePart needs only to occur somewhere in the error text.
struct BadChart {
    const char *name;
    const char *json;
    ChartError::Kind kind;
    const char *messagePart;
};

class ZibSongBadChartTest : public ::testing::TestWithParam<BadChart> {};

TEST_P(ZibSongBadChartTest, FailsWithATypedError) {
    const BadChart &c = GetParam();
    try {
        // The constructor itself has to throw; a song that gets built is reported as accepted.
        ZibSong song(c.json, ReadType::AsRawJson);
        ADD_FAILURE() << c.name << " was accepted";
    } catch (const ChartError &e) {
        EXPECT_EQ(e.kind(), c.kind) << c.name << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos)
            << e.what() << c.name << ": " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZibSongBadChartTest,
    ::testing::Values(
        BadChart{"NotJson", "{\"song\":", ChartError::Kind::Json, "invalid JSON"},
        BadChart{"Trailing", "{\"song\":{\"notes\":[]}} x", ChartError::Kind::Json, "invalid JSON"},
        BadChart{"NoSong", "{}", ChartError::Kind::MissingReference, "\"song\""},
        BadChart{"NoNotes", "{\"song\":{}}", ChartError::Kind::MissingReference, "\"notes\""},
        BadChart{"NoSectionNotes", "{\"song\":{\"notes\":[{}]}}",
                 ChartError::Kind::MissingReference, "sectionNotes"},
        BadChart{"NullSection", "{\"song\":{\"notes\":[null]}}", ChartError::Kind::MissingReference,
                 "Song Root is null."},
        BadChart{"ShortTriple", "{\"song\":{\"notes\":[{\"sectionNotes\":[[1,2]]}]}}",
                 ChartError::Kind::OutOfRange, "expected [time, type, length]"},
        BadChart{"HugeType", "{\"song\":{\"notes\":[{\"sectionNotes\":[[1,4294967296,0]]}]}}",
                 ChartError::Kind::Conversion, "32-bit"},
        BadChart{"StringTime", "{\"song\":{\"notes\":[{\"sectionNotes\":[[\"1\",2,0]]}]}}",
                 ChartError::Kind::Conversion, "1:37"},
        BadChart{"BoolSpeed", "{\"song\":{\"speed\":true,\"notes\":[]}}",
                 ChartError::Kind::Conversion, "song.speed"},
        BadChart{"NullMustHit", "{\"song\":{\"notes\":[{\"mustHitSection\":null}]}}",
                 ChartError::Kind::Conversion, "mustHitSection"},
        BadChart{"HugeSpeed", "{\"song\":{\"speed\":1e40,\"notes\":[]}}",
                 ChartError::Kind::Conversion, "song.speed"},
        BadChart{"ArrayRoot", "[]", ChartError::Kind::Conversion, "top"}),
    [](const ::testing::TestParamInfo<BadChart> &p) { return std::string(p.param.name); });

// Both ways of opening a file are tried, the model's constructor and the plain LoadSong, and
// neither may return an empty chart for a path that does not exist.
TEST(ZibSongTest, MissingFileFailsInTheFileReader) {
    try {
        ZibSong song("/nonexistent/chart.json", ReadType::AsLocalFile);
        ADD_FAILURE();
    } catch (const ChartError &e) {
        EXPECT_EQ(e.kind(), ChartError::Kind::File);
    }
    EXPECT_THROW(Marrowbeat::Json::Song::LoadSong("/nonexistent/chart.json"), ChartError);
}

TEST(ZibSongTest, ReadsFromAFileAndLoadSongGivesTheRootOnly) {
    TempDir dir;
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is read.
    std::ofstream(dir.File("c.json")) << R"({"song":{"bpm":100},"bpm":7,"sections":3})";
    Marrowbeat::Json::Root root = Marrowbeat::Json::Song::LoadSong(dir.File("c.json"));
    ASSERT_TRUE(root.song);
    EXPECT_EQ(root.song->Bpm, 100);
    // The tempo appears at two levels, 100 inside the song and 7 beside it. The different values
    // show that the two are not mixed up.
    EXPECT_EQ(root.bpm, 7);
    EXPECT_EQ(root.sections, 3);
    EXPECT_FALSE(root.song->Notes.has_value()); // LoadSong does not build the model
    // The same file is too little for the model: without "notes" the constructor throws, while
    // LoadSong accepted it.
    EXPECT_THROW(ZibSong(dir.File("c.json"), ReadType::AsLocalFile), ChartError);
}

// "BPM" and "bpm" count as one key, so 90 is replaced by the later 95. The explicit false for
// "changebpm" must arrive as a set value and not as an absent one.
TEST(ZibSongTest, KeysMatchRegardlessOfCaseAndLaterDuplicatesWin) {
    ZibSong song(R"({"song":{"BPM":90,"bpm":95,"Notes":[{"SectionNotes":[],"changebpm":false}]}})",
                 ReadType::AsRawJson);
    EXPECT_EQ(song.Bpm(), 95);
    ASSERT_EQ(song.Sections.size(), 1u);
    EXPECT_EQ(song.Sections[0].ChangeBpm(), std::optional<bool>(false));
}

// The opponent's name comes first in the argument list: "dad" is Player2 and "bf" is Player1.
// Notes and SectionLengths are left unset, which is not the same as empty lists.
TEST(ZibSongTest, SongConstructorSetsTheSixProperties) {
    Marrowbeat::Json::Song s("dad", "bf", 3, true, "Song", 128);
    EXPECT_EQ(s.Player2, std::optional<std::string>("dad"));
    EXPECT_EQ(s.Player1, std::optional<std::string>("bf"));
    EXPECT_EQ(s.Speed, 3);
    EXPECT_TRUE(s.NeedsVoices);
    EXPECT_EQ(s.SongSong, std::optional<std::string>("Song"));
    EXPECT_EQ(s.Bpm, 128);
    EXPECT_FALSE(s.Notes.has_value());
    EXPECT_FALSE(s.SectionLengths.has_value());
}

} // namespace
