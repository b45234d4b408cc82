// Small builders for the menu panels' UI pieces: nodes, images, labels, buttons, toggles.
#include "widgets/MenuWidgets.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Paths.h"
#include "engine/log/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace Marrowbeat {

using Engine::Color;
using Engine::GameObject;
using Engine::Vec2;

// Both anchors are the same point, so the node does not stretch with its parent and sizeDelta is
// its actual size. The position is an offset from that point.
GameObject &MenuWidgets::Node(const std::string &name, Engine::Transform *parent, Vec2 anchor,
                              Vec2 position, Vec2 size) {
    GameObject &object = Engine::CreateObject(name, parent);
    auto &rect = object.AddComponent<Engine::RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return object;
}

// Takes no size because the rect stretches with its parent, which suits backgrounds and button
// labels.
GameObject &MenuWidgets::Fill(const std::string &name, Engine::Transform *parent) {
    GameObject &object = Engine::CreateObject(name, parent);
    object.AddComponent<Engine::RectTransform>().Stretch();
    return object;
}

// The path is relative to the assets folder. A missing texture gives a warning and a null sprite,
// which AddImage stores as it is.
std::shared_ptr<Engine::Sprite> MenuWidgets::LoadSprite(const std::string &assetPath) {
    const std::string path = Engine::Paths::Join(Engine::Paths::AssetsPath(), assetPath);
    auto texture = Engine::Texture::LoadShared(path);
    if (!texture) {
        Engine::Log::Warning("menu image missing: " + path);
        return nullptr;
    }
    return Engine::Sprite::FromTexture(texture);
}

// The component is added and returned even when its sprite could not be loaded, so callers can go
// on using the reference.
Engine::Image &MenuWidgets::AddImage(GameObject &object, const std::string &assetPath,
                                     Color color) {
    auto &image = object.AddComponent<Engine::Image>();
    image.sprite = LoadSprite(assetPath);
    image.color = color;
    return image;
}

Engine::Image &MenuWidgets::AddPlain(GameObject &object, Color color) {
    auto &image = object.AddComponent<Engine::Image>();
    image.color = color;
    return image;
}

// The alignment is cast unchecked, so it must be the integer value of a TextAnchor.
Engine::Text &MenuWidgets::AddText(GameObject &object, const std::string &text, int fontSize,
                                   Color color, int alignment) {
    auto &label = object.AddComponent<Engine::Text>();
    label.text = text;
    label.fontSize = fontSize;
    label.color = color;
    label.alignment = static_cast<Engine::TextAnchor>(alignment);
    // Lets the pointer through to the graphic beneath; otherwise a label that fills a button would
    // catch the clicks meant for its plate.
    label.raycastTarget = false;
    return label;
}

Engine::Animator &MenuWidgets::AddAnimator(GameObject &object,
                                           const std::string &controllerAssetPath) {
    auto &animator = object.AddComponent<Engine::Animator>();
    animator.runtimeAnimatorController = Engine::AnimatorController::Load(
        Engine::Paths::Join(Engine::Paths::AssetsPath(), controllerAssetPath));
    // A failed load is only logged, and the object keeps an Animator without a controller.
    if (!animator.runtimeAnimatorController)
        Engine::Log::Warning("menu animation missing: " + controllerAssetPath);
    return animator;
}

