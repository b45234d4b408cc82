// A one-line UI text box: click to type (SDL text input), Return or a click elsewhere ends.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

#include <string>

namespace Engine {

class InputField final : public Selectable {
public:
    // Shows the text being typed.
    Handle<Text> textComponent;
    // Shown while the text is empty.
    Handle<GameObject> placeholder;
    // 0 for no limit; counted in UTF-8 characters.
    int characterLimit = 0;
    UIEvent<const std::string &> onValueChanged;
    // When editing ends (Return, Escape, or a click elsewhere), with the final text.
    UIEvent<const std::string &> onEndEdit;

    const std::string &text() const { return text_; }
    void SetText(const std::string &value);
    void SetTextWithoutNotify(const std::string &value);

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerClick(const PointerEventData &eventData) override;

private:
    void Refresh();
    std::string text_;
    bool focused_ = false;
    int focusFrame_ = -1;
};

} // namespace Engine
