/*
 * Checks DataStateService, which keeps values in a tree under dotted paths and can also write them
 * to PlayerPrefs. The last argument of Set decides whether the preferences are written. Get looks
 * in the tree, then in the preferences, then takes the default, while TryGet answers from the tree
 * alone. The service is one shared instance that registers itself in Services, so the tests reset
 * both before they ask for it.
 */
#include "engine/prefs/PlayerPrefs.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "tests/support/EngineFixture.h"

using namespace Corvel;

namespace {

class DataStateTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The registry is reset before Instance is called: the other way round would wipe out the
        // registration that the new service makes for itself.
        Modules::General::Services::ResetForTests();
        DataStateService::ResetForTests();
        service = DataStateService::Instance();
    }
    std::shared_ptr<IDataStateService> service;
};

} // namespace

TEST_F(DataStateTest, AMissingValueTakesTheDefaultIntoTheTreeOnly)
{
    std::vector<std::pair<int, int>> heard;
    // Listeners get the old and the new value as std::any, and the cast throws unless the stored
    // type is exactly int.
    service->AddListener("a.b", [&](const std::any& o, const std::any& n) { heard.emplace_back(std::any_cast<int>(o), std::any_cast<int>(n)); });
    // Reading a missing value stores the default and counts as a set: the listener hears 0, the
    // empty value of the type, change to 5. The preferences stay untouched.
    EXPECT_EQ(service->Get<int>("a.b", 5), 5);
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{0, 5}}));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("a.b"));
    service->Set<int>("a.b", 5, false);
    EXPECT_EQ(heard.size(), 2u) << "listeners hear every set, also an unchanged value";
}

TEST_F(DataStateTest, TheTreeWinsOverThePreferences)
{
    Engine::PlayerPrefs::SetInt("coins", 100);
    // With false only the tree changes, so the two stores now disagree, 7 against 100.
    service->Set<int>("coins", 7, false);
    EXPECT_EQ(service->Get<int>("coins", 0), 7);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("coins"), 100);
    service->Set<bool>("flag", true, true);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("flag"), 1) << "a bool writes as 1/0";
}

TEST_F(DataStateTest, RemoveTakesTheSubtreeButOnlyTheOwnPreference)
{
    // Both values go to the tree and to the preferences. Removing "a" drops both from the tree but
    // only the key "a" from the preferences, so TryGet misses "a.b" while its stored 2 is still
    // there.
    service->Set<int>("a", 1, true);
    service->Set<int>("a.b", 2, true);
    service->Remove("a");
    int v = -1;
    EXPECT_FALSE(service->TryGet<int>("a", v));
    EXPECT_FALSE(service->TryGet<int>("a.b", v));
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("a"));
    // The default is 0, so the 2 can only come from the preferences.
    EXPECT_EQ(service->Get<int>("a.b", 0), 2) << "read back from the preferences";

    // Here "x" is merely a step on the path to "x.y" and has no value of its own, so removing it
    // leaves its child in place.
    service->Set<int>("x.y", 3, false);
    service->Remove("x");
    EXPECT_TRUE(service->TryGet<int>("x.y", v)) << "no value 'x': nothing removed";
}

TEST_F(DataStateTest, ListenerRemovalAndTypeMismatch)
{
    int first = 0, second = 0;
    service->AddListener("k", [&](const std::any&, const std::any&) { ++first; });
    service->AddListener("k", [&](const std::any&, const std::any&) { ++second; });
    // Only the path is given, and of the two listeners it is the one added first that goes.
    service->RemoveListener("k");
    service->Set<int>("k", 1, false);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    float f;
    // A value of another type is an error, neither converted nor treated as missing.
    EXPECT_THROW(service->TryGet<float>("k", f), InvalidCastException);
}

TEST_F(DataStateTest, TheServiceRegistersItselfOnce)
{
    EXPECT_EQ(Modules::General::Services::GetService<IDataStateService>(), service);
    EXPECT_EQ(DataStateService::Instance(), service);
}

// Instance() and the queue's service are one service over one tree, whichever comes first.
TEST_F(DataStateTest, TheQueuesServiceAndInstanceShareOneTree)
{
    using Modules::General::InitializationQueue;
    using Modules::General::Services;
    for (const bool instanceFirst : {true, false}) {
        SCOPED_TRACE(instanceFirst ? "Instance() first" : "the queue first");
        Services::ResetForTests();
        DataStateService::ResetForTests();
        InitializationQueue::ResetForTests();
        // Null in the second round, where the queue is the first to create the service and
        // Instance is called only afterwards.
        std::shared_ptr<IDataStateService> early = instanceFirst ? DataStateService::Instance() : nullptr;
        std::vector<int> heard;
        if (early) {
            early->Set<int>("app.currency.gold", 5, false);
            early->AddListener("app.currency.gems", [&](const std::any&, const std::any& n) { heard.push_back(std::any_cast<int>(n)); });
        }
        bool complete = false;
        InitializationQueue::Instance().SetOnComplete([&] { complete = true; }).AddService<DataStateService>().Apply();
        // Checked straight after Apply, with no frame stepped: the queue has to finish inside the
        // call.
        ASSERT_TRUE(complete);
        auto registered = Services::GetService<IDataStateService>();
        auto instance = DataStateService::Instance();
        ASSERT_TRUE(registered);
        if (early) {
            EXPECT_EQ(instance, early);
            EXPECT_EQ(registered->Get<int>("app.currency.gold", 0), 5) << "set before the queue ran";
        }
        // Set through one pointer, read and removed through the other. A tree merely copied at
        // registration would still pass the check for 5 above, but not these.
        registered->Set<int>("app.currency.gems", 7, false);
        int gems = 0;
        EXPECT_TRUE(instance->TryGet<int>("app.currency.gems", gems));
        EXPECT_EQ(gems, 7);
        if (early) {
            EXPECT_EQ(heard, (std::vector<int>{7})) << "a listener added through Instance() hears a set through the registry";
        }
        instance->Remove("app.currency.gems");
        EXPECT_FALSE(registered->TryGet<int>("app.currency.gems", gems));
    }
    // The fixture doesn't reset the queue, so the test does it for those that follow.
    InitializationQueue::ResetForTests();
}
