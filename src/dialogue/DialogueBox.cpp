#include "dialogue/DialogueBox.h"

#include "core/GlobalDataRudiv.h"
#include "core/IMG2Sprite.h"
#include "dialogue/SongIntro.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Files.h"
#include "engine/core/Paths.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/net/FileUrl.h"
#include "engine/net/WebRequest.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/JudgementLog.h"
#include "gameplay/LoadSong.h"
#include "hud/Player.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace Marrowbeat {

DialogueBox *DialogueBox::Instance = nullptr;

namespace {

constexpr int kZ = 'z';

bool IsPngName(const std::string &extension) {
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == ".png";
}

// The bytes of one character of UTF-8 text starting at i, and how many UTF-16 units it is
// (a character outside the basic plane is two). A byte that starts no valid sequence
// stands for itself.
std::size_t NextCharacter(const std::string &s, std::size_t i, int &utf16Units) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t length = 1;
    if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
    } else if (c >= 0xE0) {
        length = 3;
    } else if (c >= 0xC2 && c < 0xE0) {
        length = 2;
    }
    if (length > 1) {
        if (i + length > s.size()) {
            length = 1;
        } else {
            for (std::size_t k = 1; k < length; ++k) {
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                    length = 1;
                    break;
                }
            }
        }
    }
    utf16Units = length == 4 ? 2 : 1;
    return length;
}

} // namespace

std::string DialogueBox::SelectedSongFolder() {
    const std::string &name = GlobalDataRudiv::songNameToLoad;
    // The song name comes from mod week lists: it may not climb out of the songs folder.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        return {};
    }
    std::string folder = GlobalDataRudiv::songPath + name;
    if (!folder.empty() && folder.front() != '/') {
        folder = Engine::Paths::Join(Engine::Paths::AssetsPath(), folder);
    }
    return folder;
}

const char *DialogueBox::SideState(const Dialogue &line) {
    if (line.isRight) {
        return line.altAnim ? "Right Alt" : "Right";
    }
    return line.altAnim ? "Left Alt" : "Left";
}

bool DialogueBox::AdvancePressed() {
    return SongIntro::ConfirmPressed() || Engine::Input::GetKeyDown(kZ);
}

void DialogueBox::Start() {
    Prepare();
}

void DialogueBox::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

void DialogueBox::Prepare() {
    if (prepared_) {
        return;
    }
    prepared_ = true;
    Instance = this;
    sentencesQueue.clear();
    portraitsDictionary.clear();
    for (std::size_t i = 0; i < portraitsImg.size() && i < portraitsNames.size(); ++i) {
        portraitsDictionary[portraitsNames[i]] = portraitsImg[i];
    }
    const std::string folder = SelectedSongFolder();
    if (folder.empty()) {
        Engine::Log::Warning("Dialogue: the song name \"" + GlobalDataRudiv::songNameToLoad +
                             "\" is not a folder name; no song portraits or theme");
        if (song != nullptr) {
            song->Stop();
        }
        return;
    }
    AddFolderPortraits(folder + "/portraits");
    if (!Engine::FileExists(folder + "/dialogueTheme.ogg")) {
        if (song != nullptr) {
            song->Stop();
        }
        return;
    }
    StartRoutine(LoadSongFile(folder));
}

void DialogueBox::AddFolderPortraits(const std::string &folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return;
    }
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        Engine::Log::Warning("Dialogue: cannot list " + folder + ": " + ec.message());
        return;
    }
    for (const auto &entry : it) {
        const std::filesystem::path &path = entry.path();
        if (!entry.is_regular_file(ec) || !IsPngName(path.extension().string())) {
            continue;
        }
        const std::string key = path.stem().string();
        Engine::Log::Info(key);
        if (portraitsDictionary.count(key) > 0) {
            // Built-in portraits (and the first file of a name) keep their place.
            Engine::Log::Warning("Dialogue: the portrait " + path.string() +
                                 " has the name of a portrait already there (\"" + key +
                                 "\"); it is not used");
            continue;
        }
        auto sprite = IMG2Sprite::LoadNewSprite(path.string());
        if (!sprite) {
            Engine::Log::Warning("Dialogue: the portrait " + path.string() +
                                 " cannot be read; it is not used");
            continue;
        }
        portraitsDictionary[key] = std::move(sprite);
    }
}

