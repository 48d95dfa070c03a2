/*
 * Loads templates and scenes from the fixture content and checks the objects they leave. A
 * template is a complete object that sits in the asset scene without being woken, while
 * Instantiate and LoadScene give live objects whose Awake has run. The handles in TestAim show
 * what becomes of references: they are resolved when the template loads, and a copy's handles
 * point into the copy where the target was part of the copied tree.
 */
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/io/File.h"
#include "tests/engine/content/ContentFixture.h"
#include "tests/engine/content/TestRecords.h"

#include <filesystem>
#include <stdlib.h>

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
    // The barrel is switched off in the template, and Find reached it all the same.
    EXPECT_FALSE(barrel->GetGameObject()->ActiveSelf());
    ASSERT_TRUE(aim->ammo.IsAlive());
    EXPECT_EQ(aim->ammo->Name(), "Shell");
    // Asking for a component type gives the component on the template; the equal pointer shows
    // that the second load built no second template.
    EXPECT_EQ(Resources::Load<TestAim>("Fixtures/Turret"), aim);
}

TEST_F(Prefabs, InstantiatingATemplateWakesTheCopyAndRepointsItsReferences)
{
    GameObject* prefab = Resources::Load<GameObject>("Fixtures/Turret");
    ASSERT_NE(prefab, nullptr);
    GameObject* copy = Instantiate(prefab);
    auto* aim = copy->GetComponent<TestAim>();
    EXPECT_EQ(aim->awakes, 1);
    // Compared with the copy's own barrel, since a handle still pointing into the template would
    // be alive too.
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
    // Counts the whole asset scene, so a good template loaded earlier in this test would break the
    // check.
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
    // No frame has been stepped: the objects of a scene are woken before LoadScene returns.
    EXPECT_EQ(aim->awakes, 1);
    EXPECT_EQ(aim->self.Get(), aim);
    EXPECT_EQ(tower->GetScene(), yard);
}

TEST_F(Prefabs, ObjectsOfASceneFindEachOtherWhileTheyWake)
{
    Scene* watch = SceneManager::LoadScene("Watch");
    ASSERT_NE(watch, nullptr);
    auto* lookup = GameObject::Find("Lookout")->GetComponent<TestLookup>();
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(lookup->found.IsAlive()) << "the tower was woken before, in the scene still being loaded";
    EXPECT_EQ(lookup->found->Name(), "Tower");
    EXPECT_EQ(lookup->found->GetScene(), watch);
}

// A scene name cannot reach a file outside the content's Scenes folder, however it climbs.
TEST_F(Prefabs, SceneNamesStayInsideTheContentFolder)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "brim-scene-XXXXXX").string();
    // mkdtemp writes the final name over the X letters, so the pattern must be a writable buffer
    // and holds the real folder path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string outside = pattern + "/Outside.json";
    File::WriteAllText(outside, R"({"$type": "Scene", "objects": [{"name": "Intruder"}]})");
    // Going up from the root stays at the root, so 40 steps are enough for content at any ordinary
    // depth, and the path of the outside folder can follow without its leading slash.
    std::string climb;
    for (int i = 0; i < 40; ++i) climb += "../";
    // The last name would end at a scene that may be loaded, yet it is refused as well: the name's
    // form decides, not the place it leads to.
    const std::string names[] = {climb + pattern.substr(1) + "/Outside", "Sub/" + climb + pattern.substr(1) + "/Outside",
                                 pattern + "/Outside", "../Scenes/Yard"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        LogCapture capture;
        SceneManager::LoadScene(name);
        EXPECT_EQ(GameObject::Find("Intruder"), nullptr);
        EXPECT_TRUE(capture.Contains(LogType::Error, "the scene name '" + name + "' is refused"));
    }
    std::filesystem::remove_all(pattern);
    EXPECT_NE(SceneManager::LoadScene("Yard"), nullptr);
    EXPECT_NE(GameObject::Find("Tower"), nullptr);
}
