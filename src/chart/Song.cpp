/*
 * Fills a chart record from plain values, or loads a whole chart file into a Root.
 */
#include "chart/Song.h"

#include "chart/ChartError.h"
#include "chart/ChartJson.h"
#include "formats/FormatError.h"
#include "formats/TextFile.h"

namespace Marrowbeat::Json {

Song::Song(std::string player2, std::string player1, int64_t speed, bool voices,
           std::string songName, int64_t bpm)
    : Player2(std::move(player2)), Player1(std::move(player1)), Speed(speed), NeedsVoices(voices),
      SongSong(std::move(songName)), Bpm(bpm) {}

Root Song::LoadSong(const std::string &filePath) {
    std::string text;
    try {
        // File failures leave as ChartError, the type the parser throws too.
        text = TextFile::Read(filePath);
    } catch (const FormatError &e) {
        throw ChartError(ChartError::Kind::File, e.what());
    }
    // The path doubles as the source name in parse errors.
    return ChartJson::Read(text, filePath);
}

} // namespace Marrowbeat::Json
