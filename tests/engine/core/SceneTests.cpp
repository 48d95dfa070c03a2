/*
 * Tests how scenes are loaded and how they keep their root objects. The fixture installs a loader
 * that knows one scene, "Arena", and the tests load through SceneManager and watch which objects
 * live on. A load asked for between frames acts at once, while one asked for during a frame waits
 * for its end. The last test drives a scene's root list through many kinds of removal and checks
 * order, count and sibling indices.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "tests/support/EngineFixture.h"

using namespace Engine;

namespace {

class Scenes : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SceneManager::SetLoader([](Scene&, std::string_view name) {
            // Returning false is how the loader reports an unknown name, which ends in the logged
            // error tested below.
            if (name != "Arena") return false;
            GameObject::Create("arena-floor");
            return true;
        });
    }
};

} // namespace

TEST_F(Scenes, LoadingAloneReplacesTheOtherScenesButKeepsTheSurvivors)
{
    GameObject* doomed = GameObject::Create("doomed");
    GameObject* survivor = GameObject::Create("survivor");
    DontDestroyOnLoad(survivor);
    // The load destroys one of these objects, and a handle can still be asked about it where the
    // raw pointer would dangle.
    Handle<GameObject> d(doomed), s(survivor);
    int loaded = 0;
    // The callback adds 1 for Arena and 0 for other scenes, and holds the local counter by
    // reference.
    SignalToken token =
        SceneManager::SceneLoaded().Connect([&](Scene* scene, LoadSceneMode) { loaded += scene->Name() == "Arena"; });

    Scene* arena = SceneManager::LoadScene("Arena");
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(d.IsAlive());
    EXPECT_TRUE(s.IsAlive());
    EXPECT_EQ(SceneManager::GetActiveScene(), arena);
    EXPECT_NE(GameObject::Find("arena-floor"), nullptr);
    EXPECT_EQ(GameObject::Find("survivor"), survivor);
    SceneManager::SceneLoaded().Disconnect(token); // the signal outlives this test
}

TEST_F(Scenes, ALoadAskedDuringAFrameWaitsForItsEnd)
{
    struct Loader : MonoBehaviour {
        bool survivedCall = false;
        void Update() override
        {
            SceneManager::LoadScene("Arena");
            // An immediate load would have destroyed this component in the middle of its own
            // Update.
            survivedCall = IsAlive();
        }
    };
    GameObject* go = GameObject::Create("loader");
    auto* l = go->AddComponent<Loader>();
    Handle<GameObject> h(go);
    bool survived = false;
    // The loader is gone once Step returns, so the probe copies its flag into a local of the test
    // in LateUpdate, after the load was asked for and before it is carried out.
    struct Probe : MonoBehaviour {
        Loader* watched = nullptr;
        bool* out = nullptr;
        void LateUpdate() override { *out = watched->survivedCall; }
    };
    auto* probe = go->AddComponent<Probe>();
    probe->watched = l;
    probe->out = &survived;
    Runtime::Step(0.0);
    EXPECT_TRUE(survived);
    EXPECT_FALSE(h.IsAlive());
}

TEST_F(Scenes, AnUnknownSceneIsAnError)
{
    LogCapture capture;
    SceneManager::LoadScene("Nowhere");
    EXPECT_TRUE(capture.Contains(LogType::Error, "Nowhere"));
}

// The root list keeps its order and count however roots leave it: destroyed one by one
// from either end or the middle, reparented, moved to another scene, reordered between
// removals, or swept away with a whole scene.
TEST_F(Scenes, RootsKeepTheirOrderWhateverLeavesTheList)
{
    Scene* scene = SceneManager::GetActiveScene();
    std::vector<GameObject*> made;
    for (int i = 0; i < 12; ++i) made.push_back(GameObject::Create("r" + std::to_string(i)));
    auto names = [scene] {
        std::string out;
        for (Transform* root : scene->Roots()) out += root->GetGameObject()->Name() + " ";
        return out;
    };
    DestroyImmediate(made[0]);
    DestroyImmediate(made[11]);
    DestroyImmediate(made[5]);
    EXPECT_EQ(scene->RootCount(), 9);
    made[3]->GetTransform()->SetParent(made[2]->GetTransform(), false);
    DestroyImmediate(made[1]);
    // At this point the roots are r2, r4, r6, r7, r8, r9, r10, because r3 sits under r2.
    EXPECT_EQ(made[4]->GetTransform()->GetSiblingIndex(), 1);
    made[10]->GetTransform()->SetSiblingIndex(0);
    DestroyImmediate(made[6]);
    made[3]->GetTransform()->SetParent(nullptr, false);
    Scene* other = SceneManager::CreateScene("Other");
    SceneManager::MoveGameObjectToScene(made[8], other);
    // r10 was moved to the front, r6 destroyed and r8 moved away; r3 went to the end when it
    // became a root again.
    EXPECT_EQ(names(), "r10 r2 r4 r7 r9 r3 ");
    EXPECT_EQ(scene->RootCount(), 6);
    EXPECT_EQ(made[3]->GetTransform()->GetSiblingIndex(), 5);
    EXPECT_EQ(other->RootCount(), 1);

    // A whole scene's worth, destroyed in the order it was made (the unload order).
    std::vector<Handle<GameObject>> crowd;
    for (int i = 0; i < 1000; ++i) crowd.emplace_back(GameObject::Create("c", other));
    // Each removal takes the earliest of the crowd still in the list, just behind r8, which must
    // stay first and be the one left.
    for (auto& h : crowd) DestroyImmediate(h.Get());
    EXPECT_EQ(other->RootCount(), 1);
    EXPECT_EQ(other->Roots().front()->GetGameObject(), made[8]);
}
