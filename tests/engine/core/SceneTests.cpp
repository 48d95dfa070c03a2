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
    Handle<GameObject> d(doomed), s(survivor);
    int loaded = 0;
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
            survivedCall = IsAlive();
        }
    };
    GameObject* go = GameObject::Create("loader");
    auto* l = go->AddComponent<Loader>();
    Handle<GameObject> h(go);
    bool survived = false;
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
