/*
 * Holds the one session in force and the default answers of a plain play, which derived sessions
 * override. The slot starts empty and current() fills it on demand, so callers get an object even
 * when nothing was installed.
 */
#include "gameplay/PlaySession.h"

#include "gameplay/SongHooks.h"
#include "gameplay/TimingSettings.h"

namespace Marrowbeat {

namespace {
std::unique_ptr<PlaySession> &Installed() {
    static std::unique_ptr<PlaySession> session;
    return session;
}
} // namespace

SongHooks &SongHooks::installed() {
    static SongHooks hooks;
    return hooks;
}

PlaySession &PlaySession::current() {
    std::unique_ptr<PlaySession> &s = Installed();
    if (!s) {
        s = std::make_unique<PlaySession>();
    }
    return *s;
}

void PlaySession::Install(std::unique_ptr<PlaySession> session) {
    // Assigning destroys the previous session, so a reference obtained earlier from current() must
    // not be used past this point. Installing null makes the next current() create a plain
    // session.
    Installed() = std::move(session);
}

void PlaySession::Offsets(float &audioOffsetMs, float &visualOffsetMs) const {
    audioOffsetMs = static_cast<float>(TimingSettings::AudioOffsetMs());
    visualOffsetMs = static_cast<float>(TimingSettings::VisualOffsetMs());
}

bool PlaySession::ChartRead(const std::string & /*chartText*/, const ZibSong & /*song*/,
                            std::string & /*error*/) {
    return true;
}

PlaySession::Refusal PlaySession::RefusalWords() const {
    return Refusal{};
}

bool PlaySession::KeepsNote(double /*timeMs*/) const {
    return true;
}

bool PlaySession::WatchThisPlay(std::string &error) {
    error = "this play has no replay";
    return false;
}

// Leaving the list untouched means the live events are judged as they came in.
void PlaySession::LaneEvents(std::int64_t /*frameMs*/, bool /*paused*/,
                             std::vector<LaneEvent> & /*events*/) {}

} // namespace Marrowbeat
