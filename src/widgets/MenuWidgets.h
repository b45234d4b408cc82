// Small builders for the menu panels' UI pieces: nodes, images, labels, buttons, toggles.
#pragma once

#include "engine/core/Math.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class Animator;
class Button;
class GameObject;
class Image;
class Sprite;
class Text;
class Toggle;
class Transform;
} // namespace Engine

namespace Marrowbeat {

// Positions are canvas units (1280 x 720, origin bottom-left, y up) unless an anchor says
// otherwise; a node is anchored at a point of its parent and sized explicitly.
class MenuWidgets final {
public:
    MenuWidgets() = delete;

    // A UI element anchored at `anchor` (0..1 of the parent) with its centre moved by
    // `position` and the given size.
    static Engine::GameObject &Node(const std::string &name, Engine::Transform *parent,
                                    Engine::Vec2 anchor, Engine::Vec2 position, Engine::Vec2 size);
    // A UI element that fills its parent.
    static Engine::GameObject &Fill(const std::string &name, Engine::Transform *parent);

    // The sprite of an image in the built-in assets; nullptr (and a log line) when missing.
    static std::shared_ptr<Engine::Sprite> LoadSprite(const std::string &assetPath);
    static Engine::Image &AddImage(Engine::GameObject &object, const std::string &assetPath,
                                   Engine::Color color = Engine::Color::white());
    static Engine::Image &AddPlain(Engine::GameObject &object, Engine::Color color);
    static Engine::Text &AddText(Engine::GameObject &object, const std::string &text, int fontSize,
                                 Engine::Color color, int alignment);
    // An animator on the object with a controller from the built-in assets; a missing or
    // broken controller leaves it without one (the animator then does nothing).
    static Engine::Animator &AddAnimator(Engine::GameObject &object,
                                         const std::string &controllerAssetPath);

    // A button: a plate with a label (or an image when `imageAsset` is given).
    static Engine::Button &MakeButton(const std::string &name, Engine::Transform *parent,
                                      Engine::Vec2 anchor, Engine::Vec2 position, Engine::Vec2 size,
                                      const std::string &label, std::function<void()> onClick,
                                      const std::string &imageAsset = std::string());
    // A check box with its label to the right.
    static Engine::Toggle &MakeToggle(const std::string &name, Engine::Transform *parent,
                                      Engine::Vec2 anchor, Engine::Vec2 position,
                                      const std::string &label);

    // An opaque options sub-panel filling its parent: a heading, a hint line at the bottom
    // and a "Done" button that closes it.
    static Engine::GameObject &SubPanel(Engine::Transform *parent, const std::string &name,
                                        const std::string &title, const std::string &hint);

    static constexpr Engine::Color kPlate{0.20f, 0.16f, 0.28f, 0.92f};
    static constexpr Engine::Color kAccent{0.98f, 0.80f, 0.36f, 1.0f};
    static constexpr Engine::Color kInk{0.96f, 0.94f, 0.90f, 1.0f};
    // Behind the chosen row of an options sub-panel.
    static constexpr Engine::Color kRowHighlight{0.55f, 0.42f, 0.18f, 0.45f};
};

} // namespace Marrowbeat
