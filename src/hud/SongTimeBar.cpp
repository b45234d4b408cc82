/*
 * Shows the time left in the instrumental on each Update: the slider's maximum follows the clip
 * length even before the song starts, while its value, the text and the shared ts wait for
 * songStarted. A 60 s clip at 0.4 s gives ts 59600 and "0:59".
 */
#include "hud/SongTimeBar.h"

#include "core/Songdata.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "gameplay/LoadSong.h"
#include "hud/SongTimeText.h"

namespace Marrowbeat {

std::int64_t SongTimeBar::ts = 0;

void SongTimeBar::Update() {
    LoadSong *song = LoadSong::instance;
    if (song == nullptr || song->inst == nullptr) {
        return;
    }
    const float length = song->inst->clip ? song->inst->clip->length() : 0.0f;
    if (timeBar != nullptr && timeBar->maxValue != length) {
        timeBar->maxValue = length;
    }
    if (!song->songStarted) {
        return;
    }
    ts = SongTimeText::RemainingMs(length, Songdata::songPosition);
    if (timeBar != nullptr) {
        timeBar->SetValue(Songdata::songPosition);
    }
    if (timeText != nullptr) {
        timeText->text = SongTimeText::Text(ts);
    }
}

} // namespace Marrowbeat
