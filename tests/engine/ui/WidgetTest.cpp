// UI layout and widgets driven through the engine's pointer and keyboard input.
#include "common/EngineFixture.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/platform/Font.h"
#include "engine/render/Sprite.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <gtest/gtest.h>

namespace {

using Engine::GameObject;
using Engine::Rect;
using Engine::RectTransform;
using Engine::Vec2;

// Drives widgets on a canvas through queued pointer, key and text input, then checks their state,
// their listeners and where they land on the 1280x720 screen. The fixture makes a canvas with an
// event system for each test and offers helpers to place an element and to click or press a key.
// Input is only queued by those calls; a Step lets the engine act on it, which is why the press
// and the release are stepped separately. The text layout tests at the end need no canvas and call
// the platform font directly.
class WidgetTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        canvas = &Engine::CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        canvas->AddComponent<Engine::EventSystem>();
    }

    // An element with its centre at (x, y) on screen (top-left origin), w x h pixels.
    GameObject &Element(const std::string &name, float x, float y, float w, float h,
                        GameObject *parent = nullptr) {
        // Without a parent the element hangs on the canvas. With one, x and y count from that
        // parent's top-left corner.
        auto &go = Engine::CreateObject(name, &(parent ? parent : canvas)->transform());
        auto &rt = go.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.0f, 1.0f};
        // The anchor is the parent's top-left corner and UI units grow upwards, so y is negated:
        // an element asked for at (200, 100) gets the position (200, -100).
        rt.anchoredPosition = {x, -y};
        rt.sizeDelta = {w, h};
        go.AddComponent<Engine::Image>();
        return go;
    }

    // Moves the pointer to the point, then presses and releases there in two steps. The pointer
    // stays at that point afterwards, so later checks may still find a widget hovered.
    void Click(Vec2 at) {
        Engine::Input::QueueMouseMove(at);
        Engine::Input::QueueMouseButton(0, true, at);
        Step(1);
        Engine::Input::QueueMouseButton(0, false, at);
        Step(1);
    }

    void Press(int key) {
        Engine::Input::QueueKey(key, true);
        Step(1);
        Engine::Input::QueueKey(key, false);
        Step(1);
    }

    GameObject *canvas = nullptr;
};

TEST_F(WidgetTest, RectTransformsPlaceElementsOnTheScreen) {
    struct Case {
        Vec2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;
    };
    // The size is added to the span between the anchors, and y turns over on the way to the
    // screen. In the second case the top is 720 - 20 - 40 = 660; in the third the width is 1280 -
    // 40 = 1240, which leaves 20 on each side of the centred pivot.
    const Case cases[] = {
        // Centre anchors: a 200x100 box in the middle of the screen.
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
        // Bottom-left corner, pivot at its own corner.
        {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 40}, {10, 660, 50, 40}},
        // Stretched across the top with 20 units of margin each side.
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-40, 60}, {20, 10, 1240, 60}},
        // Full stretch.
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
    };
    auto &go = Engine::CreateObject("e", &canvas->transform());
    auto &rt = go.AddComponent<RectTransform>();
    for (const auto &c : cases) {
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.position;
        rt.sizeDelta = c.size;
        // The rectangle is read straight after the fields change, with no step between, so it has
        // to follow their current values.
        const Rect r = rt.screenRect();
        EXPECT_NEAR(r.x, c.screen.x, 1e-3);
        EXPECT_NEAR(r.y, c.screen.y, 1e-3);
        EXPECT_NEAR(r.width, c.screen.width, 1e-3);
        EXPECT_NEAR(r.height, c.screen.height, 1e-3);
    }
    // A child follows its parent, and the parent's scale.
    rt.anchorMin = rt.anchorMax = {0.5f, 0.5f};
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {100, 0};
    rt.sizeDelta = {100, 100};
    go.transform().localScale = {2, 2, 1};
    auto &child = Engine::CreateObject("c", &go.transform());
    auto &crt = child.AddComponent<RectTransform>();
    crt.sizeDelta = {10, 10};
    crt.anchoredPosition = {10, 0};
    const Rect r = crt.screenRect();
    // The parent's centre is at 640 + 100 = 740. The child's offset of 10 doubles to 20 and its
    // half width of 5 doubles to 10, so its left edge is at 750.
    EXPECT_NEAR(r.x, 640 + 100 + 20 - 10, 1e-3);
    EXPECT_NEAR(r.width, 20, 1e-3);
}

