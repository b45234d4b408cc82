// Loading scenes by index and by name, keeping objects across loads, bad requests.
#include "common/EngineFixture.h"

#include "engine/log/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

class SceneManagerTest : public MbTest::EngineFixture {
protected:
    // Each builder creates one object with a name of its own, so finding that name tells whether
    // the scene's content is present. Registering does not load anything.
    void SetUp() override {
        EngineFixture::SetUp();
        engine().RegisterScene(80, "Base", [](Scene &s) { s.CreateObject("BaseThing"); });
        engine().RegisterScene(81, "StageA", [](Scene &s) { s.CreateObject("StageThing"); });
        engine().RegisterScene(82, "Other", [](Scene &s) { s.CreateObject("OtherThing"); });
    }
};

TEST_F(SceneManagerTest, LoadByNameAddsOnTopAndByIndexReplacesEverything) {
    SceneManager::LoadScene(80);
    Step();
    // Loading by name adds the scene and loading by index replaces what is there, so the choice of
    // overload decides whether the base scene stays.
    SceneManager::LoadScene("StageA");
    Step();
    EXPECT_TRUE(SceneManager::IsLoaded("Base"));
    EXPECT_TRUE(SceneManager::IsLoaded("StageA"));
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex, 80)
        << "additive loads keep the active scene";
    EXPECT_NE(GameObject::Find("BaseThing"), nullptr);
    EXPECT_NE(GameObject::Find("StageThing"), nullptr);

    SceneManager::LoadScene(82);
    Step();
    // Both scenes must go, the additively loaded one included, and their objects with them.
    EXPECT_FALSE(SceneManager::IsLoaded("Base"));
    EXPECT_FALSE(SceneManager::IsLoaded("StageA"));
    EXPECT_TRUE(SceneManager::IsLoaded(82));
    EXPECT_EQ(GameObject::Find("BaseThing"), nullptr);
    EXPECT_EQ(GameObject::Find("StageThing"), nullptr);
    EXPECT_NE(GameObject::Find("OtherThing"), nullptr);
}

TEST_F(SceneManagerTest, KeptObjectSurvivesLoadsWithItsChildren) {
    SceneManager::LoadScene(80);
    Step();
    GameObject &keeper = CreateObject("Keeper");
    GameObject &child = CreateObject("KeeperChild", &keeper.transform());
    Handle<GameObject> kh(keeper);
    Handle<GameObject> ch(child);
    // Only the parent is marked. The child has to be carried along because it belongs to the
    // parent's tree.
    DontDestroyOnLoad(keeper);
    SceneManager::LoadScene(82);
    Step();
    // The second load shows that the mark holds beyond the first scene change.
    SceneManager::LoadScene(80);
    Step();
    // Assertions, because the handles are dereferenced below and an unset one would give a null
    // pointer.
    ASSERT_TRUE(kh);
    ASSERT_TRUE(ch);
    EXPECT_EQ(GameObject::Find("Keeper"), kh.get());
    // Surviving is not enough: the link between child and parent has to be intact after both
    // loads.
    EXPECT_EQ(ch->transform().parent(), &kh->transform());
}

TEST_F(SceneManagerTest, UnknownScenesAreLoggedAndIgnored) {
    Log::Capture capture;
    SceneManager::LoadScene(80);
    Step();
    SceneManager::LoadScene(999);
    SceneManager::LoadScene("NoSuchStage");
    // Both bad requests are pending in the same frame, so the first one must not keep the second
    // from being reported.
    Step();
    EXPECT_TRUE(capture.Contains("999"));
    EXPECT_TRUE(capture.Contains("NoSuchStage"));
    EXPECT_TRUE(SceneManager::IsLoaded(80));
}

TEST_F(SceneManagerTest, BuilderThatThrowsIsLoggedAndTheSceneStillLoads) {
    // Throws after one object has been made. That object stays, and the scene counts as loaded
    // even though its builder never finished.
    engine().RegisterScene(83, "Broken", [](Scene &s) {
        s.CreateObject("Half");
        throw std::runtime_error("missing stage.json");
    });
    // Has to exist before the Step, since the builder runs and throws there and not in LoadScene.
    Log::Capture capture;
    SceneManager::LoadScene(83);
    Step();
    EXPECT_TRUE(capture.Contains("missing stage.json"));
    EXPECT_TRUE(SceneManager::IsLoaded("Broken"));
    EXPECT_NE(GameObject::Find("Half"), nullptr);
}

TEST_F(SceneManagerTest, UnloadByNameRemovesOnlyThatScene) {
    SceneManager::LoadScene(80);
    Step();
    SceneManager::LoadScene("StageA");
    Step();
    SceneManager::UnloadScene("StageA");
    Step();
    EXPECT_TRUE(SceneManager::IsLoaded("Base"));
    EXPECT_FALSE(SceneManager::IsLoaded("StageA"));
}

TEST_F(SceneManagerTest, FindByTagLooksAcrossScenesAndSkipsInactive) {
    SceneManager::LoadScene(80);
    Step();
    SceneManager::LoadScene("StageA");
    Step();
    // One tagged object per scene, so a count of 2 is possible only if the search covers both
    // loaded scenes.
    GameObject::Find("BaseThing")->tag = "Singer";
    GameObject::Find("StageThing")->tag = "Singer";
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Singer").size(), 2u);
    GameObject::Find("StageThing")->SetActive(false);
    // The inactive object still exists and keeps its tag but is passed over, which leaves one
    // match.
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Singer").size(), 1u);
    EXPECT_EQ(GameObject::FindWithTag("Singer")->name, "BaseThing");
    EXPECT_EQ(GameObject::FindWithTag("Nobody"), nullptr);
}

} // namespace
