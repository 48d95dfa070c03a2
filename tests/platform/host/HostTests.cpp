// The application host: its start through the builder, the plugins by layer, launch,
// resume, pause and quit processing, the one current host, and the plugin hub.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Application.h"
#include "engine/core/Scene.h"
#include "engine/log/LogCapture.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/types/Exceptions.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"
#include "platform/host/AggregateException.h"
#include "platform/host/CommonAppHost.h"
#include "platform/host/CommonAppHostBuilder.h"
#include "tests/platform/host/ErrorText.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvel;
using Engine::Task;
using Engine::TaskCompletionSource;
using BrimTest::ErrorOf;
using BrimTest::MessageOf;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

using Journal = std::vector<std::string>;

// Writes its name and the callback's name, such as "H.launch", so one journal shows the order of
// handlers and host events together.
class Handler final : public IAppLifecycleHandler {
public:
    Handler(Journal& journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void OnAppLaunch() override { journal_.push_back(name_ + ".launch"); }
    void OnAppResume() override { journal_.push_back(name_ + ".resume"); }
    void OnAppPause() override { journal_.push_back(name_ + ".pause"); }
    void OnAppQuit() override
    {
        // Written before the throw, so the journal proves that a failing handler was called.
        journal_.push_back(name_ + ".quit");
        if (failQuit) throw std::runtime_error(name_ + " quit failed");
    }
    bool failQuit = false;

private:
    Journal& journal_;
    std::string name_;
};

// One class per letter: the hub keys plugins by their exact type.
template <char Name>
class Plugin final : public IAppHostPlugin {
public:
    // The layer is fixed at construction and decides which chunk of the hub the plugin goes to.
    Plugin(Journal& journal, AppHostLayer layer) : journal_(journal), layer_(layer) {}

    AppHostLayer Layer() const override { return layer_; }
    void Setup(IAppHostBuilder& builder) override
    {
        // The builder is handed to the test's hook, if one is set, so a test can register services
        // while the plugin is being added.
        if (onSetup) onSetup(builder);
    }
    // Only configure can be held back by the gate; run passes null and does not wait.
    Task<void> ConfigureAsync(AppHostPtr host) override { return Step("configure", host, configureGate); }
    Task<void> RunAsync(AppHostPtr host) override { return Step("run", host, nullptr); }

    std::function<void(IAppHostBuilder&)> onSetup;
    // While set, configure waits for it.
    std::shared_ptr<TaskCompletionSource<void>> configureGate;
    // Names the step that throws: "configure" or "run", the strings passed to Step.
    std::string failIn;

private:
    // The parameters are taken by value because the coroutine may suspend: copies live in its
    // frame, whereas references to the caller's temporaries would dangle after the wait. The
    // copied pointer also keeps the gate alive.
    Task<void> Step(std::string step, AppHostPtr host, std::shared_ptr<TaskCompletionSource<void>> gate)
    {
        // The wait comes before the journal entry, so a step that is held back leaves no trace
        // until its gate opens.
        if (gate) co_await gate->Task();
        journal_.push_back(std::string(1, Name) + "." + step);
        // An extra entry breaks the exact journal comparisons, so the tests that use them also
        // check that the host is attached before any plugin step runs.
        if (host != AppHost::Instance()) journal_.push_back("not the current host");
        // Thrown after the entry is written, which makes the failing step the last one in the
        // journal.
        if (failIn == step) throw std::runtime_error(std::string(1, Name) + " " + step + " failed");
    }

