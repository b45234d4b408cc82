// Deferred destruction and handles that read as unset once their target is gone.
#include "common/EngineFixture.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Handle.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Callbacks write here rather than into the component, because by the time a test checks them the
// component is already gone. The vector outlives each test, so SetUp has to empty it.
std::vector<std::string> g_events;

// Records its teardown callbacks in g_events under its label. The update count lives in the
// instance, so it can be read only while the component is alive.
class Noisy final : public Component {
public:
    explicit Noisy(std::string label) : label_(std::move(label)) {}
    void OnDisable() override { g_events.push_back(label_ + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label_ + ".OnDestroy"); }
    void Update() override { ++updates; }
    int updates = 0;

private:
    std::string label_;
};

class DestroyTest : public MbTest::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        g_events.clear();
    }
};

TEST_F(DestroyTest, DestroyWaitsForTheEndOfTheFrameThenHandlesReadUnset) {
    GameObject &o = CreateObject("doomed");
    auto &n = o.AddComponent<Noisy>("n");
    Handle<GameObject> ho(o);
    Handle<Noisy> hn(n);
    Destroy(o);
    EXPECT_TRUE(ho) << "the object must live until the end of the frame";
    EXPECT_TRUE(o.isDestroying());
    EXPECT_TRUE(g_events.empty());
    // After this call o and n dangle. Only the handles and the strings copied into g_events may
    // still be used.
    Step();
    EXPECT_FALSE(ho);
    EXPECT_EQ(ho.get(), nullptr);
    EXPECT_FALSE(hn);
    // ElementsAre checks order and length together, so a repeated callback or an OnDestroy that
    // came first would fail here.
    EXPECT_THAT(g_events, ::testing::ElementsAre("n.OnDisable", "n.OnDestroy"));
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(DestroyTest, ChildrenGoWithTheirParent) {
    GameObject &parent = CreateObject("p");
    GameObject &child = CreateObject("c", &parent.transform());
    // The recorder sits on the child alone, so the events show that the child got the full
    // teardown although only its parent was passed to Destroy.
    child.AddComponent<Noisy>("c");
    Handle<GameObject> hc(child);
    Destroy(parent);
    Step();
    EXPECT_FALSE(hc);
    EXPECT_THAT(g_events, ::testing::ElementsAre("c.OnDisable", "c.OnDestroy"));
}

TEST_F(DestroyTest, SlotReuseDoesNotReviveAnOldHandle) {
    Handle<GameObject> old(CreateObject("first"));
    Destroy(*old);
    Step();
    // Make many objects so the freed slot is certainly handed out again.
    std::vector<Handle<GameObject>> fresh;
    for (int i = 0; i < 16; ++i) {
        fresh.emplace_back(CreateObject("new" + std::to_string(i)));
    }
    EXPECT_FALSE(old);
    for (auto &h : fresh) {
        EXPECT_TRUE(h);
        // A slot handed out again has to carry a different id. With an equal id the old handle
        // would resolve to an unrelated new object.
        EXPECT_NE(h.id(), old.id());
    }
}

TEST_F(DestroyTest, DestroyedComponentStopsUpdatingAndLeavesItsObject) {
    GameObject &o = CreateObject("o");
    auto &n = o.AddComponent<Noisy>("n");
    Handle<Noisy> hn(n);
    Step(2);
    EXPECT_EQ(n.updates, 2);
    Destroy(n);
    Step();
    EXPECT_FALSE(hn);
    EXPECT_EQ(o.GetComponent<Noisy>(), nullptr);
    // The component must leave the object's own list as well, not just stop being found by type.
    EXPECT_EQ(o.components().size(), 0u);
}

TEST_F(DestroyTest, DestroyInOnDestroyCascadesWithinTheSameFrame) {
    struct Chain final : Component {
        Handle<GameObject> next;
        void OnDestroy() override {
            if (GameObject *n = next.get()) {
                Destroy(*n);
            }
        }
    };
    GameObject &a = CreateObject("a");
    GameObject &b = CreateObject("b");
    a.AddComponent<Chain>().next = Handle<GameObject>(b);
    // The handle inside Chain goes away together with a, so a separate one is needed to see what
    // became of b.
    Handle<GameObject> hb(b);
    Destroy(a);
    // A single Step is the point: b is requested while a is being torn down and must not be left
    // over for the next frame.
    Step();
    EXPECT_FALSE(hb);
}

TEST_F(DestroyTest, DoubleDestroyIsHarmless) {
    GameObject &o = CreateObject("o");
    o.AddComponent<Noisy>("n");
    Destroy(o);
    // The reference is still valid because no Step has run yet. A second queued teardown would
    // show up as four events instead of two.
    Destroy(o);
    Step();
    EXPECT_THAT(g_events, ::testing::ElementsAre("n.OnDisable", "n.OnDestroy"));
}

} // namespace

namespace {

class Base : public Engine::Component {};
class Derived final : public Base {};

TEST_F(DestroyTest, HandlesConvertToBaseAndFindByType) {
    Engine::GameObject &o = Engine::CreateObject("o");
    Derived &d = o.AddComponent<Derived>();
    Engine::Handle<Derived> hd(d);
    // Each conversion must keep tracking the same target, so that destroying the object unsets all
    // three handles at once.
    Engine::Handle<Base> hb = hd;
    Engine::Handle<Engine::Component> hc = hb;
    EXPECT_EQ(hb.get(), &d);
    EXPECT_EQ(hc.get(), &d);
    EXPECT_EQ(o.GetComponent<Base>(), &d);
    Engine::Destroy(o);
    Step();
    EXPECT_FALSE(hd);
    EXPECT_FALSE(hb);
    EXPECT_FALSE(hc);
    Engine::Handle<Engine::GameObject> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
}

TEST_F(DestroyTest, KeptObjectsCanStillBeDestroyed) {
    Engine::GameObject &o = Engine::CreateObject("kept");
    Engine::Handle<Engine::GameObject> h(o);
    // Being kept across scene loads must not shield the object from an explicit Destroy.
    Engine::DontDestroyOnLoad(o);
    Engine::Destroy(o);
    Step();
    EXPECT_FALSE(h);
    EXPECT_EQ(Engine::GameObject::Find("kept"), nullptr);
}

} // namespace
