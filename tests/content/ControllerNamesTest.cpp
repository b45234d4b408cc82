// Every generated controller loads, shows frames where it should, and names the states and
// parameters the game plays and sets.
#include "common/EngineFixture.h"
#include "content/ContentAssets.h"

#include "engine/anim/AnimatorController.h"

#include <gtest/gtest.h>

using namespace MbContentTest;

namespace {

struct Param {
    const char *name;
    Engine::AnimatorParameterType type;
};

// States and parameters listed here must exist, but a controller may hold more than these. An
// empty event means that no event is asked for.
struct Expectation {
    std::string path; // assets-relative
    std::vector<Param> parameters;
    std::vector<std::string> states;
    std::string event; // a clip event some state must carry
};

// GoogleTest finds this overload through the type's namespace and prints the path in messages
// instead of the raw bytes of the struct.
void PrintTo(const Expectation &e, std::ostream *os) {
    *os << e.path;
}

using T = Engine::AnimatorParameterType;

// These names are handed to FindState as written, so their mixed capitals and spacing are part of
// the expectation.
const std::vector<std::string> kBfStates = {
    "Bf-Idle-static",     "BF Sing Left",      "BF Sing Down",      "BF Sing Up",
    "BF Sing Right",      "BF Sing Left Miss", "BF Sing Down Miss", "BF Sing Up Miss",
    "BF Sing Right Miss", "Bf-Peace"};
const std::vector<std::string> kEnemyStates = {"Idle-Static",      "Enemy Sing Left",
                                               "Enemy Sing Down",  "Enemy Sing Up",
                                               "Enemy Sing Right", "accedeDial"};
const std::vector<std::string> kGfStates = {"Gf-Cry", "Scared", "GfScared", "GF Dancing Beat"};

// Runs while the parameterised tests are being registered, before any test body, so a problem here
// cannot be reported as an ordinary test failure.
std::vector<Expectation> Expectations() {
    std::vector<Expectation> e;
    // The explicit std::string starts the concatenation, because two character pointers cannot be
    // added.
    for (const char *bf : {"bf", "bf-rulo", "bf-crezy"})
        e.push_back({std::string("characters/") + bf + "/controller.json",
                     {{"ShouldMove", T::Bool}},
                     kBfStates,
                     ""});
    for (const char *enemy : {"dad", "marrow", "creak", "rulo", "velvet", "fennick", "brask",
                              "olgrim", "pummel", "sorrel", "tavin"})
        e.push_back({std::string("characters/") + enemy + "/controller.json",
                     {{"ShouldMove", T::Bool}},
                     kEnemyStates,
                     ""});
    for (const char *gf : {"gf", "gf-rulo"})
        e.push_back({std::string("characters/") + gf + "/controller.json",
                     {{"IsLeft", T::Bool}},
                     kGfStates,
                     ""});
    // Each lane has two controllers, a receptor and a splash, so this loop adds eight entries.
    for (const char *lane : {"left", "down", "up", "right"}) {
        e.push_back({std::string("ui/notes/receptor-") + lane + ".json",
                     {},
                     {"Normal", "Pressed", "Hit"},
                     ""});
        e.push_back(
            {std::string("ui/notes/splash-") + lane + ".json", {{"Hit", T::Bool}}, {"Idle"}, ""});
    }
    e.push_back({"ui/ratings/rating.json", {}, {"Pop"}, "DestroyThing"});
    e.push_back(
        {"ui/countdown/countdown.json",
         {{"IsActive", T::Bool}, {"Ready?", T::Trigger}, {"Set", T::Trigger}, {"Go", T::Trigger}},
         {"Ready?", "Set", "Go"},
         ""});
    e.push_back({"ui/gameover/bf-dead.json", {}, {"Bf-Ded-Press"}, "PlayMusic"});
    e.push_back(
        {"ui/fade/black.json", {{"Transition", T::Trigger}, {"Change", T::Trigger}}, {}, ""});
    e.push_back({"ui/fade/white.json", {{"Start", T::Trigger}}, {}, ""});
    e.push_back({"ui/menu/press-start.json", {{"Pressed", T::Bool}}, {}, ""});
    e.push_back({"ui/menu/intro.json", {}, {"Intro"}, "triggerAnimation"});
    e.push_back(
        {"ui/menu/menu-bg.json", {{"SelectedMenu", T::Int}, {"Click", T::Trigger}}, {}, ""});
    for (const char *entry : {"story", "freeplay", "options"})
        e.push_back({std::string("ui/menu/") + entry + ".json",
                     {{"isSelected", T::Bool}, {"Clicked", T::Trigger}},
                     {},
                     ""});
    // An exception escaping from here would end the run before any test starts. When the week
    // table cannot be read the list stays empty, and the preview controller is then checked for
    // loading but not for any week's state.
    std::vector<std::string> weekNames;
    try {
        for (const auto &w : LoadWeeks())
            weekNames.push_back(w.name);
    } catch (const std::exception &) {
    }
    // The preview needs a state for each week, named exactly like the week's name in the table, so
    // renaming a week means regenerating this controller with it.
    e.push_back({"ui/weeks/preview.json", {}, weekNames, ""});
    e.push_back({"stages/week2Spooky/Lightning.json", {}, {"halloweem bg"}, ""});
    e.push_back({"stages/week5Fennick/Aurora.json", {}, {"quillon"}, ""});
    e.push_back({"stages/week6Brask/Furnace.json", {}, {"Brask Moving"}, ""});
    return e;
}

// The fixture already brings the ::testing::Test base, so only the parameter interface is added.
// TestWithParam would bring in a second copy of that base.
class ControllerNames : public MbTest::EngineFixture,
                        public ::testing::WithParamInterface<Expectation> {};

} // namespace

