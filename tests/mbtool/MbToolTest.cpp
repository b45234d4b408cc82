/*
 * Runs mbtool's commands inside the test process and checks exit codes, printed JSON and error
 * text for charts, stats, character records and record dumps. The fixture gives each test a folder
 * under the system's temporary directory and two string streams, which Run empties before each
 * command so that a check sees only the latest output. Tests that supply standard input call
 * MbTool::Run with a stream of their own and clear the captured text themselves. Refusals are
 * mostly tables that pair an input with a piece of the message expected for it.
 */
#include "mbtool/MbTool.h"
#include "formats/PlayerStat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>

using Marrowbeat::MbTool;

namespace {

class MbToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("mb_tool_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    int Run(std::vector<std::string> args) {
        out_.str("");
        err_.str("");
        return MbTool::Run(args, out_, err_);
    }
    // Writes content unchanged, in binary mode, and returns the full path for use as an argument.
    // The temporary stream closes at the end of its statement, so the file is complete before a
    // command opens it.
    std::string File(const std::string &name, const std::string &content) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Only builds the name; nothing is created, which makes it fit for output files and for files
    // meant to be missing.
    std::string Path(const std::string &name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
    std::ostringstream out_;
    std::ostringstream err_;
};

// Types of 4 and up switch the side that mustHitSection gives. Player 1 gets types 1 and 0 of the
// first section and type 7 of the second, with 449/150 = 2, 100/150 = 0 and 150/150 = 1 whole
// pieces, so 3 notes and 3 pieces. Player 2 gets type 5 with 450/150 = 3 pieces and type 2 with
// none. The lengths 449 and 450 sit on both sides of a step boundary, so rounding up would show.
TEST_F(MbToolTest, ChartCheckCountsNotesAndHoldPiecesPerSide) {
    // Tempo 100: a step is 150 ms. Type 5 in a must-hit section belongs to the opponent.
    std::string chart = File("c.json", R"({"song":{"bpm":100,"notes":[
        {"mustHitSection":true,"sectionNotes":[[0,1,449],[10,5,450],[20,0,100]]},
        {"mustHitSection":false,"sectionNotes":[[5,2,0],[6,7,150]],"bpm":140,"changeBPM":true},
        {"sectionNotes":[],"changeBPM":false}]}})");
    ASSERT_EQ(Run({"chart-check", chart}), MbTool::kOk) << err_.str();
    // The whole line is compared, so key order counts as well. A chart without a speed reports 0,
    // and the section whose changeBPM is false adds no tempo change.
    EXPECT_EQ(out_.str(),
              R"({"sections":3,"bpm":100,"speed":0,"player1":{"notes":3,"holdPieces":3},)"
              R"("player2":{"notes":2,"holdPieces":3},"bpmChanges":[{"section":1,"bpm":140}]})"
              "\n");
}

