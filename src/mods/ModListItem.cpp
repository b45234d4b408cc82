/*
 * Fills one card's widgets from a scan result. A null card.mod marks a skipped mod: the title
 * falls back to the folder name, the description and ticks are cleared, and the problem line is
 * shown. A loaded mod gets an empty problem line instead. Widgets whose handle gives null are
 * passed over.
 */
#include "mods/ModListItem.h"

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "mods/ModLoader.h"

namespace Marrowbeat {

void ModListItem::Show(const ModCard &card) {
    const Mod *mod = card.mod.get();
    if (auto *image = icon.get()) {
        image->sprite = mod != nullptr ? mod->modIcon : nullptr;
        // No icon: an empty, see-through square.
        image->color = image->sprite ? Engine::Color::white() : Engine::Color(0, 0, 0, 0.25f);
    }
    if (auto *label = title.get()) {
        label->text =
            mod != nullptr ? ModLoader::Title(mod->data, card.folderName) : card.folderName;
    }
    if (auto *label = description.get()) {
        label->text = mod != nullptr ? mod->data.description : std::string();
    }
    auto tick = [](const Engine::Handle<Engine::Toggle> &toggle, bool on) {
        if (auto *t = toggle.get()) {
            t->SetIsOnWithoutNotify(on);
        }
    };
    tick(hasCustomCharacter, mod != nullptr && !mod->characters.empty());
    tick(hasCustomSongs, mod != nullptr && !mod->songNames.empty());
    tick(hasCustomWeeks, mod != nullptr && !mod->weeks.empty());
    tick(hasCustomStages, mod != nullptr && !mod->stages.empty());
    if (auto *label = problem.get()) {
        // The file is named inside the mod's folder, which the card's title already names.
        std::string file = card.skipped.file;
        const std::string prefix = card.folderName + "/";
        // For folder foo, "mods/foo/Songs/a.json" matches "/foo/" at 4 and loses 4 + 1 + 4 = 9
        // characters, leaving "Songs/a.json". A problem about the folder itself, "mods/foo", has
        // no slash after the name and stays whole.
        if (const std::size_t at = file.find("/" + prefix); at != std::string::npos) {
            file.erase(0, at + 1 + prefix.size());
        }
        std::string text = "Skipped: " + file + ": " + card.skipped.reason;
        if (card.otherProblems > 0) {
            text += " (and " + std::to_string(card.otherProblems) + " more; mbtool mod-check " +
                    "lists them all)";
        }
        label->text = mod != nullptr ? std::string() : text;
    }
}

} // namespace Marrowbeat
