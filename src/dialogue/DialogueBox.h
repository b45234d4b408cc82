// The dialogue box: one line at a time with the speaker's portrait, typed out with a blip,
// a dialogue theme underneath, advanced on Return, Z or a tap.
#pragma once

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/scene/Component.h"
#include "formats/DialogueThing.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Animator;
class AudioClip;
class AudioSource;
class Image;
class Sprite;
class Text;
} // namespace Engine

namespace Marrowbeat {

// Prepared before its first frame: the portrait table (built-in portraits, then the PNGs of
// the song folder's "/portraits") and the song folder's "/dialogueTheme.ogg". Opened by
// StartDialogue; when the box has closed, its animation calls PlaySong, which (outside test
// mode) starts the song and deactivates the box.
class DialogueBox final : public Engine::Component, public Engine::IAnimationEventReceiver {
public:
    // Characters a second, as the box types.
    static constexpr double kSecondsPerCharacter = 0.05;
    // In bot play a typed line stays this long, then the box goes on by itself.
    static constexpr double kBotReadingSeconds = 1.0;

    // The box prepared last (the dialogue editor reaches its box through it).
    static DialogueBox *Instance;

    Engine::Text *textObj = nullptr;
    Engine::Image *portrait = nullptr;
    // States "appear", "Left", "Right", "Left Alt", "Right Alt"; trigger "disappear".
    Engine::Animator *animator = nullptr;
    std::vector<Dialogue> senteces;
    std::deque<Dialogue> sentencesQueue;
    bool inDialogue = false;
    // Set once a line has been typed out, and never cleared: from then on a press advances
    // at once, even in the middle of a line.
    bool hasTextBeenWritten = false;
    std::vector<std::shared_ptr<Engine::Sprite>> portraitsImg;
    std::vector<std::string> portraitsNames;
    std::map<std::string, std::shared_ptr<Engine::Sprite>> portraitsDictionary;
    Engine::AudioSource *dialogueText = nullptr; // the blip of each typed character
    Engine::AudioSource *nextPhrase = nullptr;   // the sound of advancing
    Engine::AudioSource *song = nullptr;         // the dialogue theme
    std::shared_ptr<Engine::AudioClip> bgSong;
    // The dialogue editor's box: the end of a dialogue starts no song.
    bool testMode = false;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnAnimationEvent(const Engine::AnimationEvent &animationEvent) override;

    void StartDialogue(const std::vector<Dialogue> &_sentences);
    void DisplayNextSentence();
    void EndDialogue();
    // Outside test mode: starts the song and deactivates the box. The box's closing
    // animation calls it when it ends.
    void PlaySong();

    // The state the box plays for a line: "Left", "Right", "Left Alt" or "Right Alt".
    static const char *SideState(const Dialogue &line);
    // The selected song's folder: GlobalDataRudiv::songPath followed by songNameToLoad; a
    // relative songPath (the built-in weeks' "songs/") is inside the assets folder. Empty
    // when the song name could reach outside its folder.
    static std::string SelectedSongFolder();
    // Whether Return (also a pad's Start), Z, a pad's A, a tap or a click went down this frame.
    static bool AdvancePressed();

private:
    void Prepare();
    void AddFolderPortraits(const std::string &folder);
    Engine::Routine LoadSongFile(std::string selectedSongDir);
    Engine::Routine TypeSentence(std::string sentence);
    bool prepared_ = false;
    Engine::RoutineHandle typing_;
    bool lineTyped_ = false;
    double lineTypedAt_ = 0.0;
};

} // namespace Marrowbeat