TEST_F(MbToolTest, BadInputExitsWithOneAndUsageWithTwo) {
    struct Case {
        std::vector<std::string> args;
        int code;
        const char *errPart;
    };
    std::string bad =
        File("bad.json", "{\"song\":{\"bpm\":120,\"notes\":[{\"sectionNotes\":[[1,-1,0]]}]}}");
    std::string broken = File("broken.json", "{\"song\":");
    // The section announces a tempo change but gives no tempo, which must be an error and not fall
    // back to the song's 120.
    std::string noBpm =
        File("nobpm.json",
             "{\"song\":{\"bpm\":120,\"notes\":[{\"sectionNotes\":[],\"changeBPM\":true}]}}");
    std::string junk = File("junk.dat", "junk");
    // Input that cannot be used ends in kBadInput, a command line that cannot be understood in
    // kUsage. stats-write shows both: "x7" is in the right place but is no number, and the message
    // names the field, while a path with one number is too short for the 8 arguments of a path and
    // seven values.
    const Case cases[] = {
        {{"chart-check", bad}, MbTool::kBadInput, "Invalid note data."},
        {{"chart-check", broken}, MbTool::kBadInput, "broken.json:1:"},
        {{"chart-check", noBpm}, MbTool::kBadInput, "has no \"bpm\""},
        {{"chart-check", Path("missing.json")}, MbTool::kBadInput, "file not found"},
        {{"stats-read", junk}, MbTool::kBadInput, "junk.dat: at byte 0"},
        {{"nrbf-dump", junk}, MbTool::kBadInput, "stream header"},
        {{"character-read", junk}, MbTool::kBadInput, "junk.dat"},
        {{"stats-write", Path("s.dat"), "1", "2", "3", "4", "5", "6", "x7"},
         MbTool::kBadInput,
         "missedHits"},
        {{"stats-write", Path("s.dat"), "1"}, MbTool::kUsage, "expected 8 arguments"},
        {{"frobnicate"}, MbTool::kUsage, "unknown command"},
        {{}, MbTool::kUsage, "usage: mbtool"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.errPart;
        EXPECT_NE(err_.str().find(c.errPart), std::string::npos) << err_.str();
    }
    // Help that was asked for is a success and goes to standard output, whereas the usage text for
    // an empty command line above goes to the error stream.
    EXPECT_EQ(Run({"--help"}), MbTool::kOk);
    EXPECT_NE(out_.str().find("chart-roundtrip IN OUT"), std::string::npos);
}

TEST_F(MbToolTest, EndlessAndDeepInputIsRefusedNamingTheFile) {
    struct Case {
        std::vector<std::string> args;
        const char *errPart;
    };
    // The text before the brackets is 35 characters long and its outer object is the first level.
    // Bracket number 1024 therefore opens level 1025, one more than allowed, at column 35 + 1024 =
    // 1059, which is the position expected below. The closing brackets make the text well formed,
    // so depth is the only reason to refuse it.
    const std::string deep =
        File("deep.json", R"({"song":{"notes":[],"bpm":100},"x":)" + std::string(60000, '[') +
                              std::string(60000, ']') + "}");
    const std::string chart = File("c.json", R"({"song":{"bpm":100,"notes":[]}})");
    // These devices never reach an end and report no useful size, so the limit has to be applied
    // while reading; a check of the file size beforehand would let them through and the read would
    // not finish. Charts and replays are expected to stop at 64 MiB, the binary records at 16 MiB.
    const Case cases[] = {
        {{"chart-check", "/dev/zero"}, "/dev/zero: larger than the 64 MiB"},
        {{"chart-roundtrip", "/dev/zero", Path("out.json")}, "/dev/zero: larger than the 64 MiB"},
        {{"stats-read", "/dev/zero"}, "/dev/zero: larger than the 16 MiB"},
        {{"character-read", "/dev/zero"}, "/dev/zero: larger than the 16 MiB"},
        {{"nrbf-dump", "/dev/urandom"}, "/dev/urandom: larger than the 16 MiB"},
        {{"replay-check", "/dev/zero", chart}, "/dev/zero: larger than the 64 MiB"},
        {{"chart-check", deep}, "deep.json:1:1059: invalid JSON: nested deeper than 1024"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Run(c.args), MbTool::kBadInput) << c.errPart;
        EXPECT_NE(err_.str().find(c.errPart), std::string::npos) << err_.str();
    }
    // One byte more than 16 MiB, the smallest input that must be refused.
    std::istringstream zeros(std::string((std::size_t{16} << 20) + 1, '\0'));
    // The fixture's Run has no parameter for an input stream, so this test clears the streams and
    // calls the tool directly.
    out_.str("");
    err_.str("");
    EXPECT_EQ(MbTool::Run({"stats-read", "-"}, zeros, out_, err_), MbTool::kBadInput);
    EXPECT_NE(err_.str().find("<stdin>: larger than the 16 MiB"), std::string::npos) << err_.str();
}

TEST_F(MbToolTest, StatsWriteThenReadAndDump) {
    std::string stats = Path("songdata/Song/stats.dat");
    // -2147483648 is the lowest 32-bit integer. It also begins with a dash, so the argument parser
    // must take it as a value and not as an option. The songdata/Song folder does not exist yet,
    // and the command has to create it.
    ASSERT_EQ(Run({"stats-write", stats, "12", "3", "40", "45", "30", "-2147483648", "5"}),
              MbTool::kOk)
        << err_.str();
    ASSERT_EQ(Run({"stats-read", stats}), MbTool::kOk);
    EXPECT_EQ(out_.str(),
              R"({"highestSickCombo":12,"currentSickCombo":3,"hitNotes":40,"totalNoteHits":45,)"
              R"("totalSickHits":30,"currentScore":-2147483648,"missedHits":5})"
              "\n");
    ASSERT_EQ(Run({"nrbf-dump", stats}), MbTool::kOk);
    EXPECT_NE(
        out_.str().find(
            R"("class":"PlayerStat","library":"Marrowbeat","members":{"highestSickCombo":12)"),
        std::string::npos)
        << out_.str();
    // Writes over the same file with another library name; the option comes before the command it
    // applies to.
    ASSERT_EQ(Run({"--library", "Other", "stats-write", stats, "1", "2", "3", "4", "5", "6", "7"}),
              MbTool::kOk);
    ASSERT_EQ(Run({"nrbf-dump", stats}), MbTool::kOk);
    EXPECT_NE(out_.str().find(R"("libraries":{"2":"Other"})"), std::string::npos);
    // The library name is not a member of the fixture, so TearDown does not touch it. Setting it
    // here keeps "Other" from carrying over into tests that run later in this process; a new test
    // that uses --library needs the same step.
    Marrowbeat::NrbfLibraryName::Set("");
}

TEST_F(MbToolTest, CharacterReadAndChartRoundtrip) {
    ASSERT_EQ(Run({"character-read", std::string(MB_TEST_DATA_DIR) + "/formats/character.dat"}),
              MbTool::kOk)
        << err_.str();
    // The record's own order of animations is kept, an animation without frames stays as an empty
    // list, and whole numbers print without a decimal part.
    EXPECT_EQ(
        out_.str(),
        R"({"characterName":"Seed","xmlPath":"character.xml","animations":{"idle":["Idle0000","Idle0001"],)"
        R"("Sing Left":["Left0000"],"Sing Down":[],"Sing Up":["Up0000"],"Sing Right":["Right0000"]},)"
        R"("piviots":{"idle":[{"x":1.5,"y":2},{"x":0,"y":-1}]}})"
        "\n");
    // The time is written 1.50 and the note has a fourth number. The output must keep the time's
    // spelling and drop the extra number. The section, which has no tempo here, is written with
    // the song's 120.
    std::string in =
        File("in.json", R"({"song":{"bpm":120,"notes":[{"sectionNotes":[[1.50,2,0,9]]}]}})");
    ASSERT_EQ(Run({"chart-roundtrip", in, Path("out.json")}), MbTool::kOk) << err_.str();
    // Nothing but errors reaches the terminal.
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "");
    std::ifstream back(Path("out.json"));
    std::string text((std::istreambuf_iterator<char>(back)), {});
    EXPECT_NE(text.find(R"("sectionNotes":[[1.50,2,0]],"bpm":120)"), std::string::npos) << text;
}

