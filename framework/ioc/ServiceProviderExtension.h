// Typed requests on any service provider (a container, its engine or a scope).
#pragma once

#include "engine/types/Exceptions.h"
#include "framework/ioc/ServiceTypes.h"
#include "framework/ioc/TypeNameHelper.h"

#include <optional>
#include <vector>

namespace Corvel::Ioc {

namespace detail {
[[noreturn]] inline void ThrowMissing(TypeId type)
{
    throw Engine::InvalidOperationException("There is no service of type '" + TypeNameHelper::GetTypeDisplayName(type) + "'.");
}
} // namespace detail

// The object requested for T when it is a T; empty otherwise.
template <class T>
std::shared_ptr<T> GetService(IServiceProvider& provider)
{
    return std::dynamic_pointer_cast<T>(provider.GetService(Engine::TypeOf<T>()));
}

template <class T>
std::shared_ptr<T> GetRequiredService(IServiceProvider& provider)
{
    auto service = GetService<T>(provider);
    if (!service) detail::ThrowMissing(Engine::TypeOf<T>());
    return service;
}

inline ObjectPtr GetRequiredService(IServiceProvider& provider, TypeId serviceType)
{
    ObjectPtr service = provider.GetService(serviceType);
    if (!service) detail::ThrowMissing(serviceType);
    return service;
}

// Every object bound to T, first bound first; empty (not an empty list) when none is.
template <class T>
std::optional<std::vector<std::shared_ptr<T>>> GetServices(IServiceProvider& provider)
{
    auto array = std::dynamic_pointer_cast<Engine::ObjectArray>(provider.GetService(Engine::TypeOf<Engine::IReadOnlyList<T>>()));
    if (!array) return std::nullopt;
    std::vector<std::shared_ptr<T>> out;
    out.reserve(array->items.size());
    for (const auto& item : array->items) out.push_back(std::dynamic_pointer_cast<T>(item));
    return out;
}

// Untyped list form: `serviceType` is the element type.
ObjectPtr GetServices(IServiceProvider& provider, TypeId serviceType);

template <class T>
std::vector<std::shared_ptr<T>> GetRequiredServices(IServiceProvider& provider)
{
    auto services = GetServices<T>(provider);
    if (!services) detail::ThrowMissing(Engine::TypeOf<T>());
    return *services;
}

ObjectPtr GetRequiredServices(IServiceProvider& provider, TypeId serviceType);

} // namespace Corvel::Ioc
