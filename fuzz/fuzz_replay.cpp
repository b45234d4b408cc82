// Fuzz target: the replay file. Whatever it holds, reading either refuses it with a line or
// gives a replay that writes out and reads back the same, and that re-judges against a small
// chart without a fault.
#include "chart/ZibSong.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayJudge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    Marrowbeat::ReplayData replay;
    std::string error;
    if (!Marrowbeat::ReplayFile::Parse(text, replay, error)) {
        if (error.rfind("line ", 0) != 0) {
            __builtin_trap();
        }
        return 0;
    }
    const std::string again = Marrowbeat::ReplayFile::Write(replay);
    Marrowbeat::ReplayData back;
    if (!Marrowbeat::ReplayFile::Parse(again, back, error) ||
        Marrowbeat::ReplayFile::Write(back) != again) {
        __builtin_trap();
    }
    // Notes on every lane, a hold among them, both sides.
    static const Marrowbeat::ZibSong chart(
        R"({"song":{"song":"Fuzz","bpm":150,"speed":2,"needsVoices":true,"notes":[)"
        R"({"mustHitSection":true,"lengthInSteps":16,"sectionNotes":[[0,0,0],[100,1,300],)"
        R"([250,2,0],[400,3,0],[400,3,0],[900,5,0]]},{"mustHitSection":false,)"
        R"("lengthInSteps":16,"sectionNotes":[[1600,4,0],[1700,1,0]]}]}})",
        Marrowbeat::ZibSong::DataReadType::AsRawJson);
    Marrowbeat::ReplayCounters counters;
    if (Marrowbeat::ReplayJudge::Judge(chart, back, counters, error) &&
        counters.result != "finished" && counters.result != "failed") {
        __builtin_trap();
    }
    return 0;
}
