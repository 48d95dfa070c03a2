// Contexts and scene objects: lifecycle order, project and scene contexts, views made
// from templates, field injection into template copies, factories.
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/di/Context.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Engine;

namespace DiCtxTest {

// Runs containers inside a live engine, where contexts own them and scenes decide how long they
// last. Installers and recorder objects append to one shared log, and the tests compare it with
// the expected sequence of installing, initialising and disposing. Further tests look at what
// project and scene can see of each other, at ticking until unload, and at components made from
// template objects. The log and the static hooks of the contexts outlive a single test, so the
// fixture has to reset them.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// The character makes each instance a separate type with its own log lines, so the order of
// several objects can be read off the log.
template <char Name>
struct Recorder : Object, IInitializable, IDisposable {
    void Initialize() override { Log().push_back(std::string("init ") + Name); }
    void Dispose() override { Log().push_back(std::string("dispose ") + Name); }
};

// Its state is public and the test keeps a shared pointer to it, so it can still be read after the
// scene is gone.
struct Counter : Object, ITickable, IDisposable {
    int ticks = 0;
    bool disposed = false;
    void Tick() override { ++ticks; }
    void Dispose() override { disposed = true; }
};

struct IProjectService {
    virtual ~IProjectService() = default;
};
struct ISceneService {
    virtual ~ISceneService() = default;
};
struct ProjectService : Object, IProjectService {};
struct SceneService : Object, ISceneService {};
// Bound in the project: it must not see the scene's services.
struct ProjectConsumer : Object {
    explicit ProjectConsumer(std::shared_ptr<ISceneService>) {}
};

// Installs by a function, in tests.
struct LambdaInstaller : Installer {
    // Kept until the context runs its installers, so whatever the function captures by reference
    // has to live until then.
    std::function<void(DiContainer&)> install;
    explicit LambdaInstaller(std::function<void(DiContainer&)> f) : install(std::move(f)) {}
    void InstallBindings() override { install(Container()); }
};
// This class and the next only write to the log, so that a test can see in which order the
// different kinds of installer run.
struct AssetInstaller : ScriptableObjectInstaller {
    void InstallBindings() override { Log().push_back("asset installer"); }
};
struct ComponentInstaller : MonoInstaller {
    void InstallBindings() override { Log().push_back("component installer"); }
};

struct HudView : MonoBehaviour {};
struct HudPresenter : Object {
    // Kept so that a test can check that the presenter was given the same view that the container
    // returns.
    std::shared_ptr<HudView> view;
    explicit HudPresenter(std::shared_ptr<HudView> v) : view(std::move(v)) {}
};

// Has one field for a single service and one for a list, so both ways of field injection are
// covered at once.
struct Label : MonoBehaviour, IInjectable {
    std::shared_ptr<IProjectService> service;
    std::vector<std::shared_ptr<IProjectService>> all;
    // Set once, in Awake, and so a record of that moment: injection that comes later fills the
    // service but leaves this false.
    bool injectedBeforeAwake = false;
    void Awake() override { injectedBeforeAwake = service != nullptr; }
    BRIM_INJECT(service, all)
};

struct Popup : MonoBehaviour {
    // Gives the factory a type of its own to bind and resolve; Create comes from the base class.
    class Factory : public PlaceholderFactory<Popup> {};
};

} // namespace DiCtxTest

using namespace DiCtxTest;

// The second argument becomes the prefix in error messages, which the test of project and scene
// visibility relies on when it looks for 'DiCtxTest.ISceneService'.
BRIM_INTERFACE(IProjectService, "DiCtxTest")
BRIM_INTERFACE(ISceneService, "DiCtxTest")
BRIM_TYPE(ProjectService, "DiCtxTest", .Implements<IProjectService>())
BRIM_TYPE(SceneService, "DiCtxTest", .Implements<ISceneService>())
BRIM_TYPE(ProjectConsumer, "DiCtxTest", .Ctor<std::shared_ptr<ISceneService>>())
BRIM_TYPE(HudPresenter, "DiCtxTest", .Ctor<std::shared_ptr<HudView>>())
BRIM_TYPE(Label, "DiCtxTest")

namespace {

class DiContextTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The log is static and would otherwise still hold the lines of the previous test.
        // Clearing it after the engine has started also drops anything written during the start.
        Log().clear();
    }
    // The repository's content has a project context of the game's own; these tests
    // make theirs from code, over an empty content folder.
    void Configure(RuntimeConfig& config) override
    {
        // Placed next to the data folder of the fixture and removed again in TearDown.
        config.contentDir = dataDir_ + "-content";
        std::filesystem::create_directories(config.contentDir);
    }
    void TearDown() override
    {
        // Both hooks are static. Left in place, they would install this test's bindings into the
        // contexts of the next one.
        ProjectContext::SetSetup({});
        SceneContext::SetExtraBindings({});
        EngineTest::TearDown();
        // With an error code the removal does not throw, so a folder that cannot be deleted does
        // not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir_ + "-content", ignored);
    }

    static std::shared_ptr<LambdaInstaller> Installs(std::function<void(DiContainer&)> f)
    {
        return std::make_shared<LambdaInstaller>(std::move(f));
    }
};

