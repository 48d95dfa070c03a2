#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/TestRecords.h"

using namespace Engine;
using namespace ContentTest;

namespace {
class Prefabs : public FixtureContent {};
} // namespace

TEST_F(Prefabs, ATemplateIsBuiltAsleepWithItsReferencesResolved)
{
    GameObject* prefab = Resources::Load<GameObject>("Fixtures/Turret");
    ASSERT_NE(prefab, nullptr);
    EXPECT_EQ(prefab->Name(), "Turret");
    EXPECT_EQ(prefab->Layer(), 8);
    EXPECT_EQ(prefab->GetScene(), SceneManager::AssetScene());
    auto* aim = prefab->GetComponent<TestAim>();
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->awakes, 0) << "templates never wake";
    EXPECT_FLOAT_EQ(aim->speed, 90);
    Transform* barrel = prefab->GetTransform()->Find("Base/Barrel");
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(aim->barrel.Get(), barrel);
    EXPECT_EQ(aim->self.Get(), aim);
    EXPECT_FALSE(barrel->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(aim->ammo.IsAlive());
    EXPECT_EQ(aim->ammo->Name(), "Shell");
    EXPECT_EQ(Resources::Load<TestAim>("Fixtures/Turret"), aim);
}

TEST_F(Prefabs, InstantiatingATemplateWakesTheCopyAndRepointsItsReferences)
{
    GameObject* prefab = Resources::Load<GameObject>("Fixtures/Turret");
    ASSERT_NE(prefab, nullptr);
    GameObject* copy = Instantiate(prefab);
    auto* aim = copy->GetComponent<TestAim>();
    EXPECT_EQ(aim->awakes, 1);
    EXPECT_EQ(aim->barrel.Get(), copy->GetTransform()->Find("Base/Barrel"));
    EXPECT_EQ(aim->self.Get(), aim);
    EXPECT_EQ(aim->ammo.Get(), Resources::Load<GameObject>("Fixtures/Shell")) << "a template reference stays";
    Vector3 barrelPos = copy->GetTransform()->Find("Base/Barrel")->Position();
    EXPECT_NEAR(barrelPos.y, 1.0f, 1e-5f);
    EXPECT_NEAR(barrelPos.z, 1.5f, 1e-5f);
}

TEST_F(Prefabs, ABrokenReferenceFailsTheLoad)
{
    LogCapture capture;
    EXPECT_EQ(Resources::Load<GameObject>("Fixtures/BadPath"), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Error, "Nowhere"));
    EXPECT_EQ(SceneManager::AssetScene()->RootCount(), 0) << "the half-built template is gone";
}

TEST_F(Prefabs, ScenesLoadFromContent)
{
    Scene* yard = SceneManager::LoadScene("Yard");
    ASSERT_NE(yard, nullptr);
    EXPECT_EQ(yard->RootCount(), 2);
    GameObject* tower = GameObject::Find("Tower");
    ASSERT_NE(tower, nullptr);
    auto* aim = tower->GetComponent<TestAim>();
    EXPECT_EQ(aim->awakes, 1);
    EXPECT_EQ(aim->self.Get(), aim);
    EXPECT_EQ(tower->GetScene(), yard);
}
