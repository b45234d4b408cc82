// The Keys panel of the options: the primary and secondary key of each lane and its two pad
// buttons; select one, press the new key (or pad button). Escape cancels a rebinding.
#pragma once

#include "engine/scene/Component.h"
#include "menus/KeyBindings.h"

#include <array>

namespace Engine {
class Image;
class Text;
} // namespace Engine

namespace Marrowbeat {

class KeysOption final : public Engine::Component {
public:
    // Rows 0..3 are the lanes, then "Reset to defaults" and "Done".
    static constexpr int kResetRow = 4;
    static constexpr int kDoneRow = 5;
    static constexpr int kRows = 6;

    std::array<Engine::Text *, KeyBindings::kSlots> keyTexts{};
    std::array<Engine::Image *, KeyBindings::kSlots> keyPlates{};
    // Columns 2 and 3: the lanes' pad buttons (pad slot = slot - kPadSlotBase).
    static constexpr int kPadSlotBase = KeyBindings::kSlots;
    static constexpr int kColumns = 4;
    std::array<Engine::Text *, KeyBindings::kPadSlots> padTexts{};
    std::array<Engine::Image *, KeyBindings::kPadSlots> padPlates{};
    Engine::Image *resetPlate = nullptr;
    Engine::Image *donePlate = nullptr;
    Engine::Text *status = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Touch: a tap on a key (slot 0..7) or a pad button (8..15) starts its rebinding; the
    // buttons below reset or close.
    void Listen(int slot);
    void ResetToDefaults();
    void Close();

    // True while a rebinding waits for its key, and on the frame it ended: the keys of
    // that frame (Escape included) are the panel's.
    static bool TakesKeys();

private:
    void Cancel();
    void Take(int key);
    void TakePad(Engine::GamepadButton button);
    void Show();
    int row_ = 0;
    int column_ = 0;
    int listening_ = -1;
    int openedFrame_ = -1;
    static inline int endedFrame_ = -1;
    static inline bool capturing_ = false;
};

} // namespace Marrowbeat
