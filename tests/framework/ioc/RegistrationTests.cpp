/*
 * Checks what the container accepts, refuses and removes before any question of building services.
 * An entry is identified by its implementation type, and its bindings decide under which
 * abstractions it can be requested. A refused registration must leave the container as it was,
 * which the tests confirm through the count and the lists served afterwards. A new container
 * starts at a count of 3, so the expected counts are that number plus the accepted entries.
 */
#include "engine/types/Exceptions.h"
#include "framework/ioc/ServiceContainer.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"
#include "tests/framework/ioc/TestServices.h"

#include <gtest/gtest.h>

using namespace Corvel::Ioc;
using namespace IocTest;
using Engine::TypeOf;

TEST(Registration, ANewContainerHoldsItselfThreeTimes)
{
    ServiceContainer c;
    EXPECT_EQ(c.Count(), 3);
    // The built-in services resolve to the object behind Engine(), not to the local variable c.
    EXPECT_EQ(GetService<IServiceContainer>(c).get(), c.Engine().get());
    // The cast brings both sides to the same interface type before the addresses are compared.
    EXPECT_EQ(GetService<IServiceProvider>(c).get(), static_cast<IServiceProvider*>(c.Engine().get()));
    for (TypeId builtIn : {TypeOf<IServiceProvider>(), TypeOf<IServiceContainer>(), TypeOf<IServiceScopeFactory>()}) {
        // The binding list is empty, so the refusal can only come from the implementation type.
        ServiceDescriptor d(ServiceLifetime::Singleton, builtIn, {});
        EXPECT_NE(ErrorOf([&] { c.AddService(d); }).find("already contains a service with the same type"), std::string::npos);
    }
}

TEST(Registration, OneEntryPerImplementationType)
{
    ServiceContainer c;
    AddSingletonService<A, IA>(c);
    // Another lifetime does not make it another entry: A is already registered, so the second call
    // fails and the count stays at 3 + 1 = 4.
    const std::string error = ErrorOf([&] { AddTransientService<A, IA>(c); });
    EXPECT_EQ(error, "Unable to add a new service of type 'IocTest.A'. The service container already contains a service "
                     "with the same type.");
    EXPECT_EQ(c.Count(), 4);
}

TEST(Registration, ExclusiveBindingTable)
{
    const std::string reserved = "because the abstraction is already reserved by another service and marked as exclusive.";
    const std::string taken = "because the abstraction is already reserved by other services.";
    struct Case {
        const char* name;
        ServiceBindingOptions first;
        ServiceBindingOptions second;
        std::string error; // empty: both accepted
    };
    // The first registration decides the message. If it was exclusive, the abstraction is reserved
    // whatever the second one asks for. If it was not, only an exclusive second one is refused,
    // because others already hold the abstraction.
    const Case cases[] = {
        {"none then none", ServiceBindingOptions::None, ServiceBindingOptions::None, ""},
        {"exclusive then none", ServiceBindingOptions::Exclusive, ServiceBindingOptions::None, reserved},
        {"none then exclusive", ServiceBindingOptions::None, ServiceBindingOptions::Exclusive, taken},
        {"exclusive then exclusive", ServiceBindingOptions::Exclusive, ServiceBindingOptions::Exclusive, reserved},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each row needs a container of its own, since bindings left by an earlier row would
        // change the outcome.
        ServiceContainer c;
        AddSingletonService<A, IA>(c, k.first);
        std::string error = ErrorOf([&] { AddSingletonService<A2, IA>(c, k.second); });
        if (k.error.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(GetServices<IA>(c)->size(), 2u);
        } else {
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
            EXPECT_NE(error.find("'IocTest.A2'"), std::string::npos);
            EXPECT_NE(error.find("'IocTest.IA'"), std::string::npos);
            // Three built-in entries plus the first registration: the refused one was not counted.
            EXPECT_EQ(c.Count(), 4);
        }
    }
}