    Journal& journal_;
    AppHostLayer layer_;
};

// A plugin that, like the storage plugin, registers a service of its own in its
// configure step and makes it a lifecycle handler at its layer in its run step.
template <char Name>
class LayeredService final : public IAppHostPlugin,
                             public IAppLifecycleHandler,
                             public std::enable_shared_from_this<LayeredService<Name>> {
public:
    // Must be owned by a shared_ptr, since the run step calls shared_from_this.
    LayeredService(Journal& journal, AppHostLayer layer) : journal_(journal), layer_(layer) {}

    AppHostLayer Layer() const override { return layer_; }
    void Setup(IAppHostBuilder&) override {}
    Task<void> ConfigureAsync(AppHostPtr) override
    {
        // The configure step does not finish at once, so the start completes only while the
        // engine's frames are being stepped.
        co_await Engine::NextFrame();
        Write("configure");
    }
    Task<void> RunAsync(AppHostPtr host) override
    {
        // Registering in the run step is early enough to receive the launch, because the host
        // launches after the plugins of all layers have run.
        Add(*host->AppLifecycleDispatcher(), this->shared_from_this(), layer_, 0);
        Write("run");
        // Nothing is awaited here; this statement is what makes the function a coroutine that
        // yields a Task.
        co_return;
    }
    void OnAppLaunch() override { Write("launch"); }
    void OnAppResume() override { Write("resume"); }
    void OnAppPause() override { Write("pause"); }
    void OnAppQuit() override { Write("quit"); }

private:
    void Write(const char* what) { journal_.push_back(std::string(1, Name) + "." + what); }
    Journal& journal_;
    AppHostLayer layer_;
};

// A storage service without storage: enough to be found by the host.
class FakeStorage final : public Engine::Object, public IStorageService {
public:
    std::shared_ptr<IDataSourceHub> DataSources() override { return nullptr; }
    std::shared_ptr<IDataSourceFactory> DataSourceFactory() override { return nullptr; }
    std::string GetScopeLocation(StorageScope) override { return {}; }
};

class HostTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the simulator is installed as the Java side
        // before any host starts. The fixture keeps the pointer so that tests can read the
        // recorded calls.
        EngineTest::SetUp();
        sim = std::make_shared<Engine::Sdk::NativeSimulator>(Engine::Sdk::NativeSimOptions{.inlineCallbacks = true});
        Engine::Sdk::JavaBridge::Install(sim);
    }

    // Registers with the builder's dispatcher, which is the same object the built host walks, and
    // returns the handler so a test can set its flags.
    std::shared_ptr<Handler> AddHandler(const std::string& name, AppHostLayer layer = AppHostLayer::Application, int order = 0)
    {
        auto handler = std::make_shared<Handler>(journal, name);
        Add(*builder.Dispatcher(), handler, layer, order);
        return handler;
    }
    // The letter selects the plugin's type, so using one letter twice on the same builder is a
    // duplicate and not a second plugin.
    template <char Name>
    std::shared_ptr<Plugin<Name>> AddPlugin(AppHostLayer layer)
    {
        auto plugin = std::make_shared<Plugin<Name>>(journal, layer);
        builder.AddPlugin(plugin);
        return plugin;
    }
    // Built, with the four events written to the journal.
    std::shared_ptr<CommonAppHost> Build()
    {
        // Build returns the interface; the cast gives access to the events and to members such as
        // ProcessAppQuit. Subscribing here, before any test code, puts these entries ahead of what
        // a later subscriber does.
        auto host = std::dynamic_pointer_cast<CommonAppHost>(builder.Build());
        host->AppLaunch().Add([this] { journal.push_back("AppLaunch"); });
        host->AppResume().Add([this] { journal.push_back("AppResume"); });
        host->AppPause().Add([this] { journal.push_back("AppPause"); });
        host->AppQuit().Add([this] { journal.push_back("AppQuit"); });
        return host;
    }
    // Expects a start that finishes without frames, so it does not suit a gated plugin or
    // LayeredService. The journal is cleared so that tests see just what follows the start.
    std::shared_ptr<CommonAppHost> Started()
    {
        auto host = Build();
        Task<void> run = host->RunAsync();
        EXPECT_TRUE(run.IsCompletedSuccessfully());
        journal.clear();
        return host;
    }

    std::shared_ptr<Engine::Sdk::NativeSimulator> sim;
    CommonAppHostBuilder builder;
    Journal journal;
};

} // namespace

using PluginA = Plugin<'A'>;
// Gives the plugin type the name that the hub's duplicate error prints, Tests.Host.PluginA.
BRIM_TYPE(PluginA, "Tests.Host")

