// Signal buses: declarations, delivery order and re-entrancy, streams, and the
// lifetime of a scene bus's subscriptions on the project bus.
#include "engine/core/Objects.h"
#include "engine/di/Context.h"
#include "engine/log/LogCapture.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace DiSignalTest {

struct ScoreChanged {
    int value = 0;
};
struct GamePaused {};
struct Undeclared {};

// Declares ScoreChanged for the project container and leaves GamePaused out, so the scene test can
// show that the project bus does not know a signal declared in the scene.
struct ProjectSignals : Installer {
    void InstallBindings() override
    {
        SignalBusInstaller::Install(Container());
        Container().DeclareSignal<ScoreChanged>().OptionalSubscriber();
    }
};

} // namespace DiSignalTest

using namespace DiSignalTest;

namespace {

class DiSignalTest : public BrimTest::EngineTest {
protected:
    // The repository's content has a project context of the game's own; these tests
    // make theirs from code, over an empty content folder.
    void Configure(RuntimeConfig& config) override
    {
        config.contentDir = dataDir_ + "-content";
        std::filesystem::create_directories(config.contentDir);
    }
    void TearDown() override
    {
        // Both hooks are static and would outlive this fixture; clearing them keeps the installers
        // of one test from reaching the next.
        ProjectContext::SetSetup({});
        SceneContext::SetExtraBindings({});
        EngineTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_ + "-content", ignored);
    }
    std::shared_ptr<DiContainer> container = DiContainer::Create();
};

TEST_F(DiSignalTest, FiringWithoutSubscriberFollowsTheDeclaration)
{
    enum class Outcome { Quiet, Warning, Error };
    struct Case {
        const char* name;
        std::function<void(DiContainer&)> declare;
        Outcome outcome;
    };
    const Case cases[] = {
        {"plain declaration", [](DiContainer& c) { c.DeclareSignal<ScoreChanged>(); }, Outcome::Quiet},
        {"optional subscriber", [](DiContainer& c) { c.DeclareSignal<ScoreChanged>().OptionalSubscriber().RunSync(); },
         Outcome::Quiet},
        {"optional with warning", [](DiContainer& c) { c.DeclareSignal<ScoreChanged>().OptionalSubscriberWithWarning(); },
         Outcome::Warning},
        {"required subscriber", [](DiContainer& c) { c.DeclareSignal<ScoreChanged>().RequireSubscriber(); }, Outcome::Error},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A container for each case, because declaring the same signal twice in one container is
        // an error, as the next test shows.
        auto c = DiContainer::Create();
        tc.declare(*c);
        auto bus = c->Resolve<SignalBus>();
        // Started after the bus is resolved, so only what the fire itself logs is counted.
        LogCapture capture;
        if (tc.outcome == Outcome::Error) {
            try {
                bus->Fire(ScoreChanged{1});
                ADD_FAILURE() << "no error";
            } catch (const DiException& e) {
                EXPECT_NE(std::string(e.what()).find("'DiSignalTest.ScoreChanged'"), std::string::npos) << e.what();
            }
        } else {
            // True means the signal is declared, not that somebody received it: nobody subscribes
            // in this test.
            EXPECT_TRUE(bus->TryFire(ScoreChanged{1}));
        }
        // Checked for the error case too: a required subscriber throws and adds no warning.
        EXPECT_EQ(capture.Contains(LogType::Warning, "DiSignalTest.ScoreChanged"), tc.outcome == Outcome::Warning);
    }
}

TEST_F(DiSignalTest, UndeclaredSignalsAreErrorsNamingTheType)
{
    SignalBus& bus = SignalBusInstaller::Install(*container);
    EXPECT_FALSE(bus.TryFire(Undeclared{}));
    // The last entry declares Undeclared successfully and fails on the second declaration. It has
    // to stay last, since the first three uses need the type to be unknown to the container.
    const std::function<void()> uses[] = {
        [&] { bus.Fire<Undeclared>(); },
        [&] { bus.Subscribe<Undeclared>([] {}); },
        [&] { bus.GetStream<Undeclared>(); },
        [&] { container->DeclareSignal<Undeclared>(); container->DeclareSignal<Undeclared>(); },
    };
    for (const auto& use : uses) {
        try {
            use();
            ADD_FAILURE() << "no error";
        } catch (const DiException& e) {
            // The message writes the C++ name with a dot in place of the double colon, in single
            // quotes.
            EXPECT_NE(std::string(e.what()).find("'DiSignalTest.Undeclared'"), std::string::npos) << e.what();
        }
    }
}

