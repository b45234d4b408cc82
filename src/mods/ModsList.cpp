/*
 * Builds the scrolling panel of mod cards and keeps it in step with ModLoader::cards. Build
 * creates the fixed widgets and stores handles to them, and UpdateModList later fills the content
 * with cards stamped from a template. Keys, wheel and drags all end in Scroll, which clamps the
 * movement. The scroll state is not kept apart: it is the content's anchoredPosition.y, where -100
 * means the top of the list.
 */
#include "mods/ModsList.h"

#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/PointerEventData.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "menus/MenuMenager.h"
#include "mods/ModListItem.h"
#include "mods/ModLoader.h"
#include "widgets/MenuWidgets.h"

#include <algorithm>

namespace Marrowbeat {

using Engine::Color;
using Engine::GameObject;
using Engine::Handle;
using Engine::TextAnchor;
using W = MenuWidgets;

namespace {

constexpr int kLeft = static_cast<int>(TextAnchor::MiddleLeft);
constexpr int kUpperLeft = static_cast<int>(TextAnchor::UpperLeft);

// Builds the widgets of one card and hands their handles to its ModListItem, which UpdateModList
// later fills through Show. The texts start empty for that reason. With anchor and pivot at the
// top centre, a card's y position is the offset of its top edge, and a height of 290 leaves a gap
// of 20 at the 310 spacing.
void BuildCard(GameObject &card) {
    auto &rect = card.AddComponent<Engine::RectTransform>();
    rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect.pivot = {0.5f, 1.0f};
    rect.sizeDelta = {1100, 290};
    W::AddPlain(card, W::kPlate).raycastTarget = false;
    auto &item = card.AddComponent<ModListItem>();
    Engine::Transform *root = &card.transform();

    GameObject &icon = W::Node("Icon", root, {0.0f, 0.5f}, {135, 0}, {230, 230});
    auto &iconImage = icon.AddComponent<Engine::Image>();
    iconImage.raycastTarget = false;
    iconImage.preserveAspect = true;
    item.icon = Handle<Engine::Image>(&iconImage);

    GameObject &title = W::Node("Title", root, {0.0f, 1.0f}, {610, -40}, {700, 56});
    auto &titleText = W::AddText(title, "", 40, W::kAccent, kLeft);
    titleText.fontStyle = Engine::FontStyle::Bold;
    titleText.raycastTarget = false;
    item.title = Handle<Engine::Text>(&titleText);

    GameObject &description = W::Node("Description", root, {0.0f, 1.0f}, {610, -115}, {700, 90});
    auto &descriptionText = W::AddText(description, "", 26, W::kInk, kUpperLeft);
    descriptionText.raycastTarget = false;
    item.description = Handle<Engine::Text>(&descriptionText);

    GameObject &problem = W::Node("Problem", root, {0.0f, 1.0f}, {630, -160}, {740, 130});
    auto &problemText = W::AddText(problem, "", 22, Color(1.0f, 0.45f, 0.4f, 1.0f), kUpperLeft);
    problemText.raycastTarget = false;
    item.problem = Handle<Engine::Text>(&problemText);

    // The three arrays run in parallel: an index picks a label, its x position and the handle it
    // fills, so a new tick needs an entry in each and a higher loop bound.
    const char *labels[4] = {"Characters", "Songs", "Weeks", "Stages"};
    const float kTickX[4] = {290.0f, 550.0f, 745.0f, 935.0f};
    Handle<Engine::Toggle> *ticks[4] = {&item.hasCustomCharacter, &item.hasCustomSongs,
                                        &item.hasCustomWeeks, &item.hasCustomStages};
    for (int i = 0; i < 4; ++i) {
        auto &toggle = W::MakeToggle(std::string("Has") + labels[i], root, {0.0f, 0.0f},
                                     {kTickX[i], 40}, labels[i]);
        toggle.interactable = false; // the list only shows
        *ticks[i] = Handle<Engine::Toggle>(&toggle);
    }
}

} // namespace

// Creation order matters here: the drag surface comes before the content, and the header and
// footer after it, so that they cover the cards.
ModsList &ModsList::Build(GameObject &panel, MenuMenager &shell, Engine::AudioSource *scroll) {
    Engine::Transform *root = &panel.transform();
    W::AddPlain(panel, Color(0.07f, 0.05f, 0.10f, 1.0f));
    auto &list = panel.AddComponent<ModsList>();
    list.scrollSound = Handle<Engine::AudioSource>(scroll);

    // Drags anywhere on the panel scroll the cards (which let the pointer through).
    GameObject &surface = W::Fill("ModsScrollArea", root);
    // Fully transparent, as it is there to catch the pointer; raycastTarget is therefore not
    // switched off as it is on the cards.
    W::AddPlain(surface, Color(0, 0, 0, 0));
    surface.AddComponent<ModsListDrag>().list = Handle<ModsList>(&list);

    GameObject &content = W::Node("ModsContent", root, {0.5f, 1.0f}, {0, -100}, {1100, 0});
    if (auto *contentRect = content.GetComponent<Engine::RectTransform>()) {
        // With the pivot at the top, a change of height grows the content downwards and leaves its
        // top edge where scrolling put it.
        contentRect->pivot = {0.5f, 1.0f};
        list.viewport = Handle<Engine::RectTransform>(contentRect);
    }
    list.thingPrefab = Engine::Template("ModCard", BuildCard);

    GameObject &empty = W::Node("ModsEmpty", root, {0.5f, 0.5f}, {0, 0}, {1000, 300});
    auto &emptyText =
        W::AddText(empty, "", 28, W::kInk, static_cast<int>(TextAnchor::MiddleCenter));
    emptyText.raycastTarget = false;
    list.emptyNote = Handle<Engine::Text>(&emptyText);
    // Hidden until UpdateModList finds that there are no cards.
    empty.SetActive(false);

    // The header covers cards scrolled past it.
    GameObject &bar = W::Node("ModsHeader", root, {0.5f, 1.0f}, {0, -44}, {1280, 88});
    W::AddPlain(bar, Color(0.05f, 0.03f, 0.08f, 1.0f));
    GameObject &text =
        W::Node("ModsHeaderTitle", &bar.transform(), {0.0f, 0.5f}, {260, 0}, {480, 80});
    W::AddText(text, "MODS", 40, W::kAccent, kLeft).fontStyle = Engine::FontStyle::Bold;
    GameObject &hint = W::Node("ModsHint", &bar.transform(), {1.0f, 0.5f}, {-330, 0}, {620, 60});
    W::AddText(hint, "Up / Down, wheel or drag to scroll; Escape to go back", 22,
               Color(0.8f, 0.78f, 0.75f, 1), static_cast<int>(TextAnchor::MiddleRight));

    // A band at the bottom holds "Back" and covers the cards scrolled under it, so that the
    // button never hides part of a card: the list ends above it.
    GameObject &footer =
        W::Node("ModsFooter", root, {0.5f, 0.0f}, {0, kFooterHeight / 2}, {1280, kFooterHeight});
    W::AddPlain(footer, Color(0.05f, 0.03f, 0.08f, 1.0f));
    // The callback holds a handle, so it does nothing once the menu is gone, and a press while
    // IsClicked is set is ignored.
    W::MakeButton("ModsBack", root, {0.0f, 0.0f}, {110, 56}, {180, 72}, "Back",
                  [h = Handle<MenuMenager>(&shell)] {
                      if (auto *s = h.get(); s != nullptr && !s->IsClicked)
                          s->clickBack();
                  });
    return list;
}

// built_ is set after the first fill, so an OnEnable that runs before Start does not build the
// cards twice.
void ModsList::Start() {
    UpdateModList();
    built_ = true;
}

void ModsList::OnEnable() {
    // Mods loaded since the panel was last shown get their cards.
    if (built_)
        UpdateModList();
}

// Throws away the old cards and makes new ones, which also puts the list back at its top.
void ModsList::UpdateModList() {
    for (const auto &thing : things) {
        if (auto *object = thing.get())
            Engine::Destroy(*object);
    }
    // Must be emptied before the loop below, which uses things.size() as the index of the next
    // card.
    things.clear();
    Engine::RectTransform *content = viewport.get();
    // Loaded mods first, then the skipped ones, each part in load order (sorted by folder).
    std::vector<const ModCard *> order;
    // Pointers let the cards be reordered here without touching the loader's own list; they are
    // dropped when this function returns.
    for (const ModCard &card : ModLoader::cards)
        order.push_back(&card);
    // A card without a mod is a skipped one. Loaded A, skipped B, loaded C become A, C, B.
    std::stable_partition(order.begin(), order.end(),
                          [](const ModCard *card) { return card->mod != nullptr; });
    for (const ModCard *cardPointer : order) {
        const ModCard &card = *cardPointer;
        GameObject &object =
            Engine::Instantiate(thingPrefab, content != nullptr ? &content->transform() : nullptr);
        // The size still counts just the cards already placed, so the tops fall at 0, -310, -620
        // and so on.
        if (auto *rect = object.GetComponent<Engine::RectTransform>())
            rect->anchoredPosition = {0, -kCardHeight * static_cast<float>(things.size())};
        if (auto *item = object.GetComponent<ModListItem>())
            item->Show(card);
        things.push_back(object.handle());
    }
    if (content != nullptr) {
        content->sizeDelta.y = kCardHeight * static_cast<float>(things.size()) - 1.0f;
        content->anchoredPosition.y = -100.0f;
    }
    if (auto *note = emptyNote.get()) {
        note->text = EmptyText(ModLoader::ModsFolder());
        note->gameObject().SetActive(things.empty());
    }
    Engine::Log::Info("mods list: " + std::to_string(things.size()) + " cards");
}

std::string ModsList::EmptyText(const std::string &modsFolder) {
    return "No mods yet.\nA mod is a folder in\n" + modsFolder +
           "\nread when the game starts. docs/formats/mod.md (in the game's source) and the "
           "README's \"Mods\" section tell what goes in one; mbtool mod-check DIR checks it.";
}

// Distance scrolled from the top: a content y of -100 gives 0, and 210 gives 310, one card further
// down.
float ModsList::scrollPosition() const {
    const Engine::RectTransform *content = viewport.get();
    return content != nullptr ? content->anchoredPosition.y + 100.0f : 0.0f;
}

// With three cards the content is 929 tall and 520 of it shows, so the limit is 409. From the top,
// one step of 310 moves y to 210; a second would reach 620 but is clamped to 409, which is y 309.
void ModsList::Scroll(float amount) {
    Engine::RectTransform *content = viewport.get();
    if (content == nullptr)
        return;
    // One card gives 309 - 520, a negative number; std::clamp needs a low bound no greater than
    // the high one, so the limit stops at 0 and a short list stays put.
    const float limit = std::max(0.0f, content->sizeDelta.y - visibleHeight);
    const float position = std::clamp(scrollPosition() + amount, 0.0f, limit);
    content->anchoredPosition.y = position - 100.0f;
}

void ModsList::Update() {
    using Engine::Input;
    namespace Key = Engine::KeyCode;
    const bool down = Input::GetKeyDown(Key::DownArrow);
    const bool up = Input::GetKeyDown(Key::UpArrow);
    // One press moves one card, and Down wins when both keys go down in the same frame. The sound
    // belongs to the keys; the wheel scrolls silently.
    if (down || up) {
        Scroll(down ? kCardHeight : -kCardHeight);
        if (auto *s = scrollSound.get())
            s->Play();
    }
    const float wheel = Input::mouseScrollDelta().y;
    // The sign is turned because a positive amount shows cards further down: a wheel delta of -1
    // scrolls by 80.
    if (wheel != 0.0f)
        Scroll(-wheel * kScrollPerWheelStep);
}

void ModsListDrag::OnDrag(const Engine::PointerEventData &eventData) {
    // Screen y points down: dragging up shows the cards further down.
    if (auto *l = list.get())
        l->Scroll(-eventData.delta.y);
}

} // namespace Marrowbeat