TEST_F(MbToolTest, ChartErrorsNameTheFileLineAndColumn) {
    struct Case {
        const char *text;
        const char *expected; // after "FILE:"
    };
    const Case cases[] = {
        // A note with two numbers: at the note.
        {"{\"song\":{\"bpm\":120,\"notes\":[\n{\"sectionNotes\":[[0,1,0],\n  [5,2]]}]}}",
         ":3:3: song.notes[0].sectionNotes[1]: a note has 2 numbers; expected [time, type, "
         "length]"},
        // No tempo, a tempo of 0 and a negative one: at the field, or at "song" without it.
        {"{\"song\":{\"notes\":[]}}", ":1:9: \"song.bpm\" is 0"},
        {"{\"song\":{\"notes\":[],\n\"bpm\":0}}", ":2:7: \"song.bpm\" is 0"},
        {"{\"song\":{\"bpm\":-90,\"notes\":[]}}", ":1:16: \"song.bpm\" is -90"},
        // A tempo change to 0.
        {"{\"song\":{\"bpm\":120,\"notes\":[{\"sectionNotes\":[]},\n"
         "{\"sectionNotes\":[],\"changeBPM\":true,\"bpm\":0}]}}",
         ":2:43: \"song.notes[1].bpm\" is 0"},
        // A negative note type: at the type.
        {"{\"song\":{\"bpm\":120,\"notes\":[{\"sectionNotes\":[\n[100, -3, 0]]}]}}",
         ":2:7: section 0, note 0: Invalid note data. (type -3)"},
        // A null section.
        {"{\"song\":{\"bpm\":120,\"notes\":[{\"sectionNotes\":[]},\n  null]}}",
         ":2:3: section 1: Song Root is null."},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Each case has its own file name, and the check looks for the full path followed directly
        // by the position, so the file, line and column must stand together.
        const std::string file = File("c" + std::to_string(n++) + ".json", c.text);
        EXPECT_EQ(Run({"chart-check", file}), MbTool::kBadInput) << c.text;
        EXPECT_NE(err_.str().find(file + c.expected), std::string::npos)
            << err_.str() << "\nexpected " << c.expected;
    }
}