// Builds the plate first, because the button needs it as its target graphic, then the label as a
// child on top. An empty imageAsset gives a plain plate in kPlate, and an empty label adds no text
// object.
Engine::Button &MenuWidgets::MakeButton(const std::string &name, Engine::Transform *parent,
                                        Vec2 anchor, Vec2 position, Vec2 size,
                                        const std::string &label, std::function<void()> onClick,
                                        const std::string &imageAsset) {
    GameObject &object = Node(name, parent, anchor, position, size);
    Engine::Image &plate =
        imageAsset.empty() ? AddPlain(object, kPlate) : AddImage(object, imageAsset);
    auto &button = object.AddComponent<Engine::Button>();
    button.targetGraphic = Engine::Handle<Engine::Graphic>(&plate);
    // An empty std::function throws when called, so it is not registered as a listener.
    if (onClick)
        button.onClick.AddListener(std::move(onClick));
    if (!label.empty()) {
        // The label is a stretched child, so it follows the button's size; a button named "Done"
        // gets a child named "Done Label".
        GameObject &text = Fill(name + " Label", &object.transform());
        AddText(text, label, 26, kInk, static_cast<int>(Engine::TextAnchor::MiddleCenter));
    }
    return button;
}

// The 64-unit box is the toggle's target graphic. The check mark and the optional label are its
// children, so they move with it.
Engine::Toggle &MenuWidgets::MakeToggle(const std::string &name, Engine::Transform *parent,
                                        Vec2 anchor, Vec2 position, const std::string &label) {
    GameObject &object = Node(name, parent, anchor, position, {64, 64});
    Engine::Image &box = AddPlain(object, Color(0.32f, 0.27f, 0.42f, 1.0f));
    // Centred in the box, the 40-unit mark leaves a margin of 12 on each side.
    GameObject &check = Node(name + " Check", &object.transform(), {0.5f, 0.5f}, {0, 0}, {40, 40});
    // The mark covers the middle of the box, so it must not intercept the pointer.
    AddPlain(check, kAccent).raycastTarget = false;
    auto &toggle = object.AddComponent<Engine::Toggle>();
    toggle.targetGraphic = Engine::Handle<Engine::Graphic>(&box);
    // This handle refers to the whole check object, whereas targetGraphic refers to the box's
    // image component.
    toggle.graphic = Engine::Handle<GameObject>(&check);
    if (!label.empty()) {
        // Anchored to the middle of the box's right edge. With a centred pivot, the 540-wide label
        // reaches 270 to the left of its position at 290, so its text starts 20 units past the
        // box.
        GameObject &text =
            Node(name + " Label", &object.transform(), {1.0f, 0.5f}, {290, 0}, {540, 64});
        AddText(text, label, 30, kInk, static_cast<int>(Engine::TextAnchor::MiddleLeft));
    }
    return toggle;
}

// Fills the parent with an opaque background, then adds title, hint and a "Done" button as
// children. The panel is not hidden here, so a caller that wants it closed at first has to
// deactivate it.
GameObject &MenuWidgets::SubPanel(Engine::Transform *parent, const std::string &name,
                                  const std::string &title, const std::string &hint) {
    constexpr int kCenter = static_cast<int>(Engine::TextAnchor::MiddleCenter);
    GameObject &panel = Fill(name, parent);
    AddPlain(panel, Color(0.07f, 0.05f, 0.10f, 1.0f));
    // Hangs from the top centre, 110 units down, while the hint below is anchored to the bottom
    // centre, so both keep their distance from their edge when the panel's height changes.
    GameObject &heading =
        Node(name + " Title", &panel.transform(), {0.5f, 1.0f}, {0, -110}, {900, 70});
    AddText(heading, title, 46, kAccent, kCenter).fontStyle = Engine::FontStyle::Bold;
    GameObject &hintLine =
        Node(name + " Hint", &panel.transform(), {0.5f, 0.0f}, {0, 50}, {900, 40});
    AddText(hintLine, hint, 22, Color(0.8f, 0.78f, 0.75f, 1), kCenter);
    // With a centred pivot, the 180 by 72 button at (110, 56) sits 20 units from the panel's left
    // and bottom edges.
    MakeButton("Done", &panel.transform(), {0.0f, 0.0f}, {110, 56}, {180, 72}, "Done",
               [h = Engine::Handle<GameObject>(&panel)] {
                   if (auto *p = h.get())
                       p->SetActive(false);
               });
    return panel;
}

} // namespace Marrowbeat
