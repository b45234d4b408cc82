/*
 * Holds a line of UTF-8 text and edits it only while focused. A focused Update first looks for a
 * click or key that ends the edit, then builds a new string from backspace and typed bytes and
 * passes it to SetText, which trims, refreshes and notifies. Focus starts and stops platform text
 * input in pairs, and disabling the component ends the edit by the same route.
 */
#include "engine/ui/InputField.h"

#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/TextInput.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace Engine {
namespace {

size_t Utf8Length(const std::string &s) {
    // Counts the bytes that are not 10xxxxxx continuation bytes: "é" is C3 A9, so only C3 counts
    // and the length is 1.
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

void PopUtf8(std::string &s) {
    // Pops continuation bytes until a lead byte has gone too, so "aé" loses A9 and C3 and leaves
    // "a".
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80)
            break;
    }
}

} // namespace

void InputField::SetTextWithoutNotify(const std::string &value) {
    text_ = value;
    if (characterLimit > 0) {
        while (Utf8Length(text_) > static_cast<size_t>(characterLimit))
            PopUtf8(text_);
    }
    Refresh();
}

void InputField::SetText(const std::string &value) {
    // The comparison comes after trimming, so typing into a field already at its limit raises no
    // event.
    const std::string before = text_;
    SetTextWithoutNotify(value);
    if (text_ != before)
        onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
    if (Text *t = textComponent.get())
        t->text = text_;
    if (GameObject *p = placeholder.get()) {
        const bool show = text_.empty() && !focused_;
        if (p->activeSelf() != show)
            p->SetActive(show);
    }
}

void InputField::Start() {
    Refresh();
}

void InputField::ActivateInputField() {
    if (focused_ || !interactable)
        return;
    focused_ = true;
    focusFrame_ = Time::frameCount;
    Platform::TextInput::Start();
    Select();
    Refresh();
}

void InputField::DeactivateInputField() {
    if (!focused_)
        return;
    // Cleared before the listeners run, so one that calls DeactivateInputField again returns at
    // once.
    focused_ = false;
    Platform::TextInput::Stop();
    Refresh();
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(const PointerEventData &eventData) {
    if (eventData.button == 0)
        ActivateInputField();
}

void InputField::OnDisable() {
    DeactivateInputField();
}

void InputField::Update() {
    if (!focused_)
        return;
    // A click that lands elsewhere ends the edit (the click that focused it does not).
    if (focusFrame_ != Time::frameCount && Input::GetMouseButtonDown(0) && !isPointerInside()) {
        DeactivateInputField();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter) ||
        Input::GetKeyDown(KeyCode::Escape)) {
        DeactivateInputField();
        return;
    }
    std::string next = text_;
    if (Input::GetKeyDown(KeyCode::Backspace))
        PopUtf8(next);
    for (char c : Input::inputString()) {
        // Control characters never enter a one-line field.
        if (static_cast<unsigned char>(c) >= 0x20 || (c & 0x80) != 0)
            next.push_back(c);
    }
    if (next != text_)
        SetText(next);
}

} // namespace Engine
