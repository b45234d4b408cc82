// Checks the touch lane buttons: several fingers hold several lanes, sliding moves the press.
#include "hud/LaneButton.h"
#include "hud/Player.h"
#include "hud/TouchControls.h"

#include "common/MenuEngine.h"

#include "engine/input/GamepadMap.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include <string>

namespace Marrowbeat {
namespace {

using Engine::Input;
using Engine::TouchPhase;

// Holds a scene with a canvas, one Player and one button layout. Tests queue input, run frames,
// and then compare the buttons (Held, Alpha) with the flags the Player received (Flags), so both
// ends of a press are checked.
class LaneButtonTest : public MenuEngine {
protected:
    // Makes the Player before the controls and switches the layout on itself. The children of a
    // layout are in lane order, so the child index is the lane. The two frames at the end let the
    // new objects start and be laid out before a test asks for a button's screen rectangle.
    void Build(int layout) {
        Engine::GameObject &canvas = Engine::CreateObject("Canvas");
        canvas.AddComponent<Engine::Canvas>();
        canvas.AddComponent<Engine::RectTransform>().Stretch();
        player = &Engine::CreateObject("Player").AddComponent<Player>();
        Engine::GameObject &controls = TouchControls::BuildLayout(layout, canvas.transform());
        controls.SetActive(true);
        for (int lane = 0; lane < 4; ++lane)
            buttons[lane] =
                controls.transform().GetChild(lane)->gameObject().GetComponent<LaneButton>();
        Frames(2);
    }

    // The centre of a lane's button on the 1280 x 720 screen (y down).
    Engine::Vec2 Centre(int lane) const {
        const Engine::Rect r = buttons[lane]->GetComponent<Engine::RectTransform>()->screenRect();
        return {r.x + r.width / 2, r.y + r.height / 2};
    }

    // This is the image's color, which shows pressed or released. Whether the buttons are drawn at
    // all is in the image's tint.
    float Alpha(int lane) const { return buttons[lane]->GetComponent<Engine::Image>()->color.a; }

    // Gives the four lanes together, so one comparison also proves that the other lanes are not
    // held.
    std::vector<bool> Held() const {
        std::vector<bool> held;
        for (auto *b : buttons)
            held.push_back(b->isHeld());
        return held;
    }

    // The player's click flags, Left, Down, Up, Right.
    std::vector<bool> Flags() const {
        // The order must match the lane numbers 0 to 3, since tests compare this with the same
        // patterns as Held().
        return {player->LeftClicked, player->DownClicked, player->UpClicked, player->RightClicked};
    }

    // Null until Build has run. Tests that set up their own canvas instead must not call the
    // helpers above.
    LaneButton *buttons[4] = {};
    Player *player = nullptr;
};

// Uses BuildLayouts directly instead of Build, because it looks at the whole set of layouts. They
// must come out inactive, with exactly four children in the order left, down, up, right, which
// Build relies on when it takes a child by lane.
TEST_F(LaneButtonTest, EveryLayoutHasOneButtonPerLane) {
    Engine::GameObject &canvas = Engine::CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    const auto layouts = TouchControls::BuildLayouts(canvas.transform());
    ASSERT_EQ(static_cast<int>(layouts.size()), TouchControls::LayoutCount());
    ASSERT_GE(layouts.size(), 2u);
    for (auto *layout : layouts) {
        EXPECT_FALSE(layout->activeSelf());
        ASSERT_EQ(layout->transform().childCount(), 4);
        EXPECT_NE(layout->transform().GetChild(0)->gameObject().GetComponent<LeftBtnScripte>(),
                  nullptr);
        EXPECT_NE(layout->transform().GetChild(1)->gameObject().GetComponent<DownBtnScripte>(),
                  nullptr);
        EXPECT_NE(layout->transform().GetChild(2)->gameObject().GetComponent<UpBtnScripte>(),
                  nullptr);
        EXPECT_NE(layout->transform().GetChild(3)->gameObject().GetComponent<RightBtnScripte>(),
                  nullptr);
    }
}

// Adds the layout number as a parameter. WithParamInterface is used because the fixture already is
// a test class; TestWithParam would bring in a second testing::Test base.
class LaneButtonLayoutTest : public LaneButtonTest, public ::testing::WithParamInterface<int> {};

TEST_P(LaneButtonLayoutTest, TwoFingersHoldLeftAndRightAndLiftingOneReleasesOnlyIt) {
    Build(GetParam());
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_FLOAT_EQ(Alpha(lane), LaneButton::kReleasedAlpha);

    // Queued input takes effect in the next frame, so both fingers land together. The finger
    // number is an identity and not a lane: finger 1 presses lane 3.
    Input::QueueFinger(0, TouchPhase::Began, Centre(0));
    Input::QueueFinger(1, TouchPhase::Began, Centre(3));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(Flags(), (std::vector<bool>{true, false, false, true}));
    EXPECT_FLOAT_EQ(Alpha(0), LaneButton::kPressedAlpha);
    EXPECT_FLOAT_EQ(Alpha(3), LaneButton::kPressedAlpha);

    // Held over several frames, as for a hold note.
    Frames(10);
    EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, true}));

    // The lift is matched to its press by finger number, so lane 3 must stay held by finger 1.
    Input::QueueFinger(0, TouchPhase::Ended, Centre(0));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false, true}));
    EXPECT_FLOAT_EQ(Alpha(0), LaneButton::kReleasedAlpha);
    EXPECT_FLOAT_EQ(Alpha(3), LaneButton::kPressedAlpha);

    Input::QueueFinger(1, TouchPhase::Ended, Centre(3));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, false}));
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false, false}));
}