Engine::Routine DialogueBox::LoadSongFile(std::string selectedSongDir) {
    const std::string path = selectedSongDir + "/dialogueTheme.ogg";
    std::string address = Engine::FileUrl::FromLocalPath(path);
    Engine::WebRequest request = Engine::WebRequest::GetAudioClip(address);
    co_await request;
    if (request.result() != Engine::WebRequestResult::Success) {
        // Already logged by the request; the box plays with what its source holds.
        co_return;
    }
    bgSong = Engine::AudioClip::LoadFromMemory(request.bytes(), path);
    for (;;) {
        const auto state = bgSong->loadState();
        if (state == Engine::AudioDataLoadState::Loaded) {
            if (song != nullptr) {
                song->clip = bgSong;
                // A dialogue opened while the theme was still decoding gets it now.
                if (inDialogue) {
                    song->Play();
                }
            }
            co_return;
        }
        if (state == Engine::AudioDataLoadState::Failed) {
            // Never handed to the source (the clip logged why).
            co_return;
        }
        co_await Engine::WaitForSeconds{0.1};
    }
}

void DialogueBox::StartDialogue(const std::vector<Dialogue> &_sentences) {
    Prepare();
    senteces.clear();
    sentencesQueue.clear();
    if (song != nullptr && song->clip) {
        song->Play();
    }
    inDialogue = true;
    senteces = _sentences;
    sentencesQueue.assign(senteces.begin(), senteces.end());
    JudgementLog::Write("dialogue open lines=" + std::to_string(senteces.size()));
    if (animator != nullptr) {
        animator->Play("appear");
    }
    DisplayNextSentence();
}

void DialogueBox::DisplayNextSentence() {
    if (sentencesQueue.empty()) {
        EndDialogue();
        return;
    }
    const Dialogue line = sentencesQueue.front();
    sentencesQueue.pop_front();
    auto found = portraitsDictionary.find(line.character);
    if (found == portraitsDictionary.end()) {
        found = portraitsDictionary.find("bf");
    }
    if (portrait != nullptr) {
        portrait->sprite = found != portraitsDictionary.end() ? found->second : nullptr;
        if (portrait->sprite) {
            portrait->SetNativeSize();
        }
    }
    if (animator != nullptr) {
        animator->Play(SideState(line));
    }
    // Only the previous line's typing stops: the theme, still decoding when a dialogue
    // opens right after the song's audio, must not be lost to the first line.
    if (typing_) {
        StopRoutine(typing_);
    }
    lineTyped_ = false;
    typing_ = StartRoutine(TypeSentence(line.sentece));
}

Engine::Routine DialogueBox::TypeSentence(std::string sentence) {
    if (textObj != nullptr) {
        textObj->text.clear();
    }
    for (std::size_t i = 0; i < sentence.size();) {
        int units = 1;
        const std::size_t length = NextCharacter(sentence, i, units);
        // A character outside the basic plane counts as the two characters it is in
        // UTF-16, but is shown whole at the first of them (half of it is no character).
        for (int u = 0; u < units; ++u) {
            if (dialogueText != nullptr) {
                dialogueText->Stop();
                dialogueText->Play();
            }
            if (u == 0 && textObj != nullptr) {
                textObj->text.append(sentence, i, length);
            }
            co_await Engine::WaitForSeconds{kSecondsPerCharacter};
        }
        i += length;
    }
    hasTextBeenWritten = true;
    lineTyped_ = true;
    lineTypedAt_ = Engine::Time::time;
}

void DialogueBox::Update() {
    // In bot play nobody is there to press: the bot reads each line for a moment.
    const bool botReadIt =
        Player::demoMode && lineTyped_ && Engine::Time::time - lineTypedAt_ >= kBotReadingSeconds;
    if (inDialogue && hasTextBeenWritten && (AdvancePressed() || botReadIt)) {
        if (nextPhrase != nullptr) {
            nextPhrase->Stop();
            nextPhrase->Play();
        }
        DisplayNextSentence();
    }
}

void DialogueBox::EndDialogue() {
    inDialogue = false;
    const bool animated = animator != nullptr && animator->runtimeAnimatorController &&
                          animator->HasParameter("disappear");
    if (animated) {
        animator->SetTrigger("disappear");
    }
    if (song != nullptr) {
        song->Stop();
    }
    JudgementLog::Write("dialogue end");
    // The closing animation calls PlaySong when it ends; a box without one goes on at once.
    if (!animated) {
        PlaySong();
    }
}

void DialogueBox::OnAnimationEvent(const Engine::AnimationEvent &animationEvent) {
    if (animationEvent.functionName == "PlaySong") {
        PlaySong();
    }
}

void DialogueBox::PlaySong() {
    if (testMode) {
        return;
    }
    if (LoadSong *driver = LoadSong::instance) {
        SongIntro::StartSong(*driver);
    }
    gameObject().SetActive(false);
}

} // namespace Marrowbeat