TEST_F(WidgetTest, ButtonClicksReachListenersOnlyWhenInteractable) {
    GameObject &go = Element("button", 200, 200, 100, 50);
    auto &button = go.AddComponent<Engine::Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Step(1);
    Click({200, 200});
    EXPECT_EQ(clicks, 1);
    // The button covers x 150 to 250 and y 175 to 225, so this point misses it.
    Click({400, 400});
    EXPECT_EQ(clicks, 1) << "a click beside it";
    button.interactable = false;
    Click({200, 200});
    EXPECT_EQ(clicks, 1);
    button.interactable = true;
    // A child text bubbles its click up to the button.
    GameObject &label = Element("label", 0, 0, 0, 0, &go);
    auto &lrt = *label.GetComponent<RectTransform>();
    // The label was made with no size; stretching it over the button puts it under the next click.
    lrt.Stretch();
    Step(1);
    Click({210, 205});
    EXPECT_EQ(clicks, 2);
    Step(1);
    // The last click left the pointer at (210, 205), inside the button, and no later input moved
    // it away.
    EXPECT_EQ(go.GetComponent<Engine::Image>()->tint, button.colors.highlightedColor)
        << "the pointer still hovers it";
}

TEST_F(WidgetTest, ToggleFlipsAndShowsItsCheckmark) {
    GameObject &go = Element("toggle", 100, 100, 40, 40);
    auto &toggle = go.AddComponent<Engine::Toggle>();
    GameObject &check = Element("check", 0, 0, 20, 20, &go);
    // The toggle shows and hides this object to match its state, so a toggle that starts off has
    // hidden it after one step.
    toggle.graphic = check.handle();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool v) { seen.push_back(v); });
    Step(1);
    EXPECT_FALSE(check.activeSelf());
    Click({100, 100});
    EXPECT_TRUE(toggle.isOn());
    EXPECT_TRUE(check.activeSelf());
    toggle.SetIsOn(true); // no change, no call
    toggle.SetIsOnWithoutNotify(false);
    Click({100, 100});
    // The first click reports true. Setting it to true again and the silent change to false report
    // nothing, so the second click turns it on once more and reports the second true.
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST_F(WidgetTest, SliderClampsMovesItsFillAndFollowsThePointer) {
    GameObject &go = Element("slider", 640, 360, 400, 20);
    auto &slider = go.AddComponent<Engine::Slider>();
    GameObject &fill = Element("fill", 0, 0, 0, 0, &go);
    // The slider moves the right anchor of this rectangle, so the filled part is a share of the
    // track and needs no size in pixels.
    slider.fillRect = Engine::Handle<RectTransform>(fill.GetComponent<RectTransform>());
    slider.minValue = 0;
    slider.maxValue = 100;
    float last = -1;
    slider.onValueChanged.AddListener([&](float v) { last = v; });
    slider.SetValue(150);
    EXPECT_EQ(slider.value(), 100);
    slider.SetValue(25);
    // The listener has already run when SetValue returns; no step is needed.
    EXPECT_EQ(last, 25);
    Step(1);
    // The share is (25 - 0) / (100 - 0) = 0.25.
    EXPECT_FLOAT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 0.25f);
    slider.maxValue = 20; // a smaller range clamps the shown value too
    EXPECT_EQ(slider.value(), 20);
    slider.maxValue = 100;
    Step(1);
    // The track is 400 wide around 640, from 440 to 840, so 740 is (740 - 440) / 400 = 0.75 of the
    // way, a value of 75.
    Click({640 + 100, 360}); // three quarters along
    EXPECT_NEAR(slider.value(), 75, 0.5);
    slider.wholeNumbers = true;
    slider.SetValue(33.4f);
    // With whole numbers on, 33.4 is stored as 33.
    EXPECT_EQ(slider.value(), 33);
}