TEST_F(DiSignalTest, DeliveryIsInOrderAndSeesChangesMadeDuringIt)
{
    container->DeclareSignal<ScoreChanged>();
    auto bus = container->Resolve<SignalBus>();
    std::vector<std::string> calls;
    // The handlers capture these ids by reference and read them only while a signal is being
    // fired, after the subscriptions below have filled them in.
    SignalSubscriptionId second = 0;
    SignalSubscriptionId third = 0;
    bool changed = false;
    bus->Subscribe<ScoreChanged>([&](const ScoreChanged& s) {
        calls.push_back("1:" + std::to_string(s.value));
        if (!changed) {
            // Removed before its turn, and the newcomer waits for the next fire.
            changed = true;
            bus->Unsubscribe<ScoreChanged>(third);
            bus->Subscribe<ScoreChanged>([&] { calls.push_back("4"); });
        }
    });
    second = bus->Subscribe<ScoreChanged>([&](const ScoreChanged& s) {
        calls.push_back("2:" + std::to_string(s.value));
        if (s.value == 2) {
            EXPECT_TRUE(bus->Unsubscribe(second));
            bus->Fire(ScoreChanged{3}); // nested: runs to the end first
        }
    });
    third = bus->Subscribe<ScoreChanged>([&] { calls.push_back("3"); });

    bus->Fire(ScoreChanged{1});
    // Handler 3 was removed by handler 1 before its turn, and handler 4 was added too late for
    // this fire.
    EXPECT_EQ(calls, (std::vector<std::string>{"1:1", "2:1"}));
    calls.clear();
    bus->Fire(ScoreChanged{2});
    // Firing 2 runs handler 1 and then handler 2, which unsubscribes itself and fires 3. That
    // inner fire reaches handlers 1 and 4, giving 1:3 and the first 4; the outer fire then goes on
    // to handler 4 and gives the second.
    EXPECT_EQ(calls, (std::vector<std::string>{"1:2", "2:2", "1:3", "4", "4"}));
    EXPECT_FALSE(bus->Unsubscribe<ScoreChanged>(third));
    EXPECT_EQ(bus->SubscriberCount<ScoreChanged>(), 2u);
}

TEST_F(DiSignalTest, SceneSubscriptionsOnProjectSignalsEndWithTheScene)
{
    ProjectContext::SetSetup([](ProjectContext& project) {
        project.AddInstaller(std::make_shared<ProjectSignals>());
    });

    std::vector<std::string> calls;
    auto& project = ProjectContext::Instance();
    auto projectBus = project.Container().Resolve<SignalBus>();
    projectBus->Subscribe<ScoreChanged>([&](const ScoreChanged& s) { calls.push_back("project " + std::to_string(s.value)); });

    SceneContext* scene = SceneContext::Create([](SceneContext&) {});
    scene->Container().DeclareSignal<GamePaused>();
    auto sceneBus = scene->Container().Resolve<SignalBus>();
    ASSERT_NE(sceneBus, projectBus);
    EXPECT_EQ(sceneBus->ParentBus(), projectBus);
    sceneBus->Subscribe<ScoreChanged>([&](const ScoreChanged& s) { calls.push_back("scene " + std::to_string(s.value)); });
    auto subscription = sceneBus->GetStream<ScoreChanged>()->Subscribe(
        [&](const ScoreChanged& s) { calls.push_back("stream " + std::to_string(s.value)); });
    sceneBus->Subscribe<GamePaused>([&] { calls.push_back("paused"); });

    // Either bus fires the project's signal on the project bus.
    sceneBus->Fire(ScoreChanged{1});
    projectBus->Fire(ScoreChanged{2});
    sceneBus->Fire<GamePaused>();
    // A scene bus passes on what its parent declares, but the parent does not look down into the
    // scene.
    EXPECT_FALSE(projectBus->TryFire(GamePaused{}));
    // Within one fire the order is that of subscription, across both buses and the stream.
    EXPECT_EQ(calls, (std::vector<std::string>{"project 1", "scene 1", "stream 1", "project 2", "scene 2", "stream 2", "paused"}));

    calls.clear();
    Destroy(scene->GetGameObject());
    // No frame runs between the destroy and this fire, so the scene's subscriptions must already
    // be gone.
    projectBus->Fire(ScoreChanged{3});
    EXPECT_EQ(calls, (std::vector<std::string>{"project 3"}));
    // Disposing after the scene bus has dropped the subscription must not throw.
    subscription->Dispose();
}

} // namespace