template <char N>
void BindRecorder(DiContainer& c, const std::map<char, int>& orders)
{
    // Binding the interfaces along with the class is what lets the context find the object for
    // Initialize and Dispose.
    c.BindInterfacesAndSelfTo<Recorder<N>>().AsSingle();
    // A recorder that is absent from the map gets no explicit order, which is not the same code
    // path as binding it to 0.
    if (auto it = orders.find(N); it != orders.end()) c.BindExecutionOrder<Recorder<N>>(it->second);
}

TEST_F(DiContextTest, InitializeAndDisposeFollowExecutionOrder)
{
    // Each row gives some recorders an execution order and states the resulting sequence.
    struct Case {
        const char* name;
        std::map<char, int> orders;
        std::string initOrder; // dispose runs in reverse
    };
    // Bound in the order A, B, C, D; the game uses -100, 0 and 1000.
    const Case cases[] = {
        {"defaults keep binding order", {}, "ABCD"},
        {"lower first, equal orders in binding order", {{'A', 1000}, {'C', -100}}, "CBDA"},
        {"several early ones", {{'B', 0}, {'D', -100}, {'A', -100}}, "ADBC"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Log().clear();
        SceneContext* context = SceneContext::Create([&](SceneContext& ctx) {
            ctx.AddInstaller(Installs([&](DiContainer& c) {
                BindRecorder<'A'>(c, tc.orders);
                BindRecorder<'B'>(c, tc.orders);
                BindRecorder<'C'>(c, tc.orders);
                BindRecorder<'D'>(c, tc.orders);
            }));
        });
        // The context has initialised its objects by the time Create returns, and destroying its
        // object disposes them at once, so the log is complete without a frame step.
        Destroy(context->GetGameObject());

        std::vector<std::string> expected;
        for (char n : tc.initOrder) expected.push_back(std::string("init ") + n);
        // Walks the same string backwards, because what started last has to be disposed first.
        for (auto it = tc.initOrder.rbegin(); it != tc.initOrder.rend(); ++it) expected.push_back(std::string("dispose ") + *it);
        EXPECT_EQ(Log(), expected);
    }
}

TEST_F(DiContextTest, ProjectContextIsMadeOnceAndRunsInstallersInOrder)
{
    // This only stores the function. HasInstance is still false afterwards, and the first call to
    // Instance makes the context and runs the setup.
    ProjectContext::SetSetup([](ProjectContext& project) {
        project.AddInstaller(std::make_shared<LambdaInstaller>([](DiContainer&) { Log().push_back("plain installer"); }));
        project.AddMonoInstaller<ComponentInstaller>();
        project.AddInstaller(std::make_shared<AssetInstaller>());
    });
    EXPECT_FALSE(ProjectContext::HasInstance());
    ProjectContext& first = ProjectContext::Instance();
    // Compares addresses: a second call must return the same context and not run the installers
    // again, which would also double the log.
    EXPECT_EQ(&ProjectContext::Instance(), &first);
    // The three kinds of installer run in the order they were added; no kind is moved ahead of
    // another.
    EXPECT_EQ(Log(), (std::vector<std::string>{"plain installer", "component installer", "asset installer"}));
    // It survives scene loads.
    EXPECT_EQ(first.GetGameObject()->GetScene(), SceneManager::DontDestroyOnLoadScene());
}

TEST_F(DiContextTest, ExtraBindingsJoinEverySceneAfterItsInstallersAndBeforeItStarts)
{
    // The hook applies to scene contexts made after this point, and a new one replaces it.
    SceneContext::SetExtraBindings([](DiContainer& c) {
        Log().push_back("extra bindings");
        c.BindInterfacesAndSelfTo<Recorder<'X'>>().AsSingle();
    });
    SceneContext* scene = SceneContext::Create([&](SceneContext& ctx) {
        ctx.AddInstaller(Installs([](DiContainer& c) {
            Log().push_back("scene installer");
            c.BindInterfacesAndSelfTo<Recorder<'S'>>().AsSingle();
        }));
    });
    // Both sets of bindings are complete before the first Initialize. X was bound after S, so it
    // is also initialised after it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"scene installer", "extra bindings", "init S", "init X"}));

    SceneContext::SetExtraBindings({});
    Log().clear();
    // This context was built while the hook was set, so it still owns X and disposes it, in
    // reverse order, before S.
    Destroy(scene->GetGameObject());
    // Made with the hook cleared, so it must add neither the "extra bindings" line nor an "init X"
    // to the log.
    SceneContext::Create([&](SceneContext& ctx) { ctx.AddInstaller(Installs([](DiContainer&) {})); });
    EXPECT_EQ(Log(), (std::vector<std::string>{"dispose X", "dispose S"})) << "a cleared hook adds nothing";
}

TEST_F(DiContextTest, SceneContextSeesTheProjectButNotTheReverse)
{
    // Has to come before the scene context: making that one also brings the project context into
    // being as its parent, and the setup runs only at that time.
    ProjectContext::SetSetup([](ProjectContext& project) {
        project.AddInstaller(std::make_shared<LambdaInstaller>([](DiContainer& c) {
            c.Bind<IProjectService>().To<ProjectService>().AsSingle();
            c.Bind<ProjectConsumer>().AsSingle();
        }));
    });
    SceneContext* scene = SceneContext::Create([&](SceneContext& ctx) {
        ctx.AddInstaller(Installs([](DiContainer& c) { c.BindInterfacesTo<SceneService>().AsSingle(); }));
    });
    DiContainer& project = ProjectContext::Instance().Container();
    EXPECT_EQ(scene->Container().Parent().get(), &project);
    // The project binds the service as single, so asking through the scene must give the very same
    // object, not a second one for the scene.
    EXPECT_EQ(scene->Container().Resolve<IProjectService>(), project.Resolve<IProjectService>());
    EXPECT_NE(scene->Container().Resolve<ISceneService>(), nullptr);
    // Lookup goes from child to parent and never back, so the project cannot see what the scene
    // binds.
    EXPECT_EQ(project.TryResolve<ISceneService>(), nullptr);
    // A project object is built from the project's bindings, even when a scene asks.
    try {
        // The scene finds this binding in its parent, and the parent then builds the object from
        // its own bindings. If the scene's service were used, a long-lived project object would
        // hold on to something that ends with the scene.
        scene->Container().Resolve<ProjectConsumer>();
        ADD_FAILURE() << "the project saw a scene service";
    } catch (const DiException& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to resolve 'DiCtxTest.ISceneService'"), std::string::npos) << e.what();
    }
}

TEST_F(DiContextTest, SceneContextTicksUntilItsSceneUnloads)
{
    Scene* level = SceneManager::CreateScene("Level");
    // The context is placed in the active scene, so this must happen before Create for the unload
    // below to reach it.
    SceneManager::SetActiveScene(level);
    SceneContext* context = SceneContext::Create([&](SceneContext& ctx) {
        ctx.AddInstaller(Installs([](DiContainer& c) { c.BindInterfacesAndSelfTo<Counter>().AsSingle(); }));
    });
    // The shared pointers to the counter and the container keep both alive past the unload, so
    // that their final state can be read.
    auto counter = context->Container().Resolve<Counter>();
    std::shared_ptr<DiContainer> container = context->ContainerPtr();
    // Each step ticks the counter once.
    Runtime::Step();
    Runtime::Step();
    EXPECT_EQ(counter->ticks, 2);

    SceneManager::UnloadScene(level);
    EXPECT_TRUE(counter->disposed);
    EXPECT_TRUE(container->IsDisposed());
    // A further frame must leave the count at 2: a disposed object no longer ticks.
    Runtime::Step();
    EXPECT_EQ(counter->ticks, 2);
    // Only the scene's container ends with the scene; its parent stays usable for the next one.
    EXPECT_FALSE(ProjectContext::Instance().Container().IsDisposed());
}

TEST_F(DiContextTest, ViewFromATemplateIsMadeOnFirstRequest)
{
    struct Case {
        const char* name;
        bool withNonLazyPresenter;
        // The number of copies under the canvas after Start and before anyone asks for the view.
        int copiesAtStart;
    };
    const Case cases[] = {{"view alone stays lazy", false, 0}, {"a non-lazy presenter makes it at start", true, 1}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        GameObject* templateObject = GameObject::Create("Hud");
        // A position other than the default, so the check below can tell that the copy kept the
        // local values of the template under its new parent.
        templateObject->GetTransform()->SetLocalPosition({1, 2, 3});
        templateObject->AddComponent<HudView>();
        GameObject* canvas = GameObject::Create("Canvas");

        auto c = DiContainer::Create();
        // Nothing is copied by this statement. It records the template, the parent for the copy
        // and the single scope, and the first request does the work.
        c->BindInterfacesAndSelfTo<HudView>()
            .FromComponentInNewPrefab(templateObject)
            .UnderTransform(canvas->GetTransform())
            .AsSingle();
        // The presenter takes the view in its constructor, so building it at Start pulls the lazy
        // view along; that is the one copy expected in the second row.
        if (tc.withNonLazyPresenter) c->Bind<HudPresenter>().AsSingle().NonLazy();
        c->Start();
        EXPECT_EQ(canvas->GetTransform()->ChildCount(), tc.copiesAtStart);

        auto view = c->Resolve<HudView>();
        // The second request must return the same view, and the count of one child proves that no
        // further copy was made, including the row where Start had already made it.
        EXPECT_EQ(c->Resolve<HudView>(), view);
        EXPECT_EQ(canvas->GetTransform()->ChildCount(), 1);
        EXPECT_EQ(view->GetTransform()->Parent(), canvas->GetTransform());
        EXPECT_EQ(view->GetTransform()->LocalPosition(), Vector3(1, 2, 3));
        EXPECT_NE(view->GetGameObject(), templateObject);
        if (tc.withNonLazyPresenter) {
            EXPECT_EQ(c->Resolve<HudPresenter>()->view, view);
        }
        // Ends this row's container before the next row sets up its own template, canvas and
        // bindings.
        c->Dispose();
    }
}

TEST_F(DiContextTest, ComponentsAreInjectedBeforeTheirAwake)
{
    auto c = DiContainer::Create();
    c->Bind<IProjectService>().To<ProjectService>().AsSingle();
    // Transient, so each request creates a new object with its own label.
    c->Bind<Label>().FromNewComponentOnNewGameObject().AsTransient();

    GameObject* templateObject = GameObject::Create("Panel");
    // Added by hand, outside the container, so this label wakes without a service and its flag
    // stays false.
    templateObject->AddComponent<Label>();
    // A child with a label of its own shows that injection reaches the whole tree and not just the
    // root.
    GameObject* row = GameObject::Create("Row");
    row->GetTransform()->SetParent(templateObject->GetTransform(), false);
    row->AddComponent<Label>();
    GameObject* parent = GameObject::Create("Parent");

    struct Case {
        const char* name;
        std::function<std::vector<Label*>()> make;
        bool beforeAwake;
    };
    // The first two rows let the container create the component, so it can fill the fields before
    // Awake. The last row injects objects that are already awake: the fields are filled, but the
    // flag still says they were empty at that time. It also changes the template itself, so it
    // stands after the row that copies the template.
    const Case cases[] = {
        {"every component of a template copy",
         [&] {
             GameObject* copy = c->InstantiatePrefab(templateObject, parent->GetTransform());
             EXPECT_EQ(copy->GetTransform()->Parent(), parent->GetTransform());
             return copy->GetComponentsInChildren<Label>(true);
         },
         true},
        {"a new component on a new object",
         [&] {
             auto label = c->Resolve<Label>();
             // An object made for a component is named after the component's type.
             EXPECT_EQ(label->GetGameObject()->Name(), "Label");
             return std::vector<Label*>{label.get()};
         },
         true},
        {"an existing tree, on request", [&] {
             c->InjectGameObject(templateObject);
             return templateObject->GetComponentsInChildren<Label>(true);
         },
         false},
    };
    auto service = c->Resolve<IProjectService>();
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto labels = tc.make();
        // With an empty list the loop below would check nothing and the row would pass.
        ASSERT_FALSE(labels.empty());
        for (Label* label : labels) {
            EXPECT_EQ(label->service, service);
            // The list field holds the one bound service, which shows that lists are filled as
            // well as single fields.
            EXPECT_EQ(label->all.size(), 1u);
            EXPECT_EQ(label->injectedBeforeAwake, tc.beforeAwake);
            EXPECT_TRUE(label->WasAwoken());
        }
    }
}

