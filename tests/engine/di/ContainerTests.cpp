// Bindings and resolution of a bare container: scopes, interface bindings, lists in
// binding order, constructor choice, and the messages of misconfigurations.
#include "engine/di/DiContainer.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace DiTest {

// Exercises a container on its own, without contexts or scenes. Small classes are registered with
// their interfaces and constructor parameters, each test binds some of them, and the resolved
// objects or the exception text show what the container decided. The order and identity of results
// are checked first, then constructor choice, error messages, optional requests and eager
// building. Table-driven tests make a new container per row so that bindings from one row cannot
// affect the next.
struct IPlugin {
    virtual ~IPlugin() = default;
    virtual std::string Id() const = 0;
};
struct IMissing {
    virtual ~IMissing() = default;
};
struct IFirst {
    virtual ~IFirst() = default;
};
struct ISecond {
    virtual ~ISecond() = default;
};

// Each N is a type of its own with its own id, so several bindings of one interface can be told
// apart in a result list. Every N in use needs its own registration below.
template <int N>
struct Plugin : Object, IPlugin {
    std::string Id() const override { return "P" + std::to_string(N); }
};

// Asks for a list in its constructor, to show that an injected list matches the one from
// ResolveAll.
struct PluginHost : Object {
    std::vector<std::shared_ptr<IPlugin>> plugins;
    explicit PluginHost(std::vector<std::shared_ptr<IPlugin>> p) : plugins(std::move(p)) {}
};

// One class behind two interfaces, so the tests can ask whether both requests lead to the same
// object.
struct Dual : Object, IFirst, ISecond {};

struct Service : Object {};
struct DepA : Object {};
struct DepB : Object {};

// Records which constructor the container chose.
struct Chooser : Object {
    // Each constructor stores its number of parameters; -1 would mean that none of them had set
    // it.
    int used = -1;
    Chooser() : used(0) {}
    explicit Chooser(std::shared_ptr<DepA>) : used(1) {}
    Chooser(std::shared_ptr<DepA>, std::shared_ptr<DepB>) : used(2) {}
};

// No test binds IMissing, so building this class has to fail.
struct NeedsMissing : Object {
    explicit NeedsMissing(std::shared_ptr<IMissing>) {}
};
// Puts one more level above NeedsMissing, so that the error has a path of types to report.
struct Outermost : Object {
    explicit Outermost(std::shared_ptr<NeedsMissing>) {}
};

// Declared ahead because the constructor of CycleA names the type before its definition.
struct CycleB;
struct CycleA : Object {
    explicit CycleA(std::shared_ptr<CycleB>) {}
};
struct CycleB : Object {
    explicit CycleB(std::shared_ptr<CycleA>) {}
};

// Takes its dependency through a field instead of a constructor, which leads to a different error
// text that names the field.
struct FieldUser : Object, IInjectable {
    std::shared_ptr<IMissing> missing;
    BRIM_INJECT(missing)
};

} // namespace DiTest

using namespace DiTest;

// The second argument is the prefix that error messages put before the type name, as in
// 'DiTest.IMissing'. Ctor lists the parameter types of a constructor the container may call, and
// Implements lists the interfaces that BindInterfacesTo picks up. Chooser registers only its two
// constructors with parameters, and its default one still serves as the fallback.
BRIM_INTERFACE(IPlugin, "DiTest")
BRIM_INTERFACE(IMissing, "DiTest")
BRIM_INTERFACE(IFirst, "DiTest")
BRIM_INTERFACE(ISecond, "DiTest")
BRIM_TYPE(Plugin<0>, "DiTest", .Implements<IPlugin>())
BRIM_TYPE(Plugin<1>, "DiTest", .Implements<IPlugin>())
BRIM_TYPE(Plugin<2>, "DiTest", .Implements<IPlugin>())
BRIM_TYPE(Plugin<3>, "DiTest", .Implements<IPlugin>())
BRIM_TYPE(PluginHost, "DiTest", .Ctor<std::vector<std::shared_ptr<IPlugin>>>())
BRIM_TYPE(Dual, "DiTest", .Implements<IFirst, ISecond>())
BRIM_TYPE(Service, "DiTest")
BRIM_TYPE(DepA, "DiTest")
BRIM_TYPE(DepB, "DiTest")
BRIM_TYPE(Chooser, "DiTest", .Ctor<std::shared_ptr<DepA>>().Ctor<std::shared_ptr<DepA>, std::shared_ptr<DepB>>())
BRIM_TYPE(NeedsMissing, "DiTest", .Ctor<std::shared_ptr<IMissing>>())
BRIM_TYPE(Outermost, "DiTest", .Ctor<std::shared_ptr<NeedsMissing>>())
BRIM_TYPE(CycleA, "DiTest", .Ctor<std::shared_ptr<CycleB>>())
BRIM_TYPE(CycleB, "DiTest", .Ctor<std::shared_ptr<CycleA>>())
BRIM_TYPE(FieldUser, "DiTest")