TEST_F(WidgetTest, DropdownOpensItsListAndTakesTheChosenOption) {
    GameObject &go = Element("dropdown", 300, 100, 200, 32);
    auto &dd = go.AddComponent<Engine::Dropdown>();
    GameObject &caption = Engine::CreateObject("caption", &go.transform());
    caption.AddComponent<RectTransform>().Stretch();
    auto &captionText = caption.AddComponent<Engine::Text>();
    // The caption is stretched over the whole box, so it is kept out of pointer hits and leaves
    // the click to the dropdown.
    captionText.raycastTarget = false;
    dd.captionText = Engine::Handle<Engine::Text>(&captionText);
    dd.AddOptions({"Easy", "Normal", "Hard"});
    int changed = -1;
    dd.onValueChanged.AddListener([&](int v) { changed = v; });
    Step(1);
    // The first option is shown without any choice having been made.
    EXPECT_EQ(captionText.text, "Easy");
    Click({300, 100});
    ASSERT_TRUE(dd.isExpanded());
    // The list has just opened; it gets a step before the pointer goes for one of its items.
    Step(1);
    // Items hang below the box, 32 units each: the third is centred 80 below its bottom.
    Click({300, 116 + 32 * 2 + 16});
    EXPECT_FALSE(dd.isExpanded());
    // The box ends at y = 116, so the third item spans 180 to 212 and the click at 196 falls in
    // it. Values count from 0, which makes it 2.
    EXPECT_EQ(dd.value(), 2);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(captionText.text, "Hard");
    // A click beside an open list closes it and changes nothing.
    Click({300, 100});
    Step(1);
    Click({1000, 600});
    EXPECT_FALSE(dd.isExpanded());
    EXPECT_EQ(dd.value(), 2);
    dd.SetValue(9);
    EXPECT_EQ(dd.value(), 2) << "clamped to the options";
}

