// Animator state machines: transitions, triggers, exit times, clip events, override sets.
#include "engine/anim/Animator.h"
#include "common/EngineFixture.h"
#include "engine/anim/AnimationEventReceiver.h"
#include "engine/anim/AnimatorOverrideController.h"
#include "engine/log/Log.h"
#include "engine/render/MediaTestFiles.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

#include <gtest/gtest.h>

namespace {

using Engine::Animator;
using Engine::AnimatorController;

// Four 10x10 frames side by side, each a different shade of red so a frame is also
// recognisable by its pixels.
const char *kAtlas = R"(<?xml version="1.0" encoding="utf-8"?>
<TextureAtlas imagePath="sheet.png">
  <SubTexture name="Idle0000" x="0" y="0" width="10" height="10"/>
  <SubTexture name="Idle0001" x="10" y="0" width="10" height="10"/>
  <SubTexture name="Hit0000" x="20" y="0" width="10" height="10" frameX="-3" frameY="-2" frameWidth="14" frameHeight="14"/>
  <SubTexture name="Hit0001" x="30" y="0" width="10" height="10"/>
</TextureAtlas>)";

// The clips "idle", "hit" and "tick" have two frames at 10 fps and last 0.2 s, while "dance" has
// one frame and lasts 0.1 s. "hit" picks its frames by prefix and does not loop. From Idle, a Mode
// of 3 leads to Done and a Mode above 5 to Tick. Done has neither a clip nor a transition leading
// out.
const char *kController = R"({
  "parameters": [ {"name": "Move", "type": "bool", "default": false},
                  {"name": "Hit", "type": "trigger"},
                  {"name": "Other", "type": "trigger"},
                  {"name": "Mode", "type": "int", "default": 0},
                  {"name": "Speed", "type": "float", "default": 1.0} ],
  "clips": [ {"name": "idle", "atlas": "sheet.xml", "frames": ["Idle0000", "Idle0001"], "fps": 10, "loop": true},
             {"name": "hit", "atlas": "sheet.xml", "prefix": "Hit", "fps": 10,
              "events": [ {"time": 0.0, "function": "Start"}, {"time": 0.1, "function": "Bump", "parameter": "p"} ]},
             {"name": "dance", "atlas": "sheet.xml", "frames": ["Idle0001"], "fps": 10, "loop": true},
             {"name": "tick", "atlas": "sheet.xml", "frames": ["Idle0000", "Idle0001"], "fps": 10, "loop": true,
              "events": [ {"time": 0.05, "function": "Beat"} ]} ],
  "layers": [ {"name": "Base", "defaultState": "Idle",
               "states": [ {"name": "Idle", "clip": "idle"}, {"name": "Hit", "clip": "hit"},
                           {"name": "Dance", "clip": "dance", "speedParameter": "Speed"},
                           {"name": "Tick", "clip": "tick"}, {"name": "Done"} ],
               "transitions": [ {"from": "Idle", "to": "Dance", "conditions": [ {"parameter": "Move", "mode": "if"} ]},
                                {"from": "Dance", "to": "Idle", "conditions": [ {"parameter": "Move", "mode": "ifnot"} ]},
                                {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1.0},
                                {"from": "Idle", "to": "Done", "conditions": [ {"parameter": "Mode", "mode": "equals", "threshold": 3} ]},
                                {"from": "Idle", "to": "Tick", "conditions": [ {"parameter": "Mode", "mode": "greater", "threshold": 5} ]},
                                {"from": "Tick", "to": "Idle", "hasExitTime": true, "exitTime": 0.5,
                                 "conditions": [ {"parameter": "Mode", "mode": "less", "threshold": 1} ]} ],
               "anyStateTransitions": [ {"to": "Hit", "conditions": [ {"parameter": "Hit", "mode": "trigger"} ]} ] } ]
})";

// Keeps the names of the events it hears, in order of arrival. It needs no registration: being a
// component on the animator's object is enough.
class Receiver final : public Engine::Component, public Engine::IAnimationEventReceiver {
public:
    std::vector<std::string> heard;
    void OnAnimationEvent(const Engine::AnimationEvent &e) override {
        heard.push_back(e.functionName);
    }
};