TEST_F(DiContextTest, FactoryMakesANewCopyPerCreate)
{
    GameObject* templateObject = GameObject::Create("Confirm");
    templateObject->AddComponent<Popup>();
    GameObject* canvas = GameObject::Create("PopupCanvas");
    auto c = DiContainer::Create();
    // Binds the factory, not the popup: the template and the parent are stored for later calls to
    // Create.
    c->BindFactory<Popup, Popup::Factory>().FromComponentInNewPrefab(templateObject).UnderTransform(canvas->GetTransform());

    auto factory = c->Resolve<Popup::Factory>();
    // No scope was named, yet repeated requests give the same factory.
    EXPECT_EQ(c->Resolve<Popup::Factory>(), factory);
    // Resolving the factory must not make a popup yet.
    EXPECT_EQ(canvas->GetTransform()->ChildCount(), 0);
    auto first = factory->Create();
    auto second = factory->Create();
    // Each Create gives a separate copy, unlike the single views above, and each one lands under
    // the canvas.
    EXPECT_NE(first, second);
    EXPECT_EQ(canvas->GetTransform()->ChildCount(), 2);
    // The popup type gets no binding of its own, so it can be had only through the factory and not
    // by resolving it.
    EXPECT_FALSE(c->HasBinding<Popup>());
}

} // namespace