TEST_F(WidgetTest, InputFieldTakesTypedTextUntilReturn) {
    GameObject &go = Element("field", 400, 300, 300, 40);
    auto &field = go.AddComponent<Engine::InputField>();
    GameObject &textObject = Engine::CreateObject("text", &go.transform());
    textObject.AddComponent<RectTransform>().Stretch();
    auto &text = textObject.AddComponent<Engine::Text>();
    text.raycastTarget = false;
    field.textComponent = Engine::Handle<Engine::Text>(&text);
    // The limit counts characters, not bytes: the text expected below has 8 characters but 9 bytes
    // in UTF-8.
    field.characterLimit = 8;
    std::vector<std::string> ended;
    field.onEndEdit.AddListener([&](const std::string &s) { ended.push_back(s); });
    Step(1);
    // Text that arrives while no field has the focus is dropped, not kept for later: it does not
    // turn up in the field after the click either.
    Engine::Input::QueueText("ignored");
    Step(1);
    EXPECT_EQ(field.text(), "") << "not focused yet";
    Click({400, 300});
    ASSERT_TRUE(field.isFocused());
    Engine::Input::QueueText("Dädd");
    Step(1);
    Press(Engine::KeyCode::Backspace);
    Engine::Input::QueueText("y is here");
    Step(1);
    // Backspace leaves "Däd", the new text would make "Dädy is here", and the limit cuts that
    // after 8 characters, the last of them a space.
    EXPECT_EQ(field.text(), "Dädy is ") << "backspace removes a whole character; limit 8";
    EXPECT_EQ(text.text, field.text());
    Press(Engine::KeyCode::Return);
    EXPECT_FALSE(field.isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Dädy is "}));
    Click({400, 300});
    Click({900, 600});
    EXPECT_FALSE(field.isFocused()) << "a click elsewhere ends the edit";
    // The second edit typed nothing, yet its end is reported too.
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(WidgetTest, VerticalLayoutStacksChildrenAndRedoesItWhenEnabled) {
    auto &list = Engine::CreateObject("list", &canvas->transform());
    auto &lrt = list.AddComponent<RectTransform>();
    // Anchor and pivot both sit at the top-left corner, so the list starts at (0, 0) on screen and
    // the items' positions below are plain sums of padding, heights and spacing.
    lrt.anchorMin = lrt.anchorMax = {0.0f, 1.0f};
    lrt.pivot = {0.0f, 1.0f};
    lrt.sizeDelta = {300, 700};
    auto &layout = list.AddComponent<Engine::VerticalLayoutGroup>();
    layout.padding.top = 10;
    layout.padding.left = 5;
    layout.spacing = 4;
    std::vector<RectTransform *> items;
    for (int i = 0; i < 3; ++i) {
        auto &item = Engine::CreateObject("item", &list.transform());
        auto &rt = item.AddComponent<RectTransform>();
        rt.sizeDelta = {100, 50.0f + 10.0f * i};
        items.push_back(&rt);
    }
    Step(1);
    const float tops[] = {10, 64, 128}; // 10; +50+4; +60+4
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(items[i]->screenRect().y, tops[i], 1e-3) << i;
        EXPECT_NEAR(items[i]->screenRect().x, 5, 1e-3) << i;
    }
    // The pause list scrolls by changing the top padding and re-enabling the group.
    layout.padding.top += 208;
    layout.SetEnabled(false);
    layout.SetEnabled(true);
    // The new top is 10 + 208 = 218. It is read without a step, so enabling the group has to lay
    // it out at once.
    EXPECT_NEAR(items[0]->screenRect().y, 218, 1e-3);
    items[1]->gameObject().SetActive(false);
    Step(1);
    // With the middle item gone, the third follows the first: 218 + 50 + 4 = 272.
    EXPECT_NEAR(items[2]->screenRect().y, 218 + 54, 1e-3) << "inactive children take no room";
    // The count is taken after the last change has settled, so a rise over the next three steps
    // would mean layout work on idle frames.
    const int before = layout.layoutCount();
    Step(3);
    EXPECT_EQ(layout.layoutCount(), before) << "nothing changed, nothing laid out";
}

TEST_F(WidgetTest, EventSystemSelectsPressedWidgetsAndNavigates) {
    GameObject &a = Element("a", 200, 100, 100, 40);
    GameObject &b = Element("b", 200, 200, 100, 40);
    auto &ba = a.AddComponent<Engine::Button>();
    auto &bb = b.AddComponent<Engine::Button>();
    int pressedB = 0;
    bb.onClick.AddListener([&] { ++pressedB; });
    (void)ba;
    Step(1);
    // Pressing a widget also selects it, which gives the arrow key below a place to start from.
    Click({200, 100});
    auto *es = Engine::EventSystem::current();
    ASSERT_NE(es, nullptr);
    EXPECT_EQ(es->currentSelectedGameObject(), &a);
    // The second button lies 100 pixels straight below the first, so down leads to it.
    Press(Engine::KeyCode::DownArrow);
    EXPECT_EQ(es->currentSelectedGameObject(), &b);
    Press(Engine::KeyCode::Return);
    // Return on the selected button runs the same listeners as a click, though the pointer never
    // went near it.
    EXPECT_EQ(pressedB, 1);
}

TEST_F(WidgetTest, CanvasScalesItsReferenceResolutionOntoTheScreen) {
    auto *c = canvas->GetComponent<Engine::Canvas>();
    struct Case {
        Vec2 reference;
        float match;
        float scale;
    };
    // Each axis has its own ratio of screen to reference, and the match value picks between them.
    // For 640x720 the ratios are 2 across and 1 down: a match of 0 takes the width's 2, and a
    // match of 1 takes the height's 1. Where both ratios agree the match makes no difference.
    const Case cases[] = {{{1280, 720}, 0.5f, 1.0f},
                          {{640, 360}, 0.5f, 2.0f},
                          {{640, 720}, 0.0f, 2.0f},
                          {{640, 720}, 1.0f, 1.0f}};
    GameObject &box = Element("box", 0, 0, 100, 50);
    auto *rt = box.GetComponent<RectTransform>();
    // Anchored by its own corner to the bottom left, the box shows the scale in its top edge: at
    // scale 2 it is at 720 - 50 * 2 = 620.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
    rt->anchoredPosition = {0.0f, 0.0f};
    for (const auto &k : cases) {
        c->referenceResolution = k.reference;
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.scale, 1e-4);
        EXPECT_NEAR(rt->screenRect().width, 100 * k.scale, 1e-3);
        EXPECT_NEAR(rt->screenRect().y, 720 - 50 * k.scale, 1e-3);
    }
}

TEST_F(WidgetTest, SetNativeSizeTakesTheSpritesPixels) {
    GameObject &icon = Element("icon", 100, 100, 10, 10);
    auto *img = icon.GetComponent<Engine::Image>();
    // The sprite covers the whole 150x75 texture. Setting it leaves the 10x10 box alone until the
    // native size is asked for.
    img->sprite = Engine::Sprite::FromTexture(Engine::Texture::Create(150, 75, {}, "icon"));
    img->SetNativeSize();
    const Rect r = icon.GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.width, 150, 1e-3);
    EXPECT_NEAR(r.height, 75, 1e-3);
}

