/*
 * Hands the gameplay the current stage's song clips, chart texts and opponent looks, and puts off
 * the costly loads until they are asked for. Clip and look requests fill the component's own
 * fields on first use, so later requests find the result there, while the chart lookups only read.
 * Awake publishes the component through the static instance and OnDestroy withdraws it. Start
 * publishes it again, rebuilds the character table and requests both clips of the current song.
 * Look finds only names that are already in that table.
 */
#include "stages/StageSettings.h"

#include "characters/GfBop.h"
#include "core/GlobalDataRudiv.h"
#include "engine/audio/AudioClip.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>

namespace Marrowbeat {

StageSettings *StageSettings::instance = nullptr;
int StageSettings::songToLoadFirst = -1;
bool StageSettings::sceneryReplaced = false;

namespace {

// The paths decide which indexes are valid; the clip list merely grows to match. With three paths
// and no clips yet, index 2 resizes the list to three and loads that slot alone. A slot that is
// still null after a load is tried again on the next call.
std::shared_ptr<Engine::AudioClip> ClipAt(std::vector<std::shared_ptr<Engine::AudioClip>> &clips,
                                          const std::vector<std::string> &paths, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= paths.size()) {
        return nullptr;
    }
    if (clips.size() < paths.size()) {
        clips.resize(paths.size());
    }
    // Taken after the resize, which may move the elements and leave an earlier reference dangling.
    auto &clip = clips[static_cast<std::size_t>(index)];
    if (!clip && !paths[static_cast<std::size_t>(index)].empty()) {
        clip = Engine::AudioClip::LoadShared(paths[static_cast<std::size_t>(index)]);
    }
    return clip;
}

} // namespace

std::shared_ptr<Engine::AudioClip> StageSettings::Inst(int songIndex) {
    return ClipAt(instsWeek, instsPaths, songIndex);
}

std::shared_ptr<Engine::AudioClip> StageSettings::Voices(int songIndex) {
    return ClipAt(voicesWeek, voicesPaths, songIndex);
}

const std::string &StageSettings::ChartText(int difficulty, int songIndex) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    const std::vector<std::string> *list = difficulty == 0   ? &easy
                                           : difficulty == 1 ? &normal
                                           : difficulty == 2 ? &hard
                                                             : nullptr;
    if (list == nullptr || songIndex < 0 || static_cast<std::size_t>(songIndex) >= list->size()) {
        return kNone;
    }
    return (*list)[static_cast<std::size_t>(songIndex)];
}

std::string StageSettings::ChartFile(int difficulty, int songIndex) const {
    if (difficulty < 0 || difficulty > 2 || songIndex < 0) {
        return "";
    }
    // The array access is unchecked, so the difficulty has to be within 0 to 2 by this point.
    const std::vector<std::string> &files = chartFiles[static_cast<std::size_t>(difficulty)];
    const auto i = static_cast<std::size_t>(songIndex);
    return i < files.size() ? files[i] : "";
}

void StageSettings::Awake() {
    instance = this;
}

// The reference outlives nothing: a stage scene that is unloaded leaves no dangling pointer.
void StageSettings::OnDestroy() {
    // If a new stage wakes before the old one is destroyed, the pointer already belongs to the new
    // one and must stay.
    if (instance == this) {
        instance = nullptr;
    }
}

// The returned pointer aims into the map, so it holds until that entry is erased or the table is
// rebuilt.
const Character *StageSettings::Look(const std::string &name) {
    auto entry = charactersDictionary.find(name);
    if (entry == charactersDictionary.end()) {
        return nullptr;
    }
    auto pending = pendingLooks.find(name);
    if (pending == pendingLooks.end()) {
        return &entry->second;
    }
    // Moved out before the erase destroys it. The entry leaves the pending list whatever the
    // result, so a failed read is not repeated.
    const auto make = std::move(pending->second);
    pendingLooks.erase(pending);
    std::shared_ptr<Engine::AnimatorController> animator = make();
    // The parallel arrays too, so that a table rebuilt from them keeps what was read.
    const auto index = static_cast<std::size_t>(
        std::find(characterNames.begin(), characterNames.end(), name) - characterNames.begin());
    if (!animator) {
        Engine::Log::Error("Stage character \"" + name + "\" skipped");
        charactersDictionary.erase(entry);
        // Both arrays lose the same index, which keeps the later names paired with their
        // characters.
        if (index < characterNames.size() && index < characters.size()) {
            characterNames.erase(characterNames.begin() + static_cast<std::ptrdiff_t>(index));
            characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(index));
        }
        return nullptr;
    }
    entry->second.overrideAnimator = animator;
    if (index < characters.size()) {
        characters[index].overrideAnimator = animator;
    }
    return &entry->second;
}

void StageSettings::BuildCharacterTable() {
    charactersDictionary.clear();
    const std::size_t n = std::min(characterNames.size(), characters.size());
    if (characterNames.size() != characters.size()) {
        Engine::Log::Warning("Stage character table has " + std::to_string(characterNames.size()) +
                             " names for " + std::to_string(characters.size()) +
                             " characters; the extra entries are ignored");
    }
    for (std::size_t i = 0; i < n; ++i) {
        // The emplace leaves an existing key alone and reports false, so for two entries named
        // "dad" the first one stays.
        if (!charactersDictionary.emplace(characterNames[i], characters[i]).second) {
            Engine::Log::Warning("Stage character \"" + characterNames[i] +
                                 "\" is listed twice; the first entry is kept");
        }
    }
}

void StageSettings::Start() {
    instance = this;
    BuildCharacterTable();
    // Without a gf object, gfAnimation keeps whatever it held before.
    if (gf) {
        gfAnimation = Engine::Handle<GfBop>(gf->GetComponent<GfBop>());
    }
    // Start decoding the current song's audio while the count-in runs.
    (void)Inst(GlobalDataRudiv::currentWeekSong);
    (void)Voices(GlobalDataRudiv::currentWeekSong);
}

} // namespace Marrowbeat
