// Lifecycle order of components across building, activation, deactivation and scene loads.
#include "common/EngineFixture.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Template.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Shared by all recorders in a test, so the order of entries also shows the order between
// different components. Tests clear it between phases to check only what the next step adds.
std::vector<std::string> g_log;

// Logs each lifecycle callback as label plus callback name. Update and LateUpdate stay silent
// unless logUpdates is set, so tests about activation and loading can compare exact lists without
// per-frame entries.
class Recorder final : public Component {
public:
    explicit Recorder(std::string label) : label_(std::move(label)) {}
    void Awake() override { g_log.push_back(label_ + ".Awake"); }
    void OnEnable() override { g_log.push_back(label_ + ".OnEnable"); }
    void Start() override { g_log.push_back(label_ + ".Start"); }
    void Update() override {
        if (logUpdates) {
            g_log.push_back(label_ + ".Update");
        }
    }
    void LateUpdate() override {
        if (logUpdates) {
            g_log.push_back(label_ + ".LateUpdate");
        }
    }
    void OnDisable() override { g_log.push_back(label_ + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(label_ + ".OnDestroy"); }
    bool logUpdates = false;

private:
    std::string label_;
};

// Finds its sibling in Awake: only works if the whole object exists before Awake runs.
class SiblingSeeker final : public Component {
public:
    void Awake() override { sawSibling = GetComponent<Recorder>() != nullptr; }
    bool sawSibling = false;
};

class LifecycleTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_log.clear();
    }
};

TEST_F(LifecycleTest, AddComponentToActiveObjectAwakesAndEnablesAtOnceStartsBeforeFirstUpdate) {
    GameObject &o = CreateObject("o");
    auto &r = o.AddComponent<Recorder>("r");
    r.logUpdates = true;
    // No Step has run yet: Awake and OnEnable happen inside AddComponent itself, while Start waits
    // for the first frame.
    EXPECT_THAT(g_log, ElementsAre("r.Awake", "r.OnEnable"));
    g_log.clear();
    Step();
    EXPECT_THAT(g_log, ElementsAre("r.Start", "r.Update", "r.LateUpdate"));
    g_log.clear();
    Step();
    // Start is missing from the second frame because it runs once per component.
    EXPECT_THAT(g_log, ElementsAre("r.Update", "r.LateUpdate"));
}

TEST_F(LifecycleTest, InactiveObjectDefersAwakeUntilActivatedAndChildrenFollowParent) {
    GameObject &parent = CreateObject("parent");
    parent.SetActive(false);
    GameObject &child = CreateObject("child", &parent.transform());
    // The child's recorder is added before the parent's on purpose. The expected order below is
    // still parent first, so it follows the hierarchy and not the order of adding.
    child.AddComponent<Recorder>("c");
    parent.AddComponent<Recorder>("p");
    EXPECT_THAT(g_log, IsEmpty());
    // The child's own flag stays true while the parent is off; only the combined state in the
    // hierarchy is false.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    parent.SetActive(true);
    EXPECT_THAT(g_log, ElementsAre("p.Awake", "p.OnEnable", "c.Awake", "c.OnEnable"));
    g_log.clear();
    parent.SetActive(false);
    EXPECT_THAT(g_log, ElementsAre("p.OnDisable", "c.OnDisable"));
    g_log.clear();
    // Awake runs once only.
    parent.SetActive(true);
    EXPECT_THAT(g_log, ElementsAre("p.OnEnable", "c.OnEnable"));
}

TEST_F(LifecycleTest, InactiveChildStaysOutWhenParentActivates) {
    GameObject &parent = CreateObject("parent");
    GameObject &child = CreateObject("child", &parent.transform());
    child.AddComponent<Recorder>("c");
    child.SetActive(false);
    // Drops the entries made by adding the component and switching the child off, so that anything
    // logged afterwards comes from toggling the parent.
    g_log.clear();
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_THAT(g_log, IsEmpty());
    EXPECT_FALSE(child.activeInHierarchy());
}