// How opaque a strip is where it is drawn: its sprite's alpha at (x, y) of the texture
// (rows from the top) times the image's colour alpha.
float Opacity(const Engine::Image &image, int x, int y) {
    // Needs an image that has a sprite with a texture, and a point inside that texture.
    const Engine::Texture &t = *image.sprite->texture();
    const auto &pixels = t.pixels();
    // Pixels are four bytes each, row after row, with alpha as the fourth. In a texture 10 wide,
    // point (2, 1) is pixel 12, and its alpha is at 12 * 4 + 3 = 51.
    return pixels[static_cast<size_t>((y * t.width() + x) * 4 + 3)] / 255.0f * image.color.a;
}

TEST_F(LaneButtonTest, LaneStripsAreVisibleAndLightUpWhilePressed) {
    Build(0);
    const Engine::Image &strip = *buttons[1]->GetComponent<Engine::Image>();
    ASSERT_TRUE(strip.sprite && strip.sprite->texture());
    const int w = strip.sprite->texture()->width();
    const int h = strip.sprite->texture()->height();
    // Released: a clearly visible rim, a fill near the thumbs, and the stage clear above.
    EXPECT_GT(Opacity(strip, 0, h / 2), 0.5f);
    // The three points differ on purpose: the left edge for the rim, the bottom row for the fill,
    // and the top row, which must stay nearly clear.
    EXPECT_GT(Opacity(strip, w / 2, h - 1), 0.15f);
    EXPECT_LT(Opacity(strip, w / 2, 0), 0.1f);
    // Measured before the touch, as the base for the comparison below; the strip's own alpha
    // changes once it is pressed.
    const float releasedFill = Opacity(strip, w / 2, h / 2);
    const Engine::GameObject &button = buttons[1]->gameObject();
    // The lit picture is a child of the button named "Pressed". It exists from the start and is
    // shown through its alpha alone: 0 released, 1 pressed.
    const Engine::Transform *lit = button.transform().Find("Pressed");
    ASSERT_NE(lit, nullptr);
    const Engine::Image &glow = *lit->gameObject().GetComponent<Engine::Image>();
    EXPECT_FLOAT_EQ(glow.color.a, 0.0f);

    Input::QueueFinger(0, TouchPhase::Began, Centre(1));
    Frames(1);
    // Pressed: the lit picture shows over the strip, much brighter than the strip alone.
    EXPECT_FLOAT_EQ(glow.color.a, 1.0f);
    // w and h come from the strip's texture, so this is the middle of the lit picture too as long
    // as both textures have the same size.
    EXPECT_GT(Opacity(glow, w / 2, h / 2), 2.0f * releasedFill);

    Input::QueueFinger(0, TouchPhase::Ended, Centre(1));
    Frames(1);
    EXPECT_FLOAT_EQ(glow.color.a, 0.0f);
}

// Builds no buttons, just a canvas with one preview per note layout. Each preview holds two
// groups, one for playing as the player and one as the opponent, and the label "You" has to change
// sides between them.
TEST_F(LaneButtonTest, TheNoteLayoutPreviewShowsYouOnTheSideYouPlay) {
    Engine::GameObject &canvas = Engine::CreateObject("Canvas");
    canvas.AddComponent<Engine::Canvas>();
    canvas.AddComponent<Engine::RectTransform>().Stretch();
    // A label that isn't there counts as not being "You".
    auto you = [](const Engine::Transform *side, int group) {
        const Engine::Transform *label = side->Find("PreviewSide" + std::to_string(group));
        return label != nullptr && label->gameObject().GetComponent<Engine::Text>()->text == "You";
    };
    // The previews all stay on one canvas; searching from each preview's own transform keeps their
    // equal child names apart.
    for (int layout = 0; layout < TouchControls::NoteLayoutCount(); ++layout) {
        Engine::GameObject &preview = Engine::CreateObject("Preview", &canvas.transform());
        preview.AddComponent<Engine::RectTransform>().Stretch();
        TouchControls::BuildNotePreview(layout, preview.transform());
        const Engine::Transform *asPlayer = preview.transform().Find(TouchControls::kAsPlayer);
        const Engine::Transform *asOpponent = preview.transform().Find(TouchControls::kAsOpponent);
        ASSERT_NE(asPlayer, nullptr);
        ASSERT_NE(asOpponent, nullptr);
        // You play the right-hand lanes, or the left-hand ones as the opponent.
        EXPECT_TRUE(you(asPlayer, 1)) << layout;
        EXPECT_FALSE(you(asPlayer, 0)) << layout;
        EXPECT_TRUE(you(asOpponent, 0)) << layout;
        EXPECT_FALSE(you(asOpponent, 1)) << layout;
    }
}

