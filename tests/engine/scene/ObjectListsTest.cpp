// The scene's object list and the renderer list stay right as many objects come and go.
#include "common/EngineFixture.h"

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Engine;

namespace {

// Counts across all objects, since the components that raise it no longer exist when it is read.
// SetUp resets it for each test.
int g_destroyed = 0;

class CountsDestroy final : public Component {
public:
    void OnDestroy() override { ++g_destroyed; }
};

// On destruction, leaves one more object behind in the scene being unloaded.
class LeavesOneBehind final : public Component {
public:
    void OnDestroy() override {
        // A loaded scene means an ordinary Destroy, where nothing is left behind. The flag limits
        // it to one extra object, and that object's CountsDestroy shows whether the unload also
        // reached an object created midway.
        if (!gameObject().scene().isLoaded() && !left_) {
            left_ = true;
            gameObject().scene().CreateObject("Leftover").AddComponent<CountsDestroy>();
        }
    }

private:
    bool left_ = false;
};

int g_updates = 0;
int g_lateUpdates = 0;

class UpdatesOnly : public Component {
public:
    void Update() override { ++g_updates; }
};
// Inherits its Update from a base class.
class InheritsUpdate final : public UpdatesOnly {};
class LateOnly final : public Component {
public:
    void LateUpdate() override { ++g_lateUpdates; }
};
// The override is private: still called.
class PrivateUpdate final : public Component {
private:
    void Update() override { ++g_updates; }
};

class ObjectListsTest : public MbTest::EngineFixture {
protected:
    // Every test starts with the scene at index 90 active. Its builder creates nothing, so object
    // counts and name lists begin from empty. The Step is needed because the load is applied only
    // at the end of a frame.
    void SetUp() override {
        EngineFixture::SetUp();
        g_destroyed = 0;
        engine().RegisterScene(90, "Many", [](Scene &) {});
        engine().RegisterScene(91, "Empty", [](Scene &) {});
        SceneManager::LoadScene(90);
        Step();
    }

