// The mods list panel of the menu: one card per mod folder, scrolled by wheel, drag and
// Up/Down. It only shows; it changes nothing.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"

#include <vector>

namespace Engine {
class Text;
class AudioSource;
class GameObject;
class RectTransform;
} // namespace Engine

namespace Marrowbeat {

class MenuMenager;

class ModsList final : public Engine::Component {
public:
    static constexpr float kCardHeight = 310.0f; // a card and its spacing
    static constexpr float kScrollPerWheelStep = 80.0f;

    Engine::Template thingPrefab;                   // one card, carrying a ModListItem
    Engine::Handle<Engine::RectTransform> viewport; // the scrolled content
    std::vector<Engine::Handle<Engine::GameObject>> things;
    Engine::Handle<Engine::AudioSource> scrollSound;
    // Shown instead of cards when the scan found no mod folder: where they go, and the docs.
    Engine::Handle<Engine::Text> emptyNote;
    static std::string EmptyText(const std::string &modsFolder);
    // The band at the bottom that holds "Back".
    static constexpr float kFooterHeight = 100.0f;
    // How much of the content shows at once: the panel's height between the 100 units of
    // its header (the list starts there) and the footer.
    float visibleHeight = 720.0f - 100.0f - kFooterHeight;

    // Builds the panel's widgets on `panel` (a full-screen menu panel).
    static ModsList &Build(Engine::GameObject &panel, MenuMenager &shell,
                           Engine::AudioSource *scroll);

    // Rebuilds the cards from the last mod scan (ModLoader::cards): skipped mods get a card
    // with their reason. The content is 310 x cards - 1 tall (-1 with none).
    void UpdateModList();

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Moves the content by `amount` units (positive shows cards further down), kept within
    // the content.
    void Scroll(float amount);
    float scrollPosition() const;

private:
    bool built_ = false;
};

// The panel's drag surface: a drag moves the content with the pointer.
class ModsListDrag final : public Engine::Component {
public:
    Engine::Handle<ModsList> list;
    void OnDrag(const Engine::PointerEventData &eventData) override;
};

} // namespace Marrowbeat
