/*
 * Asks a provider for the read-only list of an element type known only at run time; the required
 * form throws when the answer is empty.
 */
#include "framework/ioc/ServiceProviderExtension.h"

namespace Corvel::Ioc {

namespace {

ObjectPtr ListOf(IServiceProvider& provider, TypeId element)
{
    // The open list type, taken once from a closed one and then closed again over each element.
    static const TypeId definition = Engine::TypeOf<Engine::IReadOnlyList<Engine::Object>>()->GenericTypeDefinition();
    return provider.GetService(Engine::TypeRegistry::MakeGenericType(definition, {element}));
}

} // namespace

ObjectPtr GetServices(IServiceProvider& provider, TypeId serviceType) { return ListOf(provider, serviceType); }

ObjectPtr GetRequiredServices(IServiceProvider& provider, TypeId serviceType)
{
    ObjectPtr services = GetServices(provider, serviceType);
    if (!services) detail::ThrowMissing(serviceType);
    return services;
}

} // namespace Corvel::Ioc