    // Lists names in the order of the scene's own object list, so a test can compare membership
    // and order in one go.
    static std::vector<std::string> Names(const Scene &scene) {
        std::vector<std::string> names;
        for (const auto &o : scene.objects()) {
            names.push_back(o->name);
        }
        return names;
    }
};

TEST_F(ObjectListsTest, DestroyedObjectsLeaveTheOthersInCreationOrder) {
    Scene &scene = SceneManager::GetActiveScene();
    GameObject &first = scene.CreateObject("Twin");
    GameObject &middle = scene.CreateObject("Middle");
    GameObject &second = scene.CreateObject("Twin");
    scene.CreateObject("Last");
    // Taken now because the later lookup must return this very object, which the shared name alone
    // could not prove.
    Handle<GameObject> secondHandle(second);

    Destroy(middle);
    Step();
    // Four objects were created and one destroyed, which leaves 3, with the gap closed and the
    // order unchanged.
    EXPECT_EQ(scene.objectCount(), 3);
    EXPECT_EQ(Names(scene), (std::vector<std::string>{"Twin", "Twin", "Last"}));
    EXPECT_EQ(GameObject::Find("Twin"), &first) << "the oldest of two namesakes is found";

    Destroy(first);
    Step();
    scene.CreateObject("Newest");
    EXPECT_EQ(Names(scene), (std::vector<std::string>{"Twin", "Last", "Newest"}));
    // With the older namesake gone, the lookup has to move on to the next one in creation order.
    EXPECT_EQ(GameObject::Find("Twin"), secondHandle.get());
    EXPECT_EQ(scene.GetRootGameObjects().size(), 3u);
}

TEST_F(ObjectListsTest, RootsRightAfterADestroySkipTheGap) {
    Scene &scene = SceneManager::GetActiveScene();
    scene.CreateObject("Front");
    GameObject &gone = scene.CreateObject("Gone");
    GameObject &back = scene.CreateObject("Back");
    // A non-root object, so the result also shows that children are left out of the roots.
    scene.CreateObject("Child", &back.transform());
    Destroy(gone);
    Step();
    // No other read of the list comes first: the roots must still skip the released slot.
    std::vector<std::string> roots;
    for (GameObject *o : scene.GetRootGameObjects()) {
        roots.push_back(o->name);
    }
    EXPECT_EQ(roots, (std::vector<std::string>{"Front", "Back"}));
}

TEST_F(ObjectListsTest, UnloadDestroysEveryObjectOnceWhateverTheParentOrder) {
    Scene &scene = SceneManager::GetActiveScene();
    constexpr int kCount = 3000;
    std::vector<GameObject *> made;
    std::vector<Handle<GameObject>> handles;
    for (int i = 0; i < kCount; ++i) {
        GameObject &o = scene.CreateObject("Obj" + std::to_string(i));
        o.AddComponent<CountsDestroy>();
        made.push_back(&o);
        handles.emplace_back(o);
    }
    // Early objects become children of later ones, and every third object leaves, so the
    // list has gaps and trees spread over it.
    for (int i = 0; i + 1 < kCount; i += 2) {
        made[static_cast<size_t>(i)]->transform().SetParent(
            &made[static_cast<size_t>(kCount - 1 - i / 2)]->transform(), false);
    }
    // Requests a thousand objects directly, and their descendants go with them. All requests are
    // made before the Step, while each pointer in made is still valid.
    for (int i = 0; i < kCount; i += 3) {
        Destroy(*made[static_cast<size_t>(i)]);
    }
    Step();
    // The number of survivors depends on how the trees fell, so it is counted through the handles
    // instead of being worked out.
    const int alive = static_cast<int>(
        std::count_if(handles.begin(), handles.end(), [](auto &h) { return bool(h); }));
    const int destroyedBefore = g_destroyed;
    // Each object is either alive or was counted once. A double OnDestroy would push the sum above
    // 3000, and a skipped one would leave it below.
    EXPECT_EQ(alive + destroyedBefore, kCount);
    EXPECT_EQ(scene.objectCount(), alive);
    // The last object, 2999, is still alive: its index is odd, so it has no parent that could take
    // it along, and 2999 % 3 is 2, so it was not destroyed directly.
    made.back()->AddComponent<LeavesOneBehind>();

    SceneManager::LoadScene(91);
    Step();
    EXPECT_EQ(g_destroyed, kCount + 1) << "every object, and the one left during the unload";
    for (const auto &h : handles) {
        EXPECT_FALSE(h);
    }
    EXPECT_EQ(GameObject::Find("Leftover"), nullptr);
}

TEST_F(ObjectListsTest, EveryKindOfUpdateOverrideRunsEachFrame) {
    GameObject &o = CreateObject("Updater");
    o.AddComponent<UpdatesOnly>();
    o.AddComponent<InheritsUpdate>();
    o.AddComponent<LateOnly>();
    o.AddComponent<PrivateUpdate>();
    o.AddComponent<CountsDestroy>();
    // SetUp does not reset these two counters, so the test does it before the first frame.
    g_updates = 0;
    g_lateUpdates = 0;
    Step(); // Start
    Step();
    Step();
    // UpdatesOnly, InheritsUpdate and PrivateUpdate share one counter. The first Step counts as
    // well, since Start and Update run in the same frame.
    EXPECT_EQ(g_updates, 3 * 3) << "three updating components over three frames";
    EXPECT_EQ(g_lateUpdates, 3);
    o.SetActive(false);
    Step();
    EXPECT_EQ(g_updates, 9);
    EXPECT_EQ(g_lateUpdates, 3);
}

TEST_F(ObjectListsTest, RendererListHoldsExactlyTheLiveRenderers) {
    // The list is global, so the checks compare against its size at this point and do not assume
    // that it began empty.
    const size_t before = SpriteRenderer::all().size();
    std::vector<GameObject *> objects;
    std::vector<SpriteRenderer *> renderers;
    for (int i = 0; i < 5; ++i) {
        GameObject &o = CreateObject("Sprite" + std::to_string(i));
        objects.push_back(&o);
        renderers.push_back(&o.AddComponent<SpriteRenderer>());
    }
    // Removed in an order that moves entries around: middle, first, last.
    for (size_t gone : {2u, 0u, 4u}) {
        Destroy(*objects[gone]);
        Step();
        // The pointer dangles after the Step. Clearing it keeps it out of the live list built
        // below.
        renderers[gone] = nullptr;
        std::vector<SpriteRenderer *> live;
        for (SpriteRenderer *r : renderers) {
            if (r != nullptr) {
                live.push_back(r);
            }
        }
        const auto &all = SpriteRenderer::all();
        EXPECT_EQ(all.size(), before + live.size());
        for (SpriteRenderer *r : live) {
            // Exactly one entry each: 0 would mean a live renderer was lost when entries moved,
            // and 2 that one was duplicated.
            EXPECT_EQ(std::count(all.begin(), all.end(), r), 1);
        }
    }
}

} // namespace
