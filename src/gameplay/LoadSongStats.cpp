// The gameplay driver's statistics: stored after a song, and the tally the logs show.
#include "gameplay/LoadSong.h"

#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "formats/PlayerStat.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/PlaySession.h"

namespace Marrowbeat {

bool LoadSong::SaveStats(const std::string &songname) {
    if (!PlaySession::current().KeepsStats()) {
        // Practice and a watched replay keep nothing: the statistics stay those of the last
        // play of the player's own.
        Engine::Log::Info("The statistics of \"" + songname +
                          "\" are not saved (not a play of the player's own).");
        return true;
    }
    // The song name becomes a folder name: it must stay inside the statistics folder.
    const std::string folder = Engine::Paths::Join(Engine::Paths::PersistentDataPath(), "songdata");
    const auto songFolder = Engine::Paths::ResolveInside(folder, songname);
    if (!songFolder) {
        Engine::Log::Error("Statistics not saved: the song name \"" + songname +
                           "\" is not a valid folder name.");
        return false;
    }
    const std::string path = Engine::Paths::Join(*songFolder, "stats.dat");
    const PlayerStat &stats = score.stats;
    const std::vector<std::uint8_t> bytes = stats.ToNrbf();
    const Engine::FileStatus status = Engine::WriteFileAtomic(
        path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    if (!status) {
        Engine::Log::Error("Statistics not saved: " + status.error);
        return false;
    }
    JudgementLog::Write("stats " + path);
    return true;
}

std::string LoadSong::Tally() const {
    return score.Tally();
}

} // namespace Marrowbeat