// Gives each test one object with a renderer and an animator that runs the controller above,
// loaded from real files. Tests call Tick with chosen times, or Step to run frames of the engine.
class AnimatorTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Each 10-pixel column gets its own red: 50, 100, 150 and 200 from left to right.
        MbTest::WritePng(dir.File("sheet.png"), 40, 10, [](int x, int) {
            return MbTest::Rgba{static_cast<uint8_t>(50 + (x / 10) * 50), 0, 0, 255};
        });
        // The controller refers to sheet.xml and the atlas to sheet.png by bare name, so the three
        // files share one folder and are written before Load reads them.
        dir.WriteText("sheet.xml", kAtlas);
        dir.WriteText("controller.json", kController);
        controller = AnimatorController::Load(dir.File("controller.json"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // controller without checking it again.
        ASSERT_NE(controller, nullptr);
        object = &Engine::CreateObject("singer");
        renderer = &object->AddComponent<Engine::SpriteRenderer>();
        animator = &object->AddComponent<Animator>();
        animator->runtimeAnimatorController = controller;
    }

    // Name of the sprite on the renderer, or an empty string while there is none, so a missing
    // frame fails the comparison instead of dereferencing null.
    std::string Shown() const { return renderer->sprite ? renderer->sprite->name : ""; }

    MbTest::MediaTempDir dir;
    std::shared_ptr<AnimatorController> controller;
    // Borrowed pointers: the engine creates the object and its components, and the fixture does
    // not delete them.
    Engine::GameObject *object = nullptr;
    Engine::SpriteRenderer *renderer = nullptr;
    Animator *animator = nullptr;
};

