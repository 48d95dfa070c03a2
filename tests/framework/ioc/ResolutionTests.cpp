/*
 * Follows a request from the container to the finished service: which registration answers, which
 * constructor is chosen, where the instance is kept and when it is disposed. A missing service
 * comes back as an empty pointer, while the "required" forms turn the same case into an error with
 * a fixed text. Scoped instances belong to the scope that built them and singletons to the root,
 * which decides the order of disposal. Expected error texts are compared by wording, so a changed
 * message breaks these tests.
 */
#include "engine/types/Exceptions.h"
#include "framework/ioc/ServiceContainer.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"
#include "tests/framework/ioc/TestServices.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Corvel::Ioc;
using namespace IocTest;
using Engine::TypeOf;

namespace {

// Disposes the container at the end of a test so services that hold it are released.
struct Container {
    ServiceContainer c;
    explicit Container(std::shared_ptr<ServiceContainerOptions> options = nullptr) : c(std::move(options)) {}
    // Running in the destructor, the disposal also happens when a failed ASSERT leaves the test
    // early.
    ~Container() { c.Dispose(); }
};

} // namespace

TEST(Resolution, TheSingleRequestServesTheLastBoundAndTheListServesAllInOrder)
{
    Container k;
    AddSingletonService<A, IA>(k.c);
    AddSingletonService<A2, IA>(k.c);
    // A2 was bound last, so it answers the single request; the list below keeps the order of
    // registration.
    EXPECT_TRUE(std::dynamic_pointer_cast<A2>(GetService<IA>(k.c)));
    auto all = GetServices<IA>(k.c);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<A>((*all)[0]));
    EXPECT_EQ((*all)[1], GetService<IA>(k.c)) << "the singleton is shared";
    // An abstraction without bindings gives an empty pointer, so callers must test it before
    // reading the size. The required form reports the same case as an error.
    EXPECT_FALSE(GetServices<IB>(k.c)) << "none, not an empty list";
    EXPECT_EQ(ErrorOf([&] { GetRequiredServices<IB>(k.c); }), "There is no service of type 'IocTest.IB'.");
    EXPECT_TRUE(GetServices(k.c, TypeOf<IA>())) << "the untyped list form";
}

