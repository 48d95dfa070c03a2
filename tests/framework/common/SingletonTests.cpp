/*
 * Checks the two singleton kinds: settings objects that fall back to default values when no asset
 * exists, and components that are found or made on demand. The component tests go through static
 * calls such as Instance, so the outcome depends on what has been made or destroyed earlier in the
 * same process. The fixture therefore resets each type before a test. Captured log lines serve as
 * evidence of when something was made or refused.
 */
#include "engine/core/Objects.h"
#include "framework/common/ScriptableSingleton.h"
#include "framework/common/SingletonComponent.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;
using namespace Engine;

namespace SingletonTest {

struct NoAssetSettings : ScriptableSingleton<NoAssetSettings> {
    int volume = 7;
};

struct Counter : SingletonComponent<Counter> {};
struct Other : SingletonComponent<Other> {};
// Opts out through the override; the last test shows that neither its creation nor its destruction
// is recorded.
struct NotSingle : SingletonComponent<NotSingle> {
    bool IsSingletonObject() const override { return false; }
};

} // namespace SingletonTest

using namespace SingletonTest;

BRIM_TYPE(NoAssetSettings, "SingletonTest")
BRIM_TYPE(Counter, "SingletonTest")
BRIM_TYPE(Other, "SingletonTest")
BRIM_TYPE(NotSingle, "SingletonTest")

namespace {

class Singletons : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then each singleton type is reset. Without the resets
        // one test would leak into the next: the test that destroys both Counters leaves the type
        // refusing to make another.
        EngineTest::SetUp();
        AutoSingleton<Counter>::ResetForTests();
        AutoSingleton<Other>::ResetForTests();
        AutoSingleton<NotSingle>::ResetForTests();
        NoAssetSettings::ResetInstanceForTests();
    }
};

} // namespace

TEST_F(Singletons, ASettingsClassWithoutAnAssetWarnsOnceAndKeepsItsDefault)
{
    LogCapture capture;
    // This must come before the first Instance call, which creates the default object and turns
    // the answer to true.
    EXPECT_FALSE(NoAssetSettings::DoesInstanceExist());
    auto first = NoAssetSettings::Instance();
    EXPECT_EQ(first->volume, 7);
    // The second call returns the same object, and the warning count of 1 below covers both calls.
    EXPECT_EQ(NoAssetSettings::Instance(), first);
    EXPECT_EQ(capture.Count(LogType::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No instance of NoAssetSettings found, using default values"));
    EXPECT_TRUE(NoAssetSettings::DoesInstanceExist());
}

TEST_F(Singletons, MadeOnDemandUnderOneSharedRoot)
{
    LogCapture capture;
    // InstanceIfExist and HasFoundInstance are asked before Instance, because Instance would make
    // the object they are meant to find absent.
    EXPECT_EQ(Counter::InstanceIfExist(), nullptr);
    EXPECT_FALSE(Counter::HasFoundInstance());
    EXPECT_EQ(capture.Size(), 0u) << "asking without making logs nothing";
    Counter* c = Counter::Instance();
    Other* o = Other::Instance();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(c->GetTransform()->Parent(), o->GetTransform()->Parent());
    EXPECT_EQ(c->GetTransform()->Parent()->GetGameObject()->Name(), "AutoSingletons");
    EXPECT_EQ(c->GetGameObject()->Name(), "Counter");
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Create singleton : Counter"));
    EXPECT_EQ(Counter::Instance(), c);
}

TEST_F(Singletons, ASecondComponentKeepsTheFirstAndDestroyingBothEndsMaking)
{
    LogCapture capture;
    auto* first = GameObject::Create("a")->AddComponent<Counter>();
    // The second awake logs a warning but does not replace the first, so Instance still returns
    // the component on "a".
    auto* second = GameObject::Create("b")->AddComponent<Counter>();
    EXPECT_TRUE(capture.Contains(LogType::Warning, "More than one awake of SingletonComponent Counter"));
    EXPECT_EQ(Counter::Instance(), first);
    Destroy(first->GetGameObject());
    Destroy(second->GetGameObject());
    EXPECT_EQ(Counter::Instance(), nullptr) << "no making on demand once destroyed";
    // An instance made on demand would sit on an object named "Counter"; the two made here are on
    // "a" and "b", so finding none confirms that nothing was made.
    EXPECT_EQ(GameObject::Find("Counter"), nullptr);
}

TEST_F(Singletons, AClassThatIsNotASingletonObjectStaysOutOfTheRegistry)
{
    LogCapture capture;
    auto* n = GameObject::Create("n")->AddComponent<NotSingle>();
    Destroy(n->GetGameObject());
    EXPECT_EQ(capture.Size(), 0u);
    EXPECT_FALSE(NotSingle::HasFoundInstance());
}