// ---------------------------------------------------------------- start

TEST_F(HostTest, StartAttachesMakesTheSceneObjectCallsTheJavaSideAndLaunches)
{
    AddHandler("H");
    auto host = Build();
    Engine::LogCapture log;

    Task<void> started = ApplyEngineExceptionLogger(host->RunAsync());

    EXPECT_TRUE(started.IsCompletedSuccessfully());
    EXPECT_EQ(AppHost::Instance(), host);
    // Launch and resume both call the handlers first and raise the event afterwards.
    EXPECT_THAT(journal, ElementsAre("H.launch", "AppLaunch", "H.resume", "AppResume"));
    EXPECT_TRUE(host->IsLaunched());
    EXPECT_FALSE(host->IsPaused());
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "Thread Id = "));

    Engine::GameObject* go = Engine::GameObject::Find("CorvelAppHost");
    ASSERT_NE(go, nullptr);
    // Living in this scene keeps the object, and with it the host's engine callbacks, across scene
    // loads.
    EXPECT_EQ(go->GetScene(), Engine::SceneManager::DontDestroyOnLoadScene());
    ASSERT_NE(host->Behaviour(), nullptr);
    EXPECT_EQ(host->Behaviour()->GetGameObject(), go);
    EXPECT_EQ(host->Behaviour()->appHost, host);

    // Asserted rather than expected, because the next line reads element 0.
    ASSERT_EQ(sim->CallsTo("run").size(), 1u);
    EXPECT_EQ(sim->CallsTo("run")[0].className, "org.corvel.foundation.apphost.AppHost");
    // The built host is the Android one, which also keeps the Java class it called.
    auto android = std::dynamic_pointer_cast<CommonAppHostAndroid>(host);
    ASSERT_NE(android, nullptr);
    ASSERT_NE(android->AppHostClass(), nullptr);
    EXPECT_EQ(android->AppHostClass()->Name(), "org.corvel.foundation.apphost.AppHost");
}

TEST_F(HostTest, RegistersItselfAsTheExclusiveAppHostOfItsContainer)
{
    auto container = builder.ServiceContainer();
    auto host = builder.Build();
    EXPECT_EQ(container->Count(), 4);
    EXPECT_EQ(Ioc::GetService<IAppHost>(*container), host);
    EXPECT_EQ(host->ServiceContainer(), container);
    EXPECT_EQ(host->EventAggregator(), builder.EventAggregator());
    EXPECT_EQ(host->AppLifecycleDispatcher(), builder.Dispatcher());

    // The builder and the local variable still hold the container here, so the host can expire
    // only if the container does not own it.
    std::weak_ptr<IAppHost> weak = host;
    host.reset();
    EXPECT_TRUE(weak.expired()) << "the container must not keep its own host alive";
}

TEST_F(HostTest, BuildAndRunAsyncAddsTheHandlerAndStarts)
{
    // The host is built inside the call, without the fixture's Build, so no event subscribers
    // exist and the journal has handler entries alone.
    Task<void> started = BuildAndRunAsync(builder, std::make_shared<Handler>(journal, "H"));
    EXPECT_TRUE(started.IsCompletedSuccessfully());
    EXPECT_THAT(journal, ElementsAre("H.launch", "H.resume"));
    ASSERT_NE(AppHost::Instance(), nullptr);
}

TEST_F(HostTest, ConfiguresThenRunsEachLayerBeforeTheNextHighestFirst)
{
    AddPlugin<'A'>(AppHostLayer::Application);
    AddPlugin<'B'>(AppHostLayer::Internal);
    AddPlugin<'C'>(AppHostLayer::Application);
    auto d = AddPlugin<'D'>(AppHostLayer::PostInternal);
    // Holding back D, the middle layer, shows whether a later layer starts before an earlier one
    // is finished.
    d->configureGate = std::make_shared<TaskCompletionSource<void>>();
    auto host = Build();

    Task<void> run = host->RunAsync();
    // Internal has gone through both steps, D is suspended in configure, and A and C have not been
    // touched.
    EXPECT_THAT(journal, ElementsAre("B.configure", "B.run")) << "D's configure is still awaited";
    EXPECT_FALSE(host->IsLaunched());

    d->configureGate->SetResult();
    EXPECT_TRUE(run.IsCompletedSuccessfully());
    // Within the Application layer both configure steps come before either run step, in the order
    // the plugins were added: A and C configure, then A and C run.
    EXPECT_THAT(journal, ElementsAre("B.configure", "B.run", "D.configure", "D.run", "A.configure", "C.configure", "A.run",
                                     "C.run", "AppLaunch", "AppResume"));
}