// The press follows the finger, not the button where it began. The move must release lane 0 and
// press lane 1 within the same frame, so that the finger never holds two lanes or none. The lift
// then happens over lane 1, and nothing may stay held.
TEST_P(LaneButtonLayoutTest, SlidingOntoTheNextButtonPressesItAndReleasesTheFirst) {
    Build(GetParam());
    Input::QueueFinger(4, TouchPhase::Began, Centre(0));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{true, false, false, false}));
    Input::QueueFinger(4, TouchPhase::Moved, Centre(1));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(Flags(), (std::vector<bool>{false, true, false, false}));
    Input::QueueFinger(4, TouchPhase::Ended, Centre(1));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, false}));
}

// Goes through hover, press, drag and release. A drag with the button down slides the press from
// lane 2 to lane 3 as a finger would, while the same kind of move before the press does nothing.
TEST_P(LaneButtonLayoutTest, TheMouseIsOneFingerThatPressesOnlyWhileItsButtonIsDown) {
    Build(GetParam());
    Input::QueueMouseMove(Centre(2));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, false}))
        << "hovering presses nothing";
    Input::QueueMouseButton(0, true, Centre(2));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, true, false}));
    Input::QueueMouseMove(Centre(3));
    Frames(1);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, true}));
    Input::QueueMouseButton(0, false, Centre(3));
    Frames(2);
    EXPECT_EQ(Held(), (std::vector<bool>{false, false, false, false}));
}

// Runs the parameterised tests above once for each of the layouts 0, 1 and 2, as
// Build(GetParam()).
INSTANTIATE_TEST_SUITE_P(Layouts, LaneButtonLayoutTest, ::testing::Values(0, 1, 2));

// The buttons are for touch players: drawn (their tint) from the first touch, hidden again by
// a key or a pad button in the song, and still pressed by a touch while hidden.
TEST_F(LaneButtonTest, TheyShowFromATouchUntilAKeyOrPadPress) {
    // Whether the buttons show is kept by TouchControls itself and not by the buttons built here,
    // so it is reset before Build and again at the end; otherwise one test's touch or key could
    // decide what the next one sees.
    TouchControls::ResetShown();
    Build(0);
    // Reads the tint, which is separate from the color that marks a press, so hiding doesn't
    // disturb the pressed look.
    auto shownAlpha = [this](int lane) {
        return buttons[lane]->GetComponent<Engine::Image>()->tint.a;
    };
    EXPECT_EQ(shownAlpha(1), 0.0f) << "no touch yet";
    // The touch is on lane 3 but lane 1 is looked at: one touch brings up the other buttons as
    // well.
    Input::QueueFinger(0, TouchPhase::Began, Centre(3));
    Frames(1);
    EXPECT_TRUE(buttons[3]->isHeld()) << "a hidden button still takes the touch";
    EXPECT_EQ(shownAlpha(1), 1.0f);
    Input::QueueFinger(0, TouchPhase::Ended, Centre(3));
    Frames(1);
    EXPECT_EQ(shownAlpha(1), 1.0f) << "lifting the finger is no key";
    // Press and release are queued in the same frame, so a short tap must hide the buttons even
    // though the key is up again when the frame ends.
    Input::QueueKey(Engine::KeyCode::LeftArrow, true);
    Input::QueueKey(Engine::KeyCode::LeftArrow, false);
    Frames(1);
    EXPECT_EQ(shownAlpha(1), 0.0f) << "a key hides them";
    Input::QueueFinger(1, TouchPhase::Began, Centre(2));
    Frames(1);
    EXPECT_EQ(shownAlpha(1), 1.0f);
    // The finger is lifted in the same frame in which the pad button goes down. The buttons must
    // be hidden after that, and still be hidden once the pad button is up.
    Input::QueueFinger(1, TouchPhase::Ended, Centre(2));
    Engine::GamepadMap::Button(0, Engine::GamepadButton::South, true);
    Frames(1);
    Engine::GamepadMap::Button(0, Engine::GamepadButton::South, false);
    Frames(1);
    EXPECT_EQ(shownAlpha(1), 0.0f) << "a pad button hides them";
    TouchControls::ResetShown();
}

} // namespace
} // namespace Marrowbeat
