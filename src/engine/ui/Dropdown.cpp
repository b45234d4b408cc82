/*
 * Keeps a chosen index into the options and mirrors its text in the caption. Opening builds a
 * temporary object tree under the root canvas: a full-screen blocker, then a panel with one button
 * per option. list_ holds that tree's root and doubles as the expanded flag, so closing destroys
 * the tree and clears the handle. A click on an option closes the list and then sets the value,
 * which notifies listeners only on a real change.
 */
#include "engine/ui/Dropdown.h"

#include "engine/frame/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace Engine {

void Dropdown::SetValueWithoutNotify(int index) {
    const int count = static_cast<int>(options.size());
    // An empty list is handled apart because std::clamp needs low <= high, and count - 1 would be
    // -1. With 3 options, index 7 becomes 2.
    value_ = count == 0 ? 0 : std::clamp(index, 0, count - 1);
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    const int before = value_;
    SetValueWithoutNotify(index);
    // Compared after clamping: with 3 options and value 2, SetValue(9) ends at 2 again and calls
    // no listener.
    if (value_ != before)
        onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const std::vector<std::string> &texts) {
    for (const auto &t : texts)
        options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Text *caption = captionText.get()) {
        // options is public and can shrink without value_ following, so the index is checked here
        // and an index out of range blanks the caption.
        caption->text = value_ >= 0 && value_ < static_cast<int>(options.size())
                            ? options[static_cast<size_t>(value_)].text
                            : std::string();
    }
}

void Dropdown::Start() {
    RefreshShownValue();
}

void Dropdown::Show() {
    if (isExpanded() || !interactable || options.empty())
        return;
    Canvas *canvas = Canvas::RootOf(gameObject());
    const auto *own = GetComponent<RectTransform>();
    // Without a root canvas or its own rectangle there is nowhere to place the list, so it stays
    // closed.
    if (canvas == nullptr || own == nullptr)
        return;
    const float k = canvas->scaleFactor();
    const Rect screen = own->screenRect();
    // The dropdown's box in canvas units (origin bottom-left).
    const float left = screen.x / k;
    const float width = screen.width / k;
    // Turns the box's lower edge, measured down from the screen top, into a height above the
    // bottom. On a 720 high screen with k = 1, y 100 and height 40 give 720 - 140 = 580.
    const float bottom = (static_cast<float>(Screen::height()) - (screen.y + screen.height)) / k;

    GameObject &root = CreateObject("Dropdown List", &canvas->transform());
    // A clear full-screen blocker under the list closes it on a click elsewhere.
    GameObject &blocker = CreateObject("Blocker", &root.transform());
    blocker.AddComponent<RectTransform>().Stretch();
    blocker.AddComponent<Image>().color = Color::clear();
    // The listeners hold a handle rather than this, so a click after the dropdown is gone finds
    // null and does nothing.
    const Handle<Component> self = handle();
    blocker.AddComponent<Button>().onClick.AddListener([self] {
        if (auto *d = dynamic_cast<Dropdown *>(self.get()))
            d->Hide();
    });

    // Created after the blocker: siblings draw in order, so the panel lies over it.
    GameObject &panel = CreateObject("Items", &root.transform());
    auto &panelRect = panel.AddComponent<RectTransform>();
    const float height = itemHeight * static_cast<float>(options.size());
    panelRect.anchorMin = panelRect.anchorMax = {0.0f, 0.0f};
    // A top-left pivot on the box's lower-left corner makes the panel hang down from the box.
    panelRect.pivot = {0.0f, 1.0f};
    panelRect.anchoredPosition = {left, bottom};
    panelRect.sizeDelta = {width, height};
    panel.AddComponent<Image>().color = Color(0.12f, 0.12f, 0.14f, 0.96f);

    for (size_t i = 0; i < options.size(); ++i) {
        GameObject &item = CreateObject("Item " + std::to_string(i), &panel.transform());
        auto &r = item.AddComponent<RectTransform>();
        r.anchorMin = {0.0f, 1.0f};
        r.anchorMax = {1.0f, 1.0f};
        r.pivot = {0.5f, 1.0f};
        // Rows stack downwards from the panel's top: at itemHeight 32, row 2 sits at -64.
        r.anchoredPosition = {0.0f, -itemHeight * static_cast<float>(i)};
        r.sizeDelta = {0.0f, itemHeight};
        auto &bg = item.AddComponent<Image>();
        bg.color = static_cast<int>(i) == value_ ? Color(0.3f, 0.34f, 0.5f, 1.0f)
                                                 : Color(0.18f, 0.18f, 0.2f, 1.0f);
        const int index = static_cast<int>(i);
        item.AddComponent<Button>().onClick.AddListener([self, index] {
            if (auto *d = dynamic_cast<Dropdown *>(self.get())) {
                // Closing first lets the value's listeners find the dropdown collapsed.
                d->Hide();
                d->SetValue(index);
            }
        });
        GameObject &label = CreateObject("Item Label", &item.transform());
        auto &lr = label.AddComponent<RectTransform>();
        lr.Stretch();
        lr.sizeDelta = {-16.0f, 0.0f};
        auto &text = label.AddComponent<Text>();
        text.text = options[i].text;
        text.fontSize = static_cast<int>(itemHeight * 0.5f);
        text.alignment = TextAnchor::MiddleLeft;
        // The label ignores pointers, leaving the row's image as the target.
        text.raycastTarget = false;
        if (Text *caption = captionText.get())
            text.fontSize = caption->fontSize;
    }
    list_ = root.handle();
}

void Dropdown::Hide() {
    if (GameObject *list = list_.get())
        Destroy(*list);
    list_.reset();
}

void Dropdown::OnPointerClick(const PointerEventData &eventData) {
    if (eventData.button != 0 || !interactable)
        return;
    if (isExpanded())
        Hide();
    else
        Show();
}

void Dropdown::OnSubmit() {
    if (isExpanded())
        Hide();
    else
        Show();
}

// The list hangs under the canvas, not under the dropdown, so it would stay on screen if it were
// not closed here.
void Dropdown::OnDisable() {
    Hide();
}

} // namespace Engine
