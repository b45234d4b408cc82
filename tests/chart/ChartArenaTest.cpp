// The chart's arena hands out aligned memory that stays put while it lives, past its first
// block too; containers over it keep it alive, and their copies live on the heap.
#include "chart/ChartArena.h"
#include "chart/ChartJson.h"
#include "chart/ZibSong.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Marrowbeat {
namespace {

TEST(ChartArenaTest, AllocationsAreAlignedApartAndKeptPastTheFirstBlock) {
    ChartArena arena(100);
    std::vector<unsigned char *> pieces;
    // Far past the first block: each piece keeps its own bytes.
    for (int i = 0; i < 3000; ++i) {
        const std::size_t align = std::size_t{1} << (i % 7); // 1 to 64
        auto *p = static_cast<unsigned char *>(arena.Allocate(40 + i % 50, align));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u) << i;
        std::memset(p, i & 0xFF, 40);
        pieces.push_back(p);
    }
    for (int i = 0; i < 3000; ++i) {
        for (int k = 0; k < 40; ++k) {
            ASSERT_EQ(pieces[static_cast<std::size_t>(i)][k], i & 0xFF) << i;
        }
    }
    // A block much larger than any before it (mapped where the system can).
    auto *big = static_cast<char *>(arena.Allocate(std::size_t{9} << 20, 64));
    big[0] = 'a';
    big[(std::size_t{9} << 20) - 1] = 'z';
    EXPECT_EQ(pieces[0][0], 0);
}

TEST(ChartArenaTest, ContainersKeepTheirArenaAndCopiesLiveOnTheHeap) {
    std::weak_ptr<ChartArena> watch;
    Json::NoteTriples copy;
    {
        auto arena = std::make_shared<ChartArena>(256);
        watch = arena;
        Json::NoteTriples triples{ChartAllocator<DecimalList>(arena)};
        arena.reset();
        for (int i = 0; i < 100; ++i) {
            triples.emplace_back(Decimal(i), Decimal(1), Decimal(0));
        }
        EXPECT_FALSE(watch.expired()); // the list holds its arena
        copy = triples;
        EXPECT_EQ(copy.get_allocator().arena(), nullptr);
        Json::NoteTriples second(triples);
        EXPECT_EQ(second.get_allocator().arena(), nullptr);
        EXPECT_EQ(second, triples);
    }
    EXPECT_TRUE(watch.expired()); // gone with the last list over it
    ASSERT_EQ(copy.size(), 100u);
    EXPECT_EQ(copy[99][0], Decimal(99));
}

TEST(ChartArenaTest, ANoteHandleStaysGoodWithACopyOfItsSection) {
    std::shared_ptr<ZibSong::ZibNote> note;
    std::vector<ZibSong::ZibSection> kept;
    {
        ZibSong song(R"({"song":{"bpm":100,"notes":[{"sectionNotes":[[1.5,2,0],[7,3,1]]}]}})",
                     ZibSong::DataReadType::AsRawJson);
        kept = song.Sections;
        note = kept[0].Notes[1];
    }
    EXPECT_EQ(note->Time, Decimal(7));
    EXPECT_EQ(note->Type, ZibSong::NoteType::Right);
    EXPECT_EQ(kept[0].Notes[0]->Time.ToString(), "1.5");
}

// Section records sit in the chart's arena too: one kept past its chart keeps the arena,
// its notes (a long one on the heap included) and its own fields, and lets it go after.
TEST(ChartArenaTest, ASectionRecordKeptPastItsChartStaysWhole) {
    std::shared_ptr<Json::Note> record;
    std::weak_ptr<ChartArena> watch;
    for (const bool viaSong : {true, false}) {
        const std::string text =
            R"({"song":{"bpm":100,"notes":[{"mustHitSection":true,"bpm":90,)"
            R"("sectionNotes":[[1.5,2,0],[7,3,1,4,5]]},{"sectionNotes":[[2,1e1,0]]}]}})";
        if (viaSong) {
            ZibSong song(text, ZibSong::DataReadType::AsRawJson);
            record = (*song.dataRoot().song->Notes)[0];
        } else {
            record = (*ChartJson::Read(text).song->Notes)[0];
        }
        watch = record->sectionNotes->get_allocator().arena();
        ASSERT_NE(watch.lock(), nullptr) << viaSong;
        EXPECT_TRUE(record->MustHitSection);
        EXPECT_EQ(record->Bpm, 90);
        ASSERT_EQ(record->sectionNotes->size(), 2u);
        ASSERT_EQ((*record->sectionNotes)[1].size(), 5u);
        EXPECT_EQ((*record->sectionNotes)[1][4], Decimal(5));
        record->sectionNotes->emplace_back(Decimal(9), Decimal(1), Decimal(0)); // grows in place
        EXPECT_EQ(record->sectionNotes->back()[0], Decimal(9));
        record.reset();
        EXPECT_TRUE(watch.expired()) << viaSong; // the last handle gave the arena back
    }
}

} // namespace
} // namespace Marrowbeat