TEST_F(MbToolTest, LibraryWithoutANameIsAUsageError) {
    const std::string stats = Path("s.dat");
    // In the last case the command itself sits where the name belongs. Taking "stats-write" as the
    // library name would leave the path as the command, so it must be reported as a missing name.
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"--library"},
             {"--library", ""},
             {"--library", "stats-write", stats, "1", "2", "3", "4", "5", "6", "7"}}) {
        EXPECT_EQ(Run(args), MbTool::kUsage);
        EXPECT_NE(err_.str().find("--library needs a NAME"), std::string::npos) << err_.str();
    }
    // The refusal has to come before stats-write runs.
    EXPECT_FALSE(std::filesystem::exists(stats));
}

TEST_F(MbToolTest, ReadsStandardInputAndPipes) {
    const std::string chart = R"({"song":{"bpm":120,"notes":[{"sectionNotes":[[0,1,0]]}]}})";
    std::istringstream in(chart);
    out_.str("");
    ASSERT_EQ(MbTool::Run({"chart-check", "-"}, in, out_, err_), MbTool::kOk) << err_.str();
    // The section does not say mustHitSection, which counts as false, so type 1 falls to player 2.
    EXPECT_NE(out_.str().find(R"("player2":{"notes":1,)"), std::string::npos) << out_.str();
    std::istringstream broken("{\"song\":");
    err_.str("");
    EXPECT_EQ(MbTool::Run({"chart-check", "-"}, broken, out_, err_), MbTool::kBadInput);
    EXPECT_NE(err_.str().find("<stdin>:1:"), std::string::npos) << err_.str();

    // A named pipe, as a shell's process substitution gives.
    const std::string fifo = Path("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe for writing blocks until someone opens it for reading, so the writer needs
    // its own thread while the command reads on this one.
    std::thread writer([&] { std::ofstream(fifo) << chart; });
    const int code = Run({"chart-check", fifo});
    // The thread is joined before the results are checked, because destroying a std::thread that
    // is still joinable ends the program.
    writer.join();
    EXPECT_EQ(code, MbTool::kOk) << err_.str();
    EXPECT_NE(out_.str().find(R"("sections":1)"), std::string::npos) << out_.str();

    // A folder can be opened on some systems and fails only when read, so it gets a message of its
    // own.
    EXPECT_EQ(Run({"chart-check", dir_.string()}), MbTool::kBadInput);
    EXPECT_NE(err_.str().find("is a folder"), std::string::npos) << err_.str();
}

TEST_F(MbToolTest, HoldPiecesAreCappedAsTheGameCapsThem) {
    // Tempo 100: a step is 150 ms; a hold of 10^12 ms would be billions of pieces.
    std::string chart = File("long.json", R"({"song":{"bpm":100,"notes":[
        {"mustHitSection":true,"sectionNotes":[[0,0,1000000000000],[10,1,300]]}]}})");
    ASSERT_EQ(Run({"chart-check", chart}), MbTool::kOk) << err_.str();
    // The cap applies to each note: the long hold counts 1000000 pieces and the 300 ms one adds
    // 300/150 = 2, which makes 1000002.
    EXPECT_NE(out_.str().find(R"("player1":{"notes":2,"holdPieces":1000002})"), std::string::npos)
        << out_.str();
}

} // namespace