TEST(TextLayout, WrappingBreaksBetweenWordsAndKeepsLineBreaks) {
    if (!Engine::Platform::Font::available())
        GTEST_SKIP() << "no DejaVu Sans on this machine";
    // A width of 0 means no wrapping, so only the line break in the text splits it.
    const auto one = Engine::Platform::Font::WrapLines("a b\nc", 20, false, 0);
    EXPECT_EQ(one, (std::vector<std::string>{"a b", "c"}));
    const auto wrapped =
        Engine::Platform::Font::WrapLines("Skip By Bot After : 3 Tries", 20, false, 120);
    ASSERT_GT(wrapped.size(), 1u);
    for (const auto &line : wrapped) {
        EXPECT_LE(Engine::Platform::Font::MeasureWidth(line, 20, false), 120) << line;
    }
    // A no-break space holds a number to its unit however narrow the line.
    const std::string nb = Engine::Text::kNoBreakSpace;
    const std::string offset =
        "O: make the audio offset +12" + nb + "ms (now" + nb + "0" + nb + "ms)";
    // The limit is measured from a piece of the text itself, so the wrapping does not hang on the
    // exact widths of the installed font.
    const int narrow = Engine::Platform::Font::MeasureWidth("the audio offset", 20, false);
    const auto kept = Engine::Platform::Font::WrapLines(offset, 20, false, narrow);
    ASSERT_GT(kept.size(), 2u);
    EXPECT_EQ(kept.back(), "(now" + nb + "0" + nb + "ms)");
    for (const auto &line : kept) {
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the line begins with "ms".
        EXPECT_NE(line.rfind("ms", 0), 0u) << "a unit alone at the start of a line: " << line;
    }
    const auto r = Engine::Platform::Font::Render("Hi", 32, false, 0, 0, 1.0f);
    int ink = 0;
    // Starting at 3 in steps of 4 visits only the alpha bytes; a pixel counts as ink when it is
    // more than half opaque.
    for (size_t i = 3; i < r.rgba.size(); i += 4)
        ink += r.rgba[i] > 128 ? 1 : 0;
    EXPECT_GT(ink, 50);
}

} // namespace

namespace {

TEST(TextLayout, ChineseJapaneseAndKoreanDrawWithTheFallbackFont) {
    using Engine::Platform::Font;
    if (!Font::available() || Font::FindFile("wqy-microhei.ttc").empty())
        GTEST_SKIP() << "no DejaVu Sans or WenQuanYi Micro Hei on this machine";
    // A character no font has draws as the empty box; CJK must not.
    const auto box = Font::Render("\xEE\x80\x80", 32, false, 0, 0, 1.0f);       // U+E000
    // One character from each script, spelled out as its three UTF-8 bytes.
    for (const char *text : {"\xE9\xAA\xA8", "\xE3\x81\x82", "\xED\x95\x9C"}) { // 骨 あ 한
        SCOPED_TRACE(text);
        const auto glyph = Font::Render(text, 32, false, 0, 0, 1.0f);
        ASSERT_FALSE(glyph.rgba.empty());
        // A missing glyph would give exactly the box's pixels, so any difference shows that a real
        // glyph was drawn.
        EXPECT_NE(glyph.rgba, box.rgba);
        // Full width: about as wide as the text is tall.
        EXPECT_GE(Font::MeasureWidth(text, 32, false), 26);
    }
    // Mixed with Latin text on one line, both faces stand on one baseline: the line is as
    // tall as a Latin one and wider than either part.
    const std::string mixed = "Bone \xE9\xAA\xA8 bone";
    const auto line = Font::Render(mixed, 32, false, 0, 0, 1.0f);
    EXPECT_EQ(line.height, Font::Render("Bone bone", 32, false, 0, 0, 1.0f).height);
    // The Latin text keeps both spaces around the character, so the difference in width is what
    // the character itself adds.
    EXPECT_GT(Font::MeasureWidth(mixed, 32, false),
              Font::MeasureWidth("Bone  bone", 32, false) + 20);
    // Measuring and drawing have to agree on mixed text too, or a layout built on the measured
    // width would not fit the drawn line.
    EXPECT_EQ(line.width, Font::MeasureWidth(mixed, 32, false));
}

} // namespace