namespace {

class DiContainerTest : public BrimTest::EngineTest {
protected:
    // GoogleTest builds a new fixture for each test, so each test starts with a container that has
    // no bindings from another.
    std::shared_ptr<DiContainer> container = DiContainer::Create();
};

// Reduces the objects to their ids in the same order, which makes a failed comparison readable.
std::vector<std::string> Ids(const std::vector<std::shared_ptr<IPlugin>>& plugins)
{
    std::vector<std::string> out;
    for (const auto& p : plugins) out.push_back(p->Id());
    return out;
}

TEST_F(DiContainerTest, ListsFollowBindingOrderLocalBindingsFirst)
{
    // The child looks in its own bindings first and then in those of its parent.
    auto child = DiContainer::Create(container);
    // Bound before everything else and still expected last, which shows that nearness to the
    // requesting container comes before the time of binding.
    container->Bind<IPlugin>().To<Plugin<0>>().AsSingle();
    child->Bind<IPlugin>().To<Plugin<2>>().AsSingle();
    child->Bind<IPlugin>().To<Plugin<1>>().AsSingle();
    child->Bind<IPlugin>().To<Plugin<3>>().AsSingle();
    child->Bind<PluginHost>().AsSingle();

    // The child's own three in the order they were bound, 2, 1, 3, and then the one from the
    // parent. The numbers are out of order so that sorting by type or name would fail.
    const std::vector<std::string> expected{"P2", "P1", "P3", "P0"};
    EXPECT_EQ(Ids(child->ResolveAll<IPlugin>()), expected);
    EXPECT_EQ(Ids(child->Resolve<PluginHost>()->plugins), expected);
    // The parent's own view has only its binding.
    EXPECT_EQ(Ids(container->ResolveAll<IPlugin>()), std::vector<std::string>{"P0"});
}

TEST_F(DiContainerTest, ScopesDecideHowManyObjectsThereAre)
{
    struct Case {
        const char* name;
        std::function<void(DiContainer&)> bind;
        // Compares the objects behind the two interfaces named in one Bind call.
        bool sameWithinStatement;
        // Compares one of them with the object from the separate Bind of the class itself.
        bool sameAcrossStatements;
    };
    // Transient makes an object per request, cached shares one per Bind statement, and single
    // shares one per concrete class across statements. The last row names no interfaces and takes
    // them from the registration of Dual.
    const Case cases[] = {
        {"transient",
         [](DiContainer& c) {
             c.Bind<IFirst, ISecond>().To<Dual>().AsTransient();
             c.Bind<Dual>().AsTransient();
         },
         false, false},
        {"cached",
         [](DiContainer& c) {
             c.Bind<IFirst, ISecond>().To<Dual>().AsCached();
             c.Bind<Dual>().AsCached();
         },
         true, false},
        {"single",
         [](DiContainer& c) {
             c.Bind<IFirst, ISecond>().To<Dual>().AsSingle();
             c.Bind<Dual>().AsSingle();
         },
         true, true},
        {"interfaces from the registry",
         [](DiContainer& c) {
             c.BindInterfacesTo<Dual>().AsSingle();
             c.Bind<Dual>().AsSingle();
         },
         true, true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto c = DiContainer::Create();
        tc.bind(*c);
        // The two interfaces are unrelated types, so both results are cast to the common class
        // before their identity is compared.
        auto first = std::dynamic_pointer_cast<Dual>(c->Resolve<IFirst>());
        auto second = std::dynamic_pointer_cast<Dual>(c->Resolve<ISecond>());
        auto self = c->Resolve<Dual>();
        // Two null pointers would compare equal and let a row pass, so they are ruled out first.
        ASSERT_TRUE(first && second && self);
        EXPECT_EQ(first == second, tc.sameWithinStatement);
        EXPECT_EQ(first == self, tc.sameAcrossStatements);
    }
}

// Wider constructors win, but only when every parameter can be supplied. With only B bound both
// registered constructors lack an A, so the choice falls back to the default one.
TEST_F(DiContainerTest, ChoosesTheWidestConstructorThatCanBeSatisfied)
{
    struct Case {
        const char* name;
        bool bindA;
        bool bindB;
        bool argumentB;
        int expected;
    };
    const Case cases[] = {
        {"nothing bound", false, false, false, 0},
        {"A bound", true, false, false, 1},
        {"A and B bound", true, true, false, 2},
        {"only B bound", false, true, false, 0},
        {"A bound, B as an argument", true, false, true, 2},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto c = DiContainer::Create();
        if (tc.bindA) c->Bind<DepA>().AsSingle();
        if (tc.bindB) c->Bind<DepB>().AsSingle();
        auto binder = c->Bind<Chooser>();
        // An explicit argument counts as a supplied parameter just as a binding does: A is bound,
        // B is passed in, and the constructor with two parameters is chosen.
        if (tc.argumentB) binder.WithArguments(std::make_shared<DepB>());
        EXPECT_EQ(c->Resolve<Chooser>()->used, tc.expected);
    }
}

TEST_F(DiContainerTest, MisconfigurationsNameTheTypes)
{
    struct Case {
        const char* name;
        std::function<void(DiContainer&)> act;
        // Every piece has to occur somewhere in the message; the wording between them is left
        // free.
        std::vector<std::string> fragments;
    };
    // Most rows fail while resolving, but BindInterfacesTo fails at the binding itself when the
    // class has no interfaces. An argument that no constructor takes is an error too, not silently
    // dropped, and so are two different sources for one single type. The path of a cycle ends with
    // the type it began with.
    const Case cases[] = {
        {"missing contract", [](DiContainer& c) { c.Resolve<IMissing>(); }, {"Unable to resolve 'DiTest.IMissing'"}},
        {"missing dependency two levels down",
         [](DiContainer& c) {
             c.Bind<NeedsMissing>();
             c.Bind<Outermost>();
             c.Resolve<Outermost>();
         },
         {"Unable to resolve 'DiTest.IMissing'", "while building 'DiTest.NeedsMissing'",
          "DiTest.Outermost -> DiTest.NeedsMissing"}},
        {"missing field", [](DiContainer& c) { c.Instantiate<FieldUser>(); },
         {"'DiTest.IMissing' for field 'missing'", "'DiTest.FieldUser'"}},
        {"two bindings where one is expected",
         [](DiContainer& c) {
             c.Bind<IPlugin>().To<Plugin<1>>();
             c.Bind<IPlugin>().To<Plugin<2>>();
             c.Resolve<IPlugin>();
         },
         {"Found 2 bindings of 'DiTest.IPlugin'"}},
        {"interface without a concrete class",
         [](DiContainer& c) {
             c.Bind<IPlugin>();
             c.Resolve<IPlugin>();
         },
         {"Cannot create 'DiTest.IPlugin'"}},
        {"argument that no parameter takes",
         [](DiContainer& c) {
             c.Bind<Service>().WithArguments(std::make_shared<DepB>());
             c.Resolve<Service>();
         },
         {"'DiTest.Service'", "'DiTest.DepB'"}},
        {"conflicting single bindings",
         [](DiContainer& c) {
             c.Bind<Service>().AsSingle();
             c.Bind<Service>().FromInstance(std::make_shared<Service>()).AsSingle();
             c.Resolve<Service>();
         },
         {"AsSingle", "'DiTest.Service'"}},
        {"interfaces of a class without any", [](DiContainer& c) { c.BindInterfacesTo<Service>(); },
         {"BindInterfacesTo<DiTest.Service>"}},
        {"circular dependency",
         [](DiContainer& c) {
             c.Bind<CycleA>().AsSingle();
             c.Bind<CycleB>().AsSingle();
             c.Resolve<CycleA>();
         },
         {"Circular dependency: DiTest.CycleA -> DiTest.CycleB -> DiTest.CycleA"}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto c = DiContainer::Create();
        try {
            tc.act(*c);
            // Reached only when nothing was thrown; without it a row that stopped failing would
            // pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const DiException& e) {
            for (const auto& fragment : tc.fragments) EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
    }
}

TEST_F(DiContainerTest, OptionalRequestsAndIfNotBound)
{
    // An optional request gives null where Resolve would throw.
    EXPECT_EQ(container->TryResolve<IMissing>(), nullptr);
    container->Bind<IPlugin>().To<Plugin<1>>().AsSingle();
    // The interface already has a binding by now, so this one is dropped and the list keeps its
    // single entry.
    container->Bind<IPlugin>().To<Plugin<2>>().AsSingle().IfNotBound();
    EXPECT_EQ(Ids(container->ResolveAll<IPlugin>()), std::vector<std::string>{"P1"});
    // The container offers itself.
    EXPECT_EQ(container->Resolve<DiContainer>(), container);
}

// Only bindings marked as non-lazy are built by Start, in the order they were bound. The first one
// is never requested, so its method must not run.
TEST_F(DiContainerTest, NonLazyBindingsAreBuiltAtStartInBindingOrder)
{
    std::vector<std::string> built;
    container->Bind<IPlugin>().To<Plugin<1>>().FromMethod([&] {
        built.push_back("lazy");
        return std::make_shared<Plugin<1>>();
    });
    container->Bind<Plugin<2>>().FromMethod([&] {
        built.push_back("second");
        return std::make_shared<Plugin<2>>();
    }).NonLazy();
    // The method may take the container as a parameter or none at all, and NonLazy may stand
    // before or after the scope.
    container->Bind<Plugin<3>>().FromMethod([&](DiContainer&) {
        built.push_back("third");
        return std::make_shared<Plugin<3>>();
    }).NonLazy().AsSingle();
    container->Start();
    // The extra parentheses keep the preprocessor from splitting the macro argument at the comma
    // inside the braces.
    EXPECT_EQ(built, (std::vector<std::string>{"second", "third"}));
}

} // namespace
