// A UI drop-down list: shows the chosen option, opens a list of the options when clicked.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Dropdown final : public Selectable {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    std::vector<OptionData> options;
    // Shows the chosen option's text.
    Handle<Text> captionText;
    UIEvent<int> onValueChanged;
    // Height of one entry of the opened list, in canvas units.
    float itemHeight = 32.0f;

    int value() const { return value_; }
    // Clamped to the options; calls the listeners when it changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void AddOptions(const std::vector<std::string> &texts);
    void ClearOptions();
    // Shows the current option's text in captionText.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool isExpanded() const { return static_cast<bool>(list_); }

    void Start() override;
    void OnPointerClick(const PointerEventData &eventData) override;
    void OnSubmit() override;
    void OnDisable() override;

private:
    int value_ = 0;
    Handle<GameObject> list_;
};

} // namespace Engine