TEST_P(ControllerNames, LoadsWithTheNamedStatesAndParameters) {
    const Expectation &ex = GetParam();
    auto controller = Engine::AnimatorController::Load((AssetsDir() / ex.path).string());
    ASSERT_NE(controller, nullptr) << ex.path;
    for (const auto &p : ex.parameters) {
        int i = controller->FindParameter(p.name);
        // Must be an assertion: a negative index would turn into a huge one in the cast below and
        // read outside the parameters.
        ASSERT_GE(i, 0) << "parameter " << p.name;
        EXPECT_EQ(controller->parameters[static_cast<size_t>(i)].type, p.type)
            << "parameter " << p.name;
    }
    // Guards the access to layer 0, the only layer whose states and events are examined.
    ASSERT_FALSE(controller->layers.empty());
    const auto &layer = controller->layers[0];
    for (const auto &s : ex.states)
        EXPECT_GE(layer.FindState(s), 0) << "state " << s;
    // Every clip that names atlas frames found them all in the sheet.
    bool eventFound = ex.event.empty();
    // The search starts out as already satisfied when no event is expected. Otherwise one clip
    // carrying the event is enough, but it must be played by a state of this layer; a clip that no
    // state uses does not count.
    for (const auto &state : layer.states) {
        if (!state.clip)
            continue;
        for (const auto &ev : state.clip->events)
            eventFound = eventFound || ev.functionName == ex.event;
    }
    EXPECT_TRUE(eventFound) << "no clip calls " << ex.event;
    // Goes through the controller's whole clip list, including clips that no state plays. A clip
    // with an empty frame list passes here, which is why the next test compares frame counts with
    // the JSON.
    for (const auto &clip : controller->clips) {
        for (const auto &sprite : clip->frames) {
            EXPECT_NE(sprite, nullptr) << clip->name;
        }
    }
}

TEST_P(ControllerNames, EveryFrameClipHasItsFrames) {
    const Expectation &ex = GetParam();
    // The same file is read twice, once as plain JSON for what it asks for and once as a
    // controller for what was really loaded.
    const auto text = Marrowbeat::JsonDocument::Load((AssetsDir() / ex.path).string());
    auto controller = Engine::AnimatorController::Load((AssetsDir() / ex.path).string());
    ASSERT_NE(controller, nullptr);
    for (const auto &clipJson : text.root()["clips"].Items()) {
        // Clips that list no frames have nothing to compare and are skipped.
        const size_t named = clipJson["frames"].Size();
        if (named == 0)
            continue;
        auto clip = controller->FindClip(clipJson["name"].RequireString());
        ASSERT_NE(clip, nullptr);
        // Equal counts show that no listed frame was dropped on loading, which a search for null
        // frames alone would miss.
        EXPECT_EQ(clip->frames.size(), named) << ex.path << " clip " << clip->name;
    }
}

// The path is cut down to letters and digits, as GoogleTest allows no slashes, dots or hyphens in
// test names: "ui/notes/splash-left.json" becomes "uinotessplashleftjson". Paths must still differ
// after this, since test names have to be unique.
INSTANTIATE_TEST_SUITE_P(BuiltIn, ControllerNames, ::testing::ValuesIn(Expectations()),
                         [](const auto &p) { return SongParamName(p.param.path); });

TEST(ControllerNamesSet, SingersDanceOnTheirParameter) {
    // The dance must follow the parameter: a transition out of the still idle on each value.
    auto bf =
        Marrowbeat::JsonDocument::Load((AssetsDir() / "characters/bf/controller.json").string());
    // Counts conditions, not transitions, so a transition that tests the parameter twice adds two.
    int onShouldMove = 0;
    for (const auto &t : bf.root()["layers"][0]["transitions"].Items())
        for (const auto &c : t["conditions"].Items())
            onShouldMove += c["parameter"].AsString() == "ShouldMove";
    EXPECT_GE(onShouldMove, 4);
    auto gf =
        Marrowbeat::JsonDocument::Load((AssetsDir() / "characters/gf/controller.json").string());
    // Same count for the other dance parameter, with a lower minimum than for the singer above.
    int onIsLeft = 0;
    for (const auto &t : gf.root()["layers"][0]["transitions"].Items())
        for (const auto &c : t["conditions"].Items())
            onIsLeft += c["parameter"].AsString() == "IsLeft";
    EXPECT_GE(onIsLeft, 2);
}