TEST_F(HostTest, AFailingPluginStepEndsTheStartWithoutALaunch)
{
    for (const std::string step : {"configure", "run"}) {
        SCOPED_TRACE(step);
        // Each pass needs its own builder, because building twice from one fails on the
        // container's duplicate check.
        CommonAppHostBuilder fresh;
        Journal steps;
        auto failing = std::make_shared<Plugin<'B'>>(steps, AppHostLayer::Internal);
        failing->failIn = step;
        fresh.AddPlugin(failing).AddPlugin(std::make_shared<Plugin<'A'>>(steps, AppHostLayer::Application));
        auto host = std::dynamic_pointer_cast<CommonAppHost>(fresh.Build());
        Engine::LogCapture log;

        // The failure reaches the log as an exception entry carrying the plugin's message, so the
        // test reads it there and only asks that the returned task has completed.
        Task<void> logged = ApplyEngineExceptionLogger(host->RunAsync());

        EXPECT_TRUE(logged.IsCompleted());
        EXPECT_TRUE(log.Contains(Engine::LogType::Exception, "B " + step + " failed"));
        // When configure fails, B.run is missing too; when run fails, B.configure has been written
        // but A.configure has not.
        EXPECT_EQ(steps.back(), "B." + step) << "no later plugin step runs";
        EXPECT_FALSE(host->IsLaunched());
        EXPECT_EQ(AppHost::Instance(), host) << "the host stays attached";
        EXPECT_NE(host->Behaviour(), nullptr) << "and its scene object stays";

        // A failed start leaves the scene object and the attachment in place. Both are removed by
        // hand, otherwise the host of the second pass would be refused as another active host.
        Engine::DestroyImmediate(host->Behaviour()->GetGameObject());
        AppHost::AttachAppHost(nullptr);
    }
}

TEST_F(HostTest, OnlyOneHostIsCurrentAtATime)
{
    auto first = Started();
    CommonAppHostBuilder other;
    // Building does not claim the place of the current host; that happens in RunAsync.
    auto second = other.Build();

    Task<void> run = second->RunAsync();
    // The refusal is stored in the task, so it surfaces when Result is called and not from
    // RunAsync itself.
    ASSERT_TRUE(run.IsFaulted());
    EXPECT_EQ(ErrorOf([&] { run.Result(); }), "Another application host is already active.");
    EXPECT_EQ(AppHost::Instance(), first);

    Engine::LogCapture log;
    // Detaching a host that is not the current one just logs a warning, so a stray call cannot
    // remove the real current host.
    AppHost::DetachAppHost(second.get());
    EXPECT_TRUE(log.Contains(Engine::LogType::Warning, "Failed to detach application host because it is not attached."));
    EXPECT_EQ(AppHost::Instance(), first);
}

TEST_F(HostTest, StorageServiceIsResolvedFromTheContainerOnFirstReadAndKept)
{
    auto host = builder.Build();
    // A failed lookup throws and is not remembered: once the service is registered below, the same
    // host finds it.
    EXPECT_EQ(ErrorOf([&] { host->StorageService(); }), "There is no service of type 'Modules.Corvel.IStorageService'.");

    auto storage = std::make_shared<FakeStorage>();
    Ioc::AddSingletonService<FakeStorage, IStorageService>(*host->ServiceContainer(), storage);
    EXPECT_EQ(host->StorageService(), storage);
}

// ---------------------------------------------------------------- lifecycle