TEST_F(AnimatorTest, LoopingClipAdvancesByItsFrameRate) {
    struct Step {
        float dt;
        const char *frame;
    };
    // 10 fps: a frame each 0.1 s, wrapping after two.
    const Step steps[] = {{0.0f, "Idle0000"},
                          {0.05f, "Idle0000"},
                          {0.06f, "Idle0001"},
                          {0.1f, "Idle0000"},
                          {0.1f, "Idle0001"}};
    // The running times are 0, 0.05, 0.11, 0.21 and 0.31 s. At 0.21 the 0.2 s clip has wrapped to
    // 0.01 and shows its first frame again. Going 0.01 s past each boundary keeps float rounding
    // from deciding the frame.
    for (const auto &s : steps) {
        animator->Tick(s.dt);
        EXPECT_EQ(Shown(), s.frame) << "after a step of " << s.dt;
    }
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, BoolConditionsMoveBothWays) {
    animator->Tick(0.0f);
    // Move drives both directions: Idle to Dance tests it with "if" and Dance to Idle with
    // "ifnot", so just one of the two can pass at a time.
    animator->SetBool("Move", true);
    animator->Tick(0.01f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Dance");
    animator->Tick(0.01f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Dance") << "a held bool must not restart the state";
    animator->SetBool("Move", false);
    animator->Tick(0.01f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    animator->Tick(0.0f);
    animator->SetTrigger("Hit");
    // A trigger reads as true through GetBool while it is pending. The next Tick takes the
    // any-state transition and clears it.
    EXPECT_TRUE(animator->GetBool("Hit"));
    animator->Tick(0.01f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Hit");
    EXPECT_FALSE(animator->GetBool("Hit"));
    // The expected time is 0.05 of 0.2 s, or 0.25: the 0.01 s of the tick that entered Hit is not
    // counted. Had the trigger stayed set, the transition would bring the time back to 0.
    animator->Tick(0.05f);
    // Not restarted by the any-state transition: time went on.
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.05f / 0.2f, 1e-4);
    // A trigger no transition tests stays set until reset.
    animator->SetTrigger("Other");
    animator->Tick(0.01f);
    EXPECT_TRUE(animator->GetBool("Other"));
    animator->ResetTrigger("Other");
    EXPECT_FALSE(animator->GetBool("Other"));
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheEndOfTheClip) {
    // Play takes effect at once: the first frame is on the renderer before a Tick has run.
    animator->Play("Hit");
    EXPECT_EQ(Shown(), "Hit0000");
    animator->Tick(0.15f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Hit");
    EXPECT_EQ(Shown(), "Hit0001");
    animator->Tick(0.04f); // 0.19 of 0.2
    EXPECT_EQ(animator->GetCurrentStateName(), "Hit");
    // This makes 0.21 s, past the 0.2 s length. An exit time of 1.0 is a fraction of the clip, and
    // as the transition has no conditions, time alone takes it.
    animator->Tick(0.02f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, FractionalExitTimeOnALoopWaitsForThePointInTheNextLoop) {
    // A Mode of 6 passes "greater than 5", and even a step of zero seconds takes the transition.
    animator->SetInteger("Mode", 6);
    animator->Tick(0.0f);
    ASSERT_EQ(animator->GetCurrentStateName(), "Tick");
    animator->Tick(0.05f); // normalised 0.25
    // Leaving Tick needs both a Mode below 1 and the half-way point of the clip. From here on the
    // Mode is met and the point is still to come.
    animator->SetInteger("Mode", 0);
    animator->Tick(0.04f); // 0.45: conditions hold, exit point not reached
    EXPECT_EQ(animator->GetCurrentStateName(), "Tick");
    animator->Tick(0.02f); // 0.55: passes 0.5
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorTest, IntegerConditionsCompareWithTheThreshold) {
    struct Case {
        int mode;
        const char *state;
    };
    // 3 meets "equals 3" and 6 meets "greater than 5"; 0 and 4 meet neither, so the state stays
    // Idle.
    const Case cases[] = {{0, "Idle"}, {3, "Done"}, {4, "Idle"}, {6, "Tick"}};
    for (const auto &c : cases) {
        // Parameters and state carry over between cases. Without this the case after Mode 3 would
        // start in Done, which has no transition leading out.
        animator->Play("Idle");
        animator->SetInteger("Mode", c.mode);
        animator->Tick(0.01f);
        EXPECT_EQ(animator->GetCurrentStateName(), c.state) << "Mode " << c.mode;
    }
}

TEST_F(AnimatorTest, ClipEventsReachHandlersAndReceiversOncePerPass) {
    auto &receiver = object->AddComponent<Receiver>();
    std::vector<std::string> handled;
    animator->AddEventHandler("Bump", [&](const Engine::AnimationEvent &e) {
        handled.push_back(e.functionName + ":" + e.stringParameter);
    });
    animator->SetTrigger("Hit");
    // The event at time 0 fires on the very tick that enters the state, although the clip has not
    // advanced yet.
    animator->Tick(0.01f);
    EXPECT_EQ(receiver.heard, (std::vector<std::string>{"Start"}));
    animator->Tick(0.05f);
    EXPECT_TRUE(handled.empty());
    animator->Tick(0.05f); // passes 0.1
    EXPECT_EQ(handled, (std::vector<std::string>{"Bump:p"}));
    animator->Tick(0.05f);
    // The clip is now at 0.15 s and does not loop, so the event at 0.1 s stays behind it and is
    // not sent again.
    EXPECT_EQ(handled.size(), 1u);
    // The receiver hears both events, while the handler gets just the name it was added for.
    // Having a handler for "Bump" does not keep that event from the receiver.
    EXPECT_EQ(receiver.heard, (std::vector<std::string>{"Start", "Bump"}));
}

TEST_F(AnimatorTest, LoopingClipFiresItsEventEveryLoop) {
    int beats = 0;
    animator->AddEventHandler("Beat", [&](const Engine::AnimationEvent &) { ++beats; });
    animator->SetInteger("Mode", 6); // keeps it in Tick
    animator->Play("Tick");
    // Each pair of steps covers one loop, and the event at 0.05 s falls in the first step of the
    // pair, so ten steps give five beats.
    for (int i = 0; i < 10; ++i)
        animator->Tick(0.1f); // five loops of 0.2 s
    EXPECT_EQ(beats, 5);
}

TEST_F(AnimatorTest, PlayRestartsAtTheGivenNormalizedTime) {
    // Half of the 0.2 s clip is 0.1 s, exactly where the second frame begins.
    animator->Play("Hit", -1, 0.5f);
    EXPECT_EQ(Shown(), "Hit0001");
    animator->Tick(0.05f);
    // Playing the state that is already running starts it over; the 0.05 s just ticked is dropped.
    animator->Play("Hit");
    EXPECT_EQ(Shown(), "Hit0000");
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.0f, 1e-6);
    EXPECT_TRUE(animator->HasState("Dance"));
    EXPECT_FALSE(animator->HasState("Nope"));
    // An unknown state name is logged and otherwise ignored, so Hit remains the current state. The
    // capture starts before the call whose message it has to hold.
    Engine::Log::Capture capture;
    animator->Play("Nope");
    EXPECT_EQ(animator->GetCurrentStateName(), "Hit");
    EXPECT_TRUE(capture.Contains("Nope"));
}

TEST_F(AnimatorTest, SpeedAndSpeedParameterScaleTime) {
    // A speed of 0 stops the clip's time, so half a second leaves the first frame showing.
    animator->speed = 0.0f;
    animator->Tick(0.5f);
    EXPECT_EQ(Shown(), "Idle0000");
    animator->speed = 1.0f;
    animator->SetBool("Move", true);
    animator->SetFloat("Speed", 0.5f);
    animator->Tick(0.0f);
    ASSERT_EQ(animator->GetCurrentStateName(), "Dance");
    animator->Tick(0.2f);
    // The animator's speed of 1 times the Speed parameter of 0.5 turns 0.2 s into 0.1 s, one full
    // pass of the 0.1 s clip. The result is 1.0 although "dance" loops: normalised time is not
    // wrapped back to 0.
    EXPECT_NEAR(animator->GetCurrentNormalizedTime(), 0.1f / 0.1f, 1e-4);
}

TEST_F(AnimatorTest, OverrideSetReplacesClipsByNameAndLeavesTheBaseAlone) {
    auto over = std::make_shared<Engine::AnimatorOverrideController>(controller);
    // The key is the clip's name in the base controller, not the state's. The state is still
    // called Idle but plays the frames of "hit".
    over->SetOverride("idle", controller->FindClip("hit"));
    animator->runtimeAnimatorController = over;
    animator->Tick(0.0f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_EQ(Shown(), "Hit0000");

    // A second animator on the base controller, running while the override is in place, shows
    // whether the override leaked into the shared clips.
    auto &other = Engine::CreateObject("other");
    auto &otherRenderer = other.AddComponent<Engine::SpriteRenderer>();
    auto &otherAnimator = other.AddComponent<Animator>();
    otherAnimator.runtimeAnimatorController = controller;
    otherAnimator.Tick(0.0f);
    EXPECT_EQ(otherRenderer.sprite->name, "Idle0000");

    // A null override gives the base clip back. Play then restarts the state, which puts the base
    // frame on the renderer without a Tick.
    over->SetOverride("idle", nullptr);
    animator->Play("Idle");
    EXPECT_EQ(Shown(), "Idle0000");
}

TEST_F(AnimatorTest, AtlasFramesFollowTheSharedAtlasRule) {
    // Hit0000 carries a frame offset of -3, -2 and a frame size of 14 x 14, yet the sprite stays
    // 10 x 10. The rectangle's height is negative because it starts at y 10 and runs back to 0.
    animator->Play("Hit");
    ASSERT_TRUE(renderer->sprite);
    // Trim attributes change nothing: the region is the plain x/y/width/height.
    EXPECT_EQ(renderer->sprite->rect(), Engine::Rect(20, 10, 10, -10));
    EXPECT_EQ(renderer->sprite->pivot(), Engine::Vec2(0.5f, 1.0f));
    // x 25 lies in the third column, which SetUp painted with red 50 + 2 * 50 = 150.
    EXPECT_EQ(renderer->sprite->texture()->GetPixel(25, 5).r, 150.0f / 255.0f);
}

TEST_F(AnimatorTest, DisablingReturnsToTheDefaultStateAndValues) {
    animator->SetBool("Move", true);
    animator->Tick(0.0f);
    ASSERT_EQ(animator->GetCurrentStateName(), "Dance");
    // The reset happens on disabling itself: state and parameters are back at their defaults
    // before another frame runs.
    object->SetActive(false);
    EXPECT_EQ(animator->GetCurrentStateName(), "Idle");
    EXPECT_FALSE(animator->GetBool("Move"));
    // Enabling does not reset a second time. If it did, this trigger would be lost and the step
    // below would end in Idle.
    animator->SetTrigger("Hit"); // set while off: kept
    object->SetActive(true);
    Step(1);
    EXPECT_EQ(animator->GetCurrentStateName(), "Hit");
}

TEST_F(AnimatorTest, TheFrameLoopTicksAnimatorsWithGameTime) {
    // Nothing here calls Tick, so the frames advance only if the engine's own loop drives the
    // animator.
    Step(1);
    EXPECT_EQ(Shown(), "Idle0000");
    Step(6); // 0.1 s at 60 frames a second
    EXPECT_EQ(Shown(), "Idle0001");
}

TEST_F(AnimatorTest, ControllersBuiltInCodeRunOnceLinkedAndNeverCrashBefore) {
    auto built = std::make_shared<AnimatorController>();
    Engine::AnimatorParameter param;
    param.name = "Go";
    param.type = Engine::AnimatorParameterType::Trigger;
    built->parameters.push_back(param);
    // The clip comes from the loaded controller, frames included, and the Sing state below refers
    // to it by its name, "hit".
    built->clips.push_back(controller->FindClip("hit"));
    Engine::AnimatorLayer layer;
    Engine::AnimatorState rest;
    rest.name = "Rest";
    Engine::AnimatorState sing;
    sing.name = "Sing";
    sing.clipName = "hit";
    layer.states.push_back(rest);
    layer.states.push_back(sing);
    // An any-state transition leaves from whichever state is current, so no source state is filled
    // in.
    Engine::AnimatorTransition go;
    go.to = "Sing";
    Engine::AnimatorCondition trigger;
    trigger.parameter = "Go";
    trigger.mode = Engine::AnimatorConditionMode::Trigger;
    go.conditions.push_back(trigger);
    layer.anyStateTransitions.push_back(go);
    layer.defaultState = "Rest";
    built->layers.push_back(layer);
    animator->runtimeAnimatorController = built;
    animator->SetTrigger("Go");
    animator->Tick(0.1f); // not linked: nothing resolves, nothing breaks
    EXPECT_EQ(animator->GetCurrentStateName(), "Rest");
    // Link comes after the parameters, clips and layers are in place, as it resolves the names
    // that tie them together. The trigger set earlier is still pending, so the next tick takes the
    // transition without a second SetTrigger.
    built->Link();
    animator->Tick(0.1f);
    EXPECT_EQ(animator->GetCurrentStateName(), "Sing");
    // The tick of 0.1 s is not counted in the state it enters. Otherwise the second frame, which
    // starts at 0.1 s, would show.
    EXPECT_EQ(Shown(), "Hit0000");
}

// One broken controller: a label that also becomes the test's name, the file's text, and a piece
// of text the log must contain.
struct BadController {
    const char *name;
    const char *json;
    const char *expected;
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerErrors, NameTheFileAndTheProblem) {
    MbTest::MediaTempDir dir;
    dir.WriteText("bad.json", GetParam().json);
    Engine::Log::Capture capture;
    // A controller with an unresolved name is rejected whole with a null result, not returned with
    // the broken part left out.
    EXPECT_EQ(AnimatorController::Load(dir.File("bad.json")), nullptr);
    EXPECT_TRUE(capture.Contains("bad.json")) << GetParam().name;
    EXPECT_TRUE(capture.Contains(GetParam().expected)) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorControllerErrors,
    ::testing::Values(
        BadController{"not json", "{\"layers\": [", ""},
        BadController{"no layers", "{\"parameters\": []}", "layers"},
        BadController{
            "missing target state",
            R"({"layers":[{"states":[{"name":"A"}],"transitions":[{"from":"A","to":"B"}]}]})",
            "\"B\""},
        BadController{
            "missing parameter",
            R"({"layers":[{"states":[{"name":"A"}],"anyStateTransitions":[{"to":"A","conditions":[{"parameter":"P","mode":"if"}]}]}]})",
            "\"P\""},
        BadController{
            "bad mode",
            R"({"parameters":[{"name":"P","type":"bool"}],"layers":[{"states":[{"name":"A"}],"anyStateTransitions":[{"to":"A","conditions":[{"parameter":"P","mode":"sometimes"}]}]}]})",
            "condition mode"},
        BadController{"missing clip", R"({"layers":[{"states":[{"name":"A","clip":"walk"}]}]})",
                      "\"walk\""}),
    [](const ::testing::TestParamInfo<BadController> &p) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no layers"
        // becomes "no_layers". They must also be unique, so two rows cannot share a label.
        std::string n = p.param.name;
        for (char &c : n)
            if (c == ' ')
                c = '_';
        return n;
    });

TEST(AnimatorControllerFiles, AClipsPixelsPerUnitSetsItsFramesDensity) {
    MbTest::MediaTempDir dir;
    MbTest::WritePng(dir.File("sheet.png"), 40, 10, [](int, int) {
        return MbTest::Rgba{200, 0, 0, 255};
    });
    dir.WriteText("sheet.xml", kAtlas);
    // One sheet at two densities, and densities that make no sense.
    dir.WriteText("c.json", R"({"clips":[
        {"name":"design","atlas":"sheet.xml","frames":["Idle0000"]},
        {"name":"shown","atlas":"sheet.xml","frames":["Idle0000"],"pixelsPerUnit":72},
        {"name":"still","image":"sheet.png","pixelsPerUnit":50},
        {"name":"zero","atlas":"sheet.xml","frames":["Idle0000"],"pixelsPerUnit":0},
        {"name":"negative","atlas":"sheet.xml","frames":["Idle0000"],"pixelsPerUnit":-5}],
        "layers":[{"states":[{"name":"A","clip":"design"}]}]})");
    // Started before Load, because the messages about the two bad densities are written while the
    // file is read.
    Engine::Log::Capture capture;
    auto c = AnimatorController::Load(dir.File("c.json"));
    // A density that makes no sense is not fatal, unlike the missing names in the cases above: the
    // controller still loads.
    ASSERT_NE(c, nullptr);
    struct Case {
        const char *clip;
        float pixelsPerUnit;
    };
    // 100 is the density of a clip that gives none, and 0 and -5 fall back to it as well.
    for (const Case &k : {Case{"design", 100.0f}, Case{"shown", 72.0f}, Case{"still", 50.0f},
                          Case{"zero", 100.0f}, Case{"negative", 100.0f}}) {
        const auto clip = c->FindClip(k.clip);
        // Guards the access to frames[0] below. "still" names an image and no frames, and that
        // image becomes its one frame.
        ASSERT_TRUE(clip && clip->frames.size() == 1) << k.clip;
        EXPECT_EQ(clip->frames[0]->pixelsPerUnit(), k.pixelsPerUnit) << k.clip;
    }
    // The two densities of the sheet share its one texture.
    EXPECT_EQ(c->FindClip("design")->frames[0]->texture(),
              c->FindClip("shown")->frames[0]->texture());
    EXPECT_TRUE(capture.Contains("clip \"zero\": pixelsPerUnit must be a positive number"));
    EXPECT_TRUE(capture.Contains("clip \"negative\": pixelsPerUnit must be a positive number"));
}

TEST(AnimatorControllerFiles, PathsLeavingTheFolderAreRefused) {
    MbTest::MediaTempDir dir;
    dir.WriteText("c.json", R"({"clips":[{"name":"x","image":"../secret.png"}],
                               "layers":[{"states":[{"name":"A","clip":"x"}]}]})");
    Engine::Log::Capture capture;
    auto c = AnimatorController::Load(dir.File("c.json"));
    // The refused image costs the clip its frames and nothing more. The clip keeps its name, so
    // state A still finds it and the controller loads, whereas a state naming a clip that does not
    // exist makes Load return null.
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->FindClip("x")->frames.empty());
    EXPECT_TRUE(capture.Contains("leaves the controller's folder"));
}

} // namespace