TEST(Resolution, ConstructorChoiceTable)
{
    // One row of the table: what is registered besides the service under IC, and either the
    // expected error or a check of the built object.
    struct Case {
        const char* name;
        bool registerB;
        bool allowDefaults;
        std::function<void(IServiceContainer&)> registerC;
        std::string error;                               // part of the error text, empty for success
        std::function<void(const std::shared_ptr<IC>&)> check;
    };
    // The longest constructor whose parameters can all be supplied wins. Two satisfiable
    // constructors of the same length are ambiguous. When none can be satisfied the request fails,
    // unless defaults are allowed, in which case the parameter is passed as empty.
    const Case cases[] = {
        {"(A,B) and (A), B missing: the one-parameter constructor", false, false,
         [](IServiceContainer& c) { AddTransientService<NeedsAB, IC>(c); }, "",
         [](const std::shared_ptr<IC>& ic) {
             auto n = std::dynamic_pointer_cast<NeedsAB>(ic);
             ASSERT_TRUE(n);
             EXPECT_TRUE(n->a);
             EXPECT_FALSE(n->b);
         }},
        {"(A,B) and (A), B registered: the two-parameter one", true, false,
         [](IServiceContainer& c) { AddTransientService<NeedsAB, IC>(c); }, "",
         [](const std::shared_ptr<IC>& ic) { EXPECT_TRUE(std::dynamic_pointer_cast<NeedsAB>(ic)->b); }},
        {"(A) and (B), both registered: ambiguous", true, false,
         [](IServiceContainer& c) { AddTransientService<EitherAB, IC>(c); },
         "Unable to activate type 'IocTest.EitherAB'. The following constructors are ambiguous:\nVoid .ctor(IocTest.IA)\n"
         "Void .ctor(IocTest.IB)",
         nullptr},
        {"(A) with nothing for A", false, false,
         [](IServiceContainer& c) {
             AddTransientService<OnlyA, IC>(c);
         },
         "No constructor for type 'IocTest.OnlyA' can be instantiated using services from the service container and default values.",
         nullptr},
        {"(A) with nothing for A, defaults allowed", false, true,
         [](IServiceContainer& c) { AddTransientService<OnlyA, IC>(c); }, "",
         [](const std::shared_ptr<IC>& ic) { EXPECT_FALSE(std::dynamic_pointer_cast<OnlyA>(ic)->a); }},
        {"an interface registered as implementation", false, false,
         [](IServiceContainer& c) { c.AddService(ServiceDescriptor(ServiceLifetime::Singleton, TypeOf<IC>(), {{TypeOf<IC>(), ServiceBindingOptions::None}})); },
         "A suitable constructor for type 'IocTest.IC' could not be located.", nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto options = std::make_shared<ServiceContainerOptions>();
        // Must be set on the options before the container is built from them.
        options->AllowToInjectDefaults = k.allowDefaults;
        Container box(options);
        // The row's name decides whether A is registered: names containing "nothing for A" leave
        // it out. Renaming a row can therefore change what it tests.
        bool aRegistered = std::string(k.name).find("nothing for A") == std::string::npos;
        if (aRegistered) AddSingletonService<A, IA>(box.c);
        if (k.registerB) AddSingletonService<B, IB>(box.c);
        k.registerC(box.c);
        if (!k.error.empty()) {
            // The text after << is produced only when the check fails, so the extra request in it
            // does not run in a passing test.
            EXPECT_NE(ErrorOf([&] { box.c.GetService(TypeOf<IC>()); }).find(k.error), std::string::npos)
                << ErrorOf([&] { box.c.GetService(TypeOf<IC>()); });
            // A failed build stores nothing: the next request fails again.
            EXPECT_NE(ErrorOf([&] { box.c.GetService(TypeOf<IC>()); }), "");
        } else {
            auto ic = GetService<IC>(box.c);
            ASSERT_TRUE(ic);
            k.check(ic);
        }
    }
}

TEST(Resolution, AListParameterReceivesEveryBindingInOrder)
{
    Container k;
    AddSingletonService<A, IA>(k.c);
    // Bound with another lifetime than the first one on purpose: the list follows the order of
    // binding, not the lifetime.
    AddTransientService<A2, IA>(k.c);
    AddTransientService<AllAs, IC>(k.c);
    auto all = std::dynamic_pointer_cast<AllAs>(GetService<IC>(k.c));
    ASSERT_TRUE(all);
    ASSERT_EQ(all->all.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<A>(all->all[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<A2>(all->all[1]));
}

TEST(Resolution, ACycleNamesItsChain)
{
    Container k;
    // Each of the two is built from the other. The request names an interface, but the chain in
    // the message lists the implementation types, from X over Y back to X.
    AddSingletonService<X, IX>(k.c);
    AddSingletonService<Y, IY>(k.c);
    EXPECT_EQ(ErrorOf([&] { k.c.GetService(TypeOf<IX>()); }),
              "A circular dependency was detected for the service of type 'IocTest.X'.\nIocTest.X ->\nIocTest.Y ->\nIocTest.X");
}

TEST(Resolution, AFactoryThatAsksForItselfIsACycleNotAStackOverflow)
{
    Container k;
    AddSingletonService<A, IA>(k.c, [](IServiceProvider& p) -> std::shared_ptr<A> {
        // The factory asks for the service it is building. Factory calls must count in the chain
        // as constructors do, so the inner request fails with the chain A -> A instead of calling
        // the factory again.
        p.GetService(TypeOf<IA>());
        return std::make_shared<A>();
    });
    EXPECT_EQ(ErrorOf([&] { k.c.GetService(TypeOf<IA>()); }),
              "A circular dependency was detected for the service of type 'IocTest.A'.\nIocTest.A ->\nIocTest.A");
}

TEST(Resolution, AFactoryReturningNoneIsMissing)
{
    Container k;
    // The entry exists, but its factory gives nothing. The plain request passes the empty pointer
    // on, and the required form reports it just as if nothing were registered.
    AddSingletonService<A, IA>(k.c, [](IServiceProvider&) -> std::shared_ptr<A> { return nullptr; });
    EXPECT_FALSE(k.c.GetService(TypeOf<IA>()));
    EXPECT_EQ(ErrorOf([&] { GetRequiredService<IA>(k.c); }), "There is no service of type 'IocTest.IA'.");
}

TEST(Resolution, ScopesCacheAndDisposeInReverseOrder)
{
    std::vector<std::string> disposed;
    // The services report their disposal through this global pointer to a local list, so it must
    // be set back to null before the list goes away.
    g_disposed = &disposed;
    {
        Container k;
        AddScopedService<Tracked, IA>(k.c);
        AddSingletonService<TrackedB, IB>(k.c);
        // The first instance built in the root scope. Its place at the start of the build order
        // makes it the last one disposed at the end.
        auto onContainer = GetService<IA>(k.c);
        EXPECT_EQ(onContainer, GetService<IA>(k.c)) << "the container's requests use the root scope";

        auto scope = k.c.CreateScope();
        auto first = GetService<IA>(*scope);
        EXPECT_EQ(first, GetService<IA>(*scope));
        EXPECT_NE(first, onContainer);
        // The first request for the singleton comes through the scope, yet the root keeps the
        // instance, so disposing the scope must not touch it.
        auto singletonFromScope = GetService<IB>(*scope);
        EXPECT_EQ(singletonFromScope, GetService<IB>(k.c)) << "singletons live in the root";
        // Renamed so that the disposal list can tell the scope's instance from the root's, which
        // reports as "tracked".
        std::dynamic_pointer_cast<Tracked>(first)->name = "scoped";
        scope->Dispose();
        EXPECT_EQ(disposed, (std::vector<std::string>{"scoped"})) << "the singleton is not the scope's";
        EXPECT_EQ(ErrorOf([&] { scope->GetService(TypeOf<IA>()); }).find("IServiceProvider") != std::string::npos, true);
        scope->Dispose(); // again: nothing
        EXPECT_EQ(disposed.size(), 1u);
        // Leaves the list empty for the container's own disposal, which runs at the closing brace
        // below.
        disposed.clear();
    }
    // The root scope disposed the container's scoped instance after the singleton built later.
    EXPECT_EQ(disposed, (std::vector<std::string>{"trackedB", "tracked"}));
    g_disposed = nullptr;
}

TEST(Resolution, AnInstanceIsNeverDisposedByTheContainer)
{
    std::vector<std::string> disposed;
    g_disposed = &disposed;
    {
        Container k;
        AddSingletonService<Tracked, IA>(k.c, std::make_shared<Tracked>());
        // Requested once, so the instance has been served and still must not be disposed: it was
        // handed in, not built by the container.
        GetService<IA>(k.c);
    }
    EXPECT_TRUE(disposed.empty());
    g_disposed = nullptr;
}

TEST(Resolution, DisposedContainerAndScopeRefuseRequests)
{
    // A bare container, because this test calls Dispose itself and goes on using the object. Both
    // requests then fail with a text that names the container's interface.
    ServiceContainer c;
    auto scope = c.CreateScope();
    c.Dispose();
    EXPECT_NE(ErrorOf([&] { c.GetService(TypeOf<IA>()); }).find("IServiceContainer"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { c.CreateScope(); }).find("IServiceContainer"), std::string::npos);
}

TEST(Resolution, ConcurrentSingletonRequestsBuildOneInstance)
{
    Container k;
    AddSingletonService<A, IA>(k.c);
    // Sized in advance so that each thread writes to an element of its own; the vector needs no
    // lock and is read only after the joins.
    std::vector<std::shared_ptr<IA>> seen(8);
    std::vector<std::thread> threads;
    // The index is captured by value, since the loop variable moves on while the threads are
    // running.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[static_cast<std::size_t>(i)] = GetService<IA>(k.c); });
    for (auto& t : threads) t.join();
    // If two threads had each built an instance, at least one pointer would differ from the first.
    for (const auto& s : seen) EXPECT_EQ(s, seen[0]);
}