// The whole life of a host with two plugins inside the running engine: frames pass while
// the plugins start, the application goes to the background and back, and the end of
// the run quits it.
TEST_F(HostTest, AHostStartsPausesResumesAndQuitsItsPluginsInLayerOrder)
{
    // A is added first but sits in the lower layer, so S goes ahead of it in the start, the launch
    // and the resume.
    builder.AddPlugin(std::make_shared<LayeredService<'A'>>(journal, AppHostLayer::Application));
    builder.AddPlugin(std::make_shared<LayeredService<'S'>>(journal, AppHostLayer::PostInternal));
    Task<void> started = BuildAndRunAsync(builder);
    // Each configure waits for a frame, and S must finish before A begins, so the start cannot
    // complete without stepping the engine.
    EXPECT_TRUE(Engine::Runtime::RunUntil([&] { return started.IsCompleted(); }, 10));
    EXPECT_THAT(journal, ElementsAre("S.configure", "S.run", "A.configure", "A.run", "S.launch", "A.launch", "S.resume", "A.resume"));

    journal.clear();
    Engine::Runtime::Step();
    Engine::Application::NotifyPause(true);
    Engine::Runtime::Step();
    Engine::Application::NotifyPause(false);
    // Pause walks from the lowest layer up and resume from the highest down, so S is the last to
    // stop and the first to return.
    EXPECT_THAT(journal, ElementsAre("A.pause", "S.pause", "S.resume", "A.resume"));

    journal.clear();
    Engine::Runtime::Shutdown();
    // A host still running at shutdown is paused first and then quit, both in backward order, and
    // is no longer current afterwards.
    EXPECT_THAT(journal, ElementsAre("A.pause", "S.pause", "A.quit", "S.quit"));
    EXPECT_EQ(AppHost::Instance(), nullptr);
}

TEST_F(HostTest, PauseRaisesItsEventBeforeTheHandlersAndResumeAfterThem)
{
    AddHandler("First", AppHostLayer::Internal);
    AddHandler("Second", AppHostLayer::Application);
    auto host = Started();

    Engine::Application::NotifyPause(true);
    // Repeated on purpose: the host is already paused, so neither the event nor the handlers may
    // run twice.
    Engine::Application::NotifyPause(true);
    EXPECT_THAT(journal, ElementsAre("AppPause", "Second.pause", "First.pause")) << "the second pause changes nothing";
    EXPECT_TRUE(host->IsPaused());

    journal.clear();
    Engine::Application::NotifyPause(false);
    // The mirror image of the pause: the handlers go first, highest layer leading, and subscribers
    // are told once all of them have resumed.
    EXPECT_THAT(journal, ElementsAre("First.resume", "Second.resume", "AppResume"));
    EXPECT_FALSE(host->IsPaused());
}

TEST_F(HostTest, EngineCallbacksBeforeTheLaunchAreIgnored)
{
    AddHandler("H");
    auto gated = AddPlugin<'A'>(AppHostLayer::Application);
    // The closed gate holds the start after the host is attached and has its scene object but
    // before the launch, the interval this test is about.
    gated->configureGate = std::make_shared<TaskCompletionSource<void>>();
    auto host = Build();
    Task<void> run = host->RunAsync();
    // With the behaviour already present, the engine's pause notifications have something to
    // arrive at.
    ASSERT_NE(host->Behaviour(), nullptr);

    Engine::Application::NotifyPause(false);
    Engine::Application::NotifyPause(true);
    host->ProcessAppQuit();
    EXPECT_TRUE(journal.empty());
    // A host counts as paused until its launch has resumed it, so this holds even though no pause
    // was processed.
    EXPECT_TRUE(host->IsPaused());

    gated->configureGate->SetResult();
    // The early pause and quit requests are not saved up: the start goes on as usual and ends
    // resumed.
    EXPECT_THAT(journal, ElementsAre("A.configure", "A.run", "H.launch", "AppLaunch", "H.resume", "AppResume"));
}

