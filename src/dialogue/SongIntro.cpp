/*
 * Decides what precedes a song's count-in, passing from cutscene to dialogue to the song itself.
 * Begin hands over to the cutscene player and returns, or goes straight on to AfterCutscene. That
 * either opens the dialogue box, which comes back through StartSong when it closes, or calls
 * StartSong at once. No state is kept here; the choices rest on the global song selection and the
 * current player and box instances.
 */
#include "dialogue/SongIntro.h"

#include "core/GlobalDataRudiv.h"
#include "dialogue/CutscenePlayer.h"
#include "dialogue/DialogueBox.h"
#include "engine/core/Files.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"
#include "engine/video/VideoClip.h"
#include "formats/DialogueThing.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LoadSong.h"
#include "stages/StageSettings.h"

#include <exception>

namespace Marrowbeat {

std::optional<std::string> SongIntro::CutsceneFor(const StageSettings *stage, int songIndex,
                                                  bool storyMode) {
    // With three entries in cutVideo, indexes 0 to 2 can name a cutscene and 3 gives none.
    if (stage == nullptr || !storyMode || songIndex < 0 ||
        static_cast<std::size_t>(songIndex) >= stage->cutVideo.size()) {
        return std::nullopt;
    }
    const std::string &path = stage->cutVideo[static_cast<std::size_t>(songIndex)];
    if (path.empty()) {
        return std::nullopt;
    }
    return path;
}

void SongIntro::Begin(LoadSong &song) {
    const auto video =
        CutsceneFor(song.stage(), GlobalDataRudiv::currentWeekSong, GlobalDataRudiv::isStoryMode);
    if (video && CutscenePlayer::instance != nullptr) {
        // Returning right after this keeps the dialogue and the count-in from starting under the
        // video.
        CutscenePlayer::instance->PlayCutscene(Engine::VideoClip::FromFile(*video));
        return;
    }
    if (video) {
        Engine::Log::Warning("This scene has no cutscene player; the song starts without " +
                             *video);
    }
    AfterCutscene(song);
}

// Each way out that opens no dialogue calls StartSong, otherwise the song would never begin.
void SongIntro::AfterCutscene(LoadSong &song) {
    DialogueBox *box = DialogueBox::Instance;
    if (!GlobalDataRudiv::isStoryMode || box == nullptr) {
        StartSong(song);
        return;
    }
    const std::string folder = DialogueBox::SelectedSongFolder();
    // An empty folder means the song name was refused. Appending to it would give "/dialogue.json"
    // at the root of the file system.
    const std::string path = folder.empty() ? std::string() : folder + "/dialogue.json";
    if (path.empty() || !Engine::FileExists(path)) {
        StartSong(song);
        return;
    }
    DialogueThing dialogue;
    try {
        dialogue = DialogueThing::Load(path);
    } catch (const std::exception &e) {
        Engine::Log::Error(std::string("The dialogue cannot be read, the song starts without "
                                       "it: ") +
                           e.what());
        StartSong(song);
        return;
    }
    Engine::Log::Info("Dialogue: " + path + " (" + std::to_string(dialogue.dialogues.size()) +
                      " lines)");
    // PlaySong deactivates the box, so it is activated before a dialogue opens. StartDialogue
    // copies the lines, so the local dialogue may go away afterwards; with no lines the box ends
    // at once.
    box->gameObject().SetActive(true);
    box->StartDialogue(dialogue.dialogues);
}

bool SongIntro::ConfirmPressed() {
    constexpr int kReturn = 13;
    if (Engine::Input::GetKeyDown(kReturn) || Engine::Input::GetMouseButtonDown(0)) {
        return true;
    }
    for (const Engine::PadEvent &e : Engine::Input::GetPadEvents()) {
        if (e.down && e.button == Engine::GamepadButton::South) {
            return true;
        }
    }
    // Only a touch that began this frame counts, so a finger held down does not confirm again.
    for (int i = 0; i < Engine::Input::touchCount(); ++i) {
        if (Engine::Input::GetTouch(i).phase == Engine::TouchPhase::Began) {
            return true;
        }
    }
    return false;
}

void SongIntro::StartSong(LoadSong &song) {
    JudgementLog::Write("countin clock=" + std::to_string(Engine::Clock::Milliseconds()));
    // The routine runs on the song driver, not on the dialogue box, which PlaySong deactivates
    // right after this call.
    song.StartRoutine(song.StartSong());
}

} // namespace Marrowbeat