TEST(Registration, ADescriptorWithAConflictingSecondBindingChangesNothing)
{
    ServiceContainer c;
    AddSingletonService<A, IA>(c);
    AddSingletonService<A2, IA>(c);
    AddSingletonService<B, IB>(c, ServiceBindingOptions::Exclusive);
    // The binding to IA alone would be accepted, but IB is held exclusively. Bindings applied one
    // by one would leave a third entry under IA before the failure, so they must all be checked
    // first.
    ServiceDescriptor both(ServiceLifetime::Singleton, TypeOf<Tracked>(),
                           {{TypeOf<IA>(), ServiceBindingOptions::None}, {TypeOf<IB>(), ServiceBindingOptions::None}});
    EXPECT_THROW(c.AddService(both), Engine::InvalidOperationException);
    // The three built-in entries and the three registrations above, with nothing added by the
    // refused descriptor.
    EXPECT_EQ(c.Count(), 6);
    auto as = GetServices<IA>(c);
    ASSERT_EQ(as->size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<A>((*as)[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<A2>((*as)[1]));
}

TEST(Registration, RemoveNeedsAnEqualDescriptor)
{
    ServiceContainer c;
    auto instance = std::make_shared<A>();
    // Two bindings with different options, so that a change of order and a change of option can
    // each be tried alone.
    const std::vector<ServiceBinding> bindings = {{TypeOf<IA>(), ServiceBindingOptions::Exclusive},
                                                  {TypeOf<Engine::Object>(), ServiceBindingOptions::None}};
    c.AddService(ServiceDescriptor(instance, bindings));
    struct Case {
        const char* name;
        ServiceDescriptor descriptor;
        bool removed;
    };
    const std::vector<ServiceBinding> swapped = {bindings[1], bindings[0]};
    const std::vector<ServiceBinding> otherOption = {{TypeOf<IA>(), ServiceBindingOptions::None}, bindings[1]};
    // The equal descriptor has to be the last row, because it really removes the entry and later
    // rows would find nothing to compare with.
    Case cases[] = {
        {"bindings in another order", ServiceDescriptor(instance, swapped), false},
        {"another binding option", ServiceDescriptor(instance, otherOption), false},
        {"another instance", ServiceDescriptor(std::make_shared<A>(), bindings), false},
        {"equal", ServiceDescriptor(instance, bindings), true},
    };
    for (Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(c.RemoveService(k.descriptor), k.removed);
    }
    // Removing the exclusive entity frees the abstraction.
    EXPECT_NO_THROW((AddSingletonService<A2, IA>(c)));
}

TEST(Registration, EmptyBindingsAreCountedButReachNothing)
{
    ServiceContainer c;
    c.AddService(ServiceDescriptor(ServiceLifetime::Singleton, TypeOf<A>(), {}));
    // The entry takes part in the count, but no abstraction leads to it, so the request below
    // comes back empty.
    EXPECT_EQ(c.Count(), 4);
    EXPECT_FALSE(GetService<IA>(c));
}

TEST(Registration, BindingOneAbstractionTwiceInOneDescriptorKeepsTheEntityOnce)
{
    ServiceContainer c;
    c.AddService(ServiceDescriptor(ServiceLifetime::Singleton, TypeOf<A>(),
                                   {{TypeOf<IA>(), ServiceBindingOptions::None}, {TypeOf<IA>(), ServiceBindingOptions::None}}));
    // The same abstraction is listed twice in one descriptor, yet the list serves the entity once.
    EXPECT_EQ(GetServices<IA>(c)->size(), 1u);
}

TEST(Registration, FluentFormsAndTheImplementationTypeTheyRegister)
{
    ServiceContainer c;
    ObjectPtr asObject = std::make_shared<A2>();
    // AsSingleton is what performs the registration, here under the runtime type A2. A second
    // instance of the same class therefore collides in the next statement.
    CreateService(c, asObject).BindTo<IA>().AsSingleton();
    EXPECT_THROW(CreateService(c, ObjectPtr(std::make_shared<A2>())).BindTo<IA>().AsSingleton(), Engine::InvalidOperationException)
        << "the untyped form registers the runtime type A2";

    // The typed form registers T, whatever the instance's class.
    CreateService<IA>(c, std::make_shared<A>()).BindTo<IB>().AsSingleton();
    // The line above registered its instance under IA and not under the class A, so a second
    // registration of IA is refused.
    EXPECT_THROW(CreateService<IA>(c).AsSingleton(), Engine::InvalidOperationException) << "IA is taken by the typed form";

    // A descriptor changed after Apply does not change the registered entity.
    auto fluent = CreateService(c, TypeOf<B>());
    // AsTransient registers the descriptor as it stands. The later BindTo changes only the
    // builder's own descriptor, so a request for IC finds nothing.
    fluent.BindTo<IB>().AsTransient();
    fluent.BindTo<IC>();
    EXPECT_FALSE(c.GetService(TypeOf<IC>()));
}

TEST(Registration, AfterDisposalAddingFails)
{
    ServiceContainer c;
    c.Dispose();
    const std::string error = ErrorOf([&] { AddSingletonService<A, IA>(c); });
    EXPECT_NE(error.find("IServiceContainer"), std::string::npos);
    // The count can still be read after disposal, and the failed call has not changed it.
    EXPECT_EQ(c.Count(), 3);
}