TEST_F(HostTest, DestroyingTheSceneObjectQuitsTheHost)
{
    AddHandler("First", AppHostLayer::Internal);
    AddHandler("Second", AppHostLayer::Application);
    auto host = Started();

    Engine::DestroyImmediate(Engine::GameObject::Find("CorvelAppHost"));

    // Destroying the object runs the full quit: first the pause, event before handlers, and then
    // the quit in the same pattern.
    EXPECT_THAT(journal, ElementsAre("AppPause", "Second.pause", "First.pause", "AppQuit", "Second.quit", "First.quit"));
    EXPECT_EQ(AppHost::Instance(), nullptr);
    EXPECT_FALSE(host->IsLaunched());
    EXPECT_TRUE(host->IsPaused());
    // The host still exists here through the local pointer, and it must report null and not the
    // destroyed behaviour.
    EXPECT_EQ(host->Behaviour(), nullptr);
}

TEST_F(HostTest, QuitCallsEveryHandlerAndRaisesOneAggregateEventErrorFirst)
{
    // The failing handlers stand at both ends of the walk, so Second and First are reached only if
    // the walk goes on past Third's exception.
    AddHandler("First", AppHostLayer::Internal)->failQuit = true;
    AddHandler("Second", AppHostLayer::PreApplication);
    AddHandler("Third", AppHostLayer::Application)->failQuit = true;
    auto host = Started();
    // Added after the fixture's own subscriber, which has therefore written its AppQuit entry
    // before this one throws.
    host->AppQuit().Add([] { throw std::runtime_error("AppQuit subscriber failed"); });

    std::vector<std::string> inner;
    try {
        // Called directly so that the aggregate reaches this test's catch block.
        host->ProcessAppQuit();
        ADD_FAILURE() << "quit raised nothing";
    } catch (const AggregateException& e) {
        for (const auto& error : e.InnerExceptions()) inner.push_back(MessageOf(error));
    }

    // The event is raised before the handlers, so its error comes first; the handler errors follow
    // in backward walk order, Third before First.
    EXPECT_THAT(inner, ElementsAre("AppQuit subscriber failed", "Third quit failed", "First quit failed"));
    EXPECT_THAT(journal, ElementsAre("AppPause", "Third.pause", "Second.pause", "First.pause", "AppQuit", "Third.quit",
                                     "Second.quit", "First.quit"));
    // The errors are raised only after the quit has done its work: the host is detached and no
    // longer launched.
    EXPECT_EQ(AppHost::Instance(), nullptr);
    EXPECT_FALSE(host->IsLaunched());
}

// ---------------------------------------------------------------- builder

TEST_F(HostTest, TheContainerCanBeReplacedOnlyBeforeItIsUsed)
{
    auto mine = std::make_shared<Ioc::ServiceContainer>();
    builder.SetServiceContainer(mine);
    EXPECT_EQ(builder.ServiceContainer(), mine);

    auto plugin = std::make_shared<Plugin<'A'>>(journal, AppHostLayer::Application);
    IAppHostBuilder* seen = nullptr;
    // Setup runs inside AddPlugin, with the builder itself as argument. The service registered
    // here is what puts the container in use and locks it against replacement.
    plugin->onSetup = [&](IAppHostBuilder& b) {
        seen = &b;
        Ioc::AddSingletonService<FakeStorage, IStorageService>(*b.ServiceContainer());
    };
    builder.AddPlugin(plugin);
    EXPECT_EQ(seen, &builder);
    EXPECT_EQ(builder.GetPlugin<Plugin<'A'>>(), plugin);
    // A missing plugin gives null and no error.
    EXPECT_EQ(builder.GetPlugin<Plugin<'B'>>(), nullptr);

    EXPECT_EQ(ErrorOf([&] { builder.SetServiceContainer(std::make_shared<Ioc::ServiceContainer>()); }),
              "Failed to change a ServiceContainer implementation because current implementation is already in use. To avoid "
              "this issue you should call SetServiceContainer on top before any other methods of IAppHostBuilder.");
    // The refused replacement left the first container in place, and the host is built with it.
    EXPECT_EQ(builder.Build()->ServiceContainer(), mine);
}