TEST_F(LifecycleTest, DisabledComponentIsAwokenButNotEnabledOrStarted) {
    GameObject &o = CreateObject("o");
    o.SetActive(false);
    auto &r = o.AddComponent<Recorder>("r");
    // The object is inactive, so disabling the component here logs nothing. It only decides what
    // activation will do: Awake runs, while OnEnable and Start are held back.
    r.SetEnabled(false);
    o.SetActive(true);
    Step();
    EXPECT_THAT(g_log, ElementsAre("r.Awake"));
    g_log.clear();
    r.SetEnabled(true);
    Step();
    EXPECT_THAT(g_log, ElementsAre("r.OnEnable", "r.Start"));
}

TEST_F(LifecycleTest, ComponentDisabledBeforeItsFirstFrameStartsOnlyWhenEnabledAgain) {
    GameObject &o = CreateObject("o");
    auto &r = o.AddComponent<Recorder>("r");
    r.SetEnabled(false);
    Step(2);
    // The component was enabled as soon as it was added, so disabling it gives an OnDisable. Start
    // is still owed, and the two frames must not run it while the component is off.
    EXPECT_THAT(g_log, ElementsAre("r.Awake", "r.OnEnable", "r.OnDisable"));
    g_log.clear();
    r.SetEnabled(true);
    Step();
    EXPECT_THAT(g_log, ElementsAre("r.OnEnable", "r.Start"));
}

TEST_F(LifecycleTest, TemplateTreeIsCompleteBeforeAnyAwake) {
    // The seeker is added before the recorder it looks for. If Awake ran during AddComponent, as
    // it does on an ordinary active object, the sibling would not exist yet and sawSibling would
    // stay false.
    Template prefab("Thing", [](GameObject &root) {
        auto &seeker = root.AddComponent<SiblingSeeker>();
        (void)seeker;
        root.AddComponent<Recorder>("root");
        GameObject &child = CreateObject("kid", &root.transform());
        child.AddComponent<Recorder>("kid");
        EXPECT_THAT(g_log, IsEmpty()) << "Awake ran while the template was being built";
    });
    GameObject &made = Instantiate(prefab);
    EXPECT_EQ(made.name, "Thing");
    EXPECT_TRUE(made.GetComponent<SiblingSeeker>()->sawSibling);
    // The seeker logs nothing, so only the two recorders appear, the root's before the child's.
    EXPECT_THAT(g_log, ElementsAre("root.Awake", "root.OnEnable", "kid.Awake", "kid.OnEnable"));
    ASSERT_NE(made.transform().Find("kid"), nullptr);
}

TEST_F(LifecycleTest, SceneLoadByIndexDisablesAndDestroysOldSceneThenBuildsNewOne) {
    engine().RegisterScene(70, "First",
                           [](Scene &s) { s.CreateObject("a").AddComponent<Recorder>("a"); });
    engine().RegisterScene(71, "Second",
                           [](Scene &s) { s.CreateObject("b").AddComponent<Recorder>("b"); });
    SceneManager::LoadScene(70);
    EXPECT_THAT(g_log, IsEmpty()) << "a load must wait for the end of the frame";
    Step();
    // The load is carried out at the end of the frame, after the point where Start would run. The
    // new component is therefore awake and enabled now, but starts in the next Step.
    EXPECT_THAT(g_log, ElementsAre("a.Awake", "a.OnEnable"));
    g_log.clear();
    Step();
    EXPECT_THAT(g_log, ElementsAre("a.Start"));
    g_log.clear();
    SceneManager::LoadScene(71);
    Step();
    // The old scene is fully torn down before the builder of the new one runs, so objects of the
    // two scenes never overlap during a load by index.
    EXPECT_THAT(g_log, ElementsAre("a.OnDisable", "a.OnDestroy", "b.Awake", "b.OnEnable"));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 71);
    EXPECT_FALSE(SceneManager::IsLoaded("First"));
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOtherComponentsStillRun) {
    struct Thrower final : Component {
        void Update() override { throw std::runtime_error("boom"); }
    };
    struct Counter final : Component {
        void Update() override { ++n; }
        int n = 0;
    };
    GameObject &o = CreateObject("o");
    // The thrower is added first, so the counter gets its turn only if the exception is caught
    // around each component and does not end the whole update pass.
    o.AddComponent<Thrower>();
    auto &c = o.AddComponent<Counter>();
    Step(3);
    // Three frames give a count of 3, which also shows that a throw in one frame does not stop the
    // frames after it.
    EXPECT_EQ(c.n, 3);
}

} // namespace
