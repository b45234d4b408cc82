/*
 * Assembles the object tree of a dialogue box and wires it to its component. A root filling the
 * canvas gets a portrait and a panel, and the panel holds the tail and the text; the root then
 * gets the DialogueBox component, its animator and three audio sources. The component's pointers
 * are filled from these parts, and the built-in portraits are read last, into the finished
 * component's lists.
 */
#include "dialogue/DialogueBoxBuilder.h"

#include "dialogue/DialogueBox.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Marrowbeat {

namespace {

using Engine::GameObject;

// Where the portrait stands for a speaker on either side (its controller moves it there).
constexpr float kSideX = 330.0f;
constexpr Engine::Color kTextInk{0.1f, 0.08f, 0.14f, 1.0f};

// An empty asset name leaves the clip unset: the theme's source starts that way, while the two
// sounds of the box get their clips here.
Engine::AudioSource &Source(GameObject &parent, const std::string &name, const std::string &asset) {
    GameObject &go = Engine::CreateObject(name, &parent.transform());
    auto &source = go.AddComponent<Engine::AudioSource>();
    if (!asset.empty()) {
        source.clip =
            Engine::AudioClip::Load(Engine::Paths::Join(Engine::Paths::AssetsPath(), asset));
    }
    return source;
}

void AddBuiltInPortraits(DialogueBox &box) {
    const std::string folder = Engine::Paths::Join(Engine::Paths::AssetsPath(), "portraits");
    // With an error_code the iterator reports a missing or unreadable folder instead of throwing;
    // the loop then ends and the list keeps what was found so far.
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (it->path().extension() == ".png") {
            files.push_back(it->path());
        }
    }
    // A directory is listed in no defined order, so sorting gives the portraits the same order on
    // each run.
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        auto sprite = MenuWidgets::LoadSprite("portraits/" + file.filename().string());
        if (sprite) {
            // Picture and name are pushed together: index i of one list belongs to index i of the
            // other. A file that gives no sprite adds to neither.
            box.portraitsImg.push_back(std::move(sprite));
            box.portraitsNames.push_back(file.stem().string());
        }
    }
    if (std::find(box.portraitsNames.begin(), box.portraitsNames.end(), "bf") ==
        box.portraitsNames.end()) {
        Engine::Log::Warning("The built-in portraits have no \"bf\": lines without a portrait "
                             "show none");
    }
}

} // namespace

DialogueBox &DialogueBoxBuilder::Build(Engine::Transform &canvas, bool testMode) {
    GameObject &root = MenuWidgets::Fill("Dialogue Box", &canvas);

    GameObject &portraitGo = MenuWidgets::Node("Portrait", &root.transform(), {0.5f, 0.0f},
                                               {-kSideX, 430.0f}, {400.0f, 400.0f});
    auto &portrait = portraitGo.AddComponent<Engine::Image>();
    portrait.raycastTarget = false;

    GameObject &panel = MenuWidgets::Node("Panel", &root.transform(), {0.5f, 0.0f}, {0.0f, 130.0f},
                                          {1160.0f, 220.0f});
    MenuWidgets::AddImage(panel, "ui/dialogue/box.png").raycastTarget = false;
    // The tail shares the portrait's x offset of -330 from the centre, so it starts under the
    // portrait.
    GameObject &tail = MenuWidgets::Node("Tail", &panel.transform(), {0.5f, 1.0f}, {-kSideX, 24.0f},
                                         {80.0f, 60.0f});
    MenuWidgets::AddImage(tail, "ui/dialogue/tail.png").raycastTarget = false;
    GameObject &textGo = MenuWidgets::Node("Text", &panel.transform(), {0.5f, 0.5f}, {0.0f, 0.0f},
                                           {1070.0f, 160.0f});
    auto &text = MenuWidgets::AddText(textGo, "", 34, kTextInk, 0);
    text.raycastTarget = false;
    text.wrap = true;

    auto &box = root.AddComponent<DialogueBox>();
    box.animator = &MenuWidgets::AddAnimator(root, "ui/dialogue/box.json");
    box.textObj = &text;
    box.portrait = &portrait;
    box.dialogueText = &Source(root, "Blip", "sounds/dialogue-blip.ogg");
    box.nextPhrase = &Source(root, "Next Phrase", "sounds/dialogue-next.ogg");
    box.song = &Source(root, "Theme", "");
    box.song->loop = true;
    box.testMode = testMode;
    AddBuiltInPortraits(box);
    return box;
}

} // namespace Marrowbeat