TEST_F(HostTest, TheAggregatorCanBeReplacedOnlyWhileNobodyListens)
{
    auto mine = std::make_shared<Ioc::EventAggregator>();
    builder.SetEventAggregator(mine);
    // A single subscriber is enough to make the aggregator count as in use; the replacement just
    // before it was accepted because nobody was listening.
    mine->AddSubscriber(std::make_shared<Engine::Object>());

    EXPECT_EQ(ErrorOf([&] { builder.SetEventAggregator(std::make_shared<Ioc::EventAggregator>()); }),
              "Failed to change a EventAggregator implementation because current implementation is already in use. To avoid "
              "this issue you should call SetEventAggregator on top before any other methods of IAppHostBuilder.");
    EXPECT_EQ(builder.EventAggregator(), mine);
}

TEST_F(HostTest, ASecondBuildFailsWithTheContainersDuplicateEntryError)
{
    auto first = builder.Build();
    // Each build registers its host as the container's only IAppHost, so the second registration
    // is refused and the first host stays registered.
    EXPECT_THAT(ErrorOf([&] { builder.Build(); }),
                HasSubstr("The service container already contains a service with the same type."));
    EXPECT_EQ(Ioc::GetService<IAppHost>(*builder.ServiceContainer()), first);
}

// ---------------------------------------------------------------- plugin hub

TEST_F(HostTest, TheHubHoldsOnePluginPerExactTypeInChunksByLayer)
{
    AppHostPluginsHub hub;
    auto a = std::make_shared<Plugin<'A'>>(journal, AppHostLayer::Application);
    auto b = std::make_shared<Plugin<'B'>>(journal, AppHostLayer::Internal);
    auto c = std::make_shared<Plugin<'C'>>(journal, AppHostLayer::Application);
    hub.AddPlugin(a);
    hub.AddPlugin(b);
    hub.AddPlugin(c);
    // Null is ignored without an error, and the chunks checked below show no trace of it.
    hub.AddPlugin(nullptr);

    // The type alone decides: a new object in a different layer is still refused, because a
    // Plugin<'A'> is already in the hub.
    EXPECT_EQ(ErrorOf([&] { hub.AddPlugin(std::make_shared<Plugin<'A'>>(journal, AppHostLayer::Internal)); }),
              "Failed to add plugin of type 'Tests.Host.PluginA' because it already exists.");

    const auto& chunks = hub.Chunks();
    // Three plugins in two layers make two chunks, sorted from the highest layer down even though
    // Internal was added second.
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0]->Layer(), AppHostLayer::Internal);
    EXPECT_EQ(chunks[1]->Layer(), AppHostLayer::Application);
    // Inside a chunk the plugins keep the order in which they were added, which is also the order
    // the host runs them in.
    EXPECT_EQ(chunks[1]->Plugins(), (std::vector<AppHostPluginPtr>{a, c}));
    EXPECT_EQ(chunks[1]->Get<Plugin<'C'>>(), c);

    // Unknown types and strangers of a known type.
    EXPECT_EQ(hub.GetPlugin<Plugin<'D'>>(), nullptr);
    EXPECT_FALSE(hub.RemovePlugin<Plugin<'D'>>());
    // Asking with an object compares identity: the type is known, but this is not the instance the
    // hub holds.
    EXPECT_FALSE(hub.ContainsPlugin(std::make_shared<Plugin<'C'>>(journal, AppHostLayer::Application)));
    EXPECT_TRUE(hub.ContainsPlugin(c));

    // A chunk goes with its last plugin.
    EXPECT_TRUE(hub.RemovePlugin(b));
    EXPECT_FALSE(hub.ContainsChunk(AppHostLayer::Internal));
    EXPECT_FALSE(hub.ContainsPlugin<Plugin<'B'>>());
    EXPECT_TRUE(hub.RemovePlugin<Plugin<'A'>>());
    // The Application chunk held A and C; removing A by type leaves C, so the chunk stays with a
    // count of 1.
    EXPECT_EQ(hub.GetChunk(AppHostLayer::Application)->Count(), 1);
}
