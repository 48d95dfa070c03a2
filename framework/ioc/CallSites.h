// Call sites: how one registration's instance is made and how long it lives.
#pragma once

#include "framework/ioc/ServiceTypes.h"

#include <memory>
#include <vector>

namespace Corvel::Ioc {

class ServiceProviderEngineScope;
class ICallSiteVisitor;

// Transient, Scope and Singleton sites wrap another site and decide how long its result lives; the
// other four produce the instance themselves.
enum class CallSiteKind : int { Transient = 0, Scope = 1, Singleton = 2, Activator = 3, Constructor = 4, Constant = 5, Factory = 6 };

// A site is a recipe and holds no per-request state: the scope comes in with each Accept call, so
// one site serves requests from many scopes.
class ICallSite {
public:
    virtual ~ICallSite() = default;
    // ApplyLifetime reads this to leave Constant sites without a lifetime wrapper.
    virtual CallSiteKind Kind() const = 0;
    // Hands the site to the visitor method for its concrete class. The scope is the one the
    // request came through; the visitor may go on with another, as the resolver does for
    // singletons.
    virtual ObjectPtr Accept(ICallSiteVisitor& visitor, ServiceProviderEngineScope& scope) = 0;
};

using CallSitePtr = std::shared_ptr<ICallSite>;

class ActivatorCallSite;
class ConstantCallSite;
class ConstructorCallSite;
class FactoryCallSite;
class ScopedCallSite;
class SingletonCallSite;
class TransientCallSite;

// A new kind of site needs a method here as well as its own Accept, and each visitor must then
// implement it.
class ICallSiteVisitor {
public:
    virtual ~ICallSiteVisitor() = default;
    virtual ObjectPtr VisitTransientCallSite(TransientCallSite& site, ServiceProviderEngineScope& scope) = 0;
    virtual ObjectPtr VisitScopedCallSite(ScopedCallSite& site, ServiceProviderEngineScope& scope) = 0;
    virtual ObjectPtr VisitSingletonCallSite(SingletonCallSite& site, ServiceProviderEngineScope& scope) = 0;
    virtual ObjectPtr VisitActivatorCallSite(ActivatorCallSite& site, ServiceProviderEngineScope& scope) = 0;
    virtual ObjectPtr VisitConstructorCallSite(ConstructorCallSite& site, ServiceProviderEngineScope& scope) = 0;
    virtual ObjectPtr VisitConstantCallSite(ConstantCallSite& site, ServiceProviderEngineScope& scope) = 0;
    virtual ObjectPtr VisitFactoryCallSite(FactoryCallSite& site, ServiceProviderEngineScope& scope) = 0;
};

// Used when the type has exactly one constructor and that constructor takes no parameters, so
// there is nothing to resolve first.
class ActivatorCallSite final : public ICallSite {
public:
    explicit ActivatorCallSite(TypeId implementationType) : implementationType(implementationType) {}
    CallSiteKind Kind() const override { return CallSiteKind::Activator; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitActivatorCallSite(*this, s); }
    TypeId implementationType;
};

// Returns an object that already exists. It is never wrapped for a lifetime, so scopes neither
// cache nor capture it.
class ConstantCallSite final : public ICallSite {
public:
    explicit ConstantCallSite(ObjectPtr instance) : implementationInstance(std::move(instance)) {}
    // A constant that refers back to its own container; held weakly so the container
    // does not keep itself alive.
    static std::shared_ptr<ConstantCallSite> Weak(const ObjectPtr& instance)
    {
        // The strong pointer stays null so that Instance() falls through to the weak one.
        auto site = std::make_shared<ConstantCallSite>(nullptr);
        site->weakInstance = instance;
        return site;
    }
    CallSiteKind Kind() const override { return CallSiteKind::Constant; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitConstantCallSite(*this, s); }
    // The strong pointer wins when set. Otherwise the result is null once the weakly held object
    // is gone.
    ObjectPtr Instance() const { return implementationInstance ? implementationInstance : weakInstance.lock(); }
    ObjectPtr implementationInstance;
    std::weak_ptr<Engine::Object> weakInstance;
};

class ConstructorCallSite final : public ICallSite {
public:
    ConstructorCallSite(const Engine::ConstructorInfo* constructorInfo, std::vector<TypeId> serviceTypes, TypeId implementationType)
        : constructorInfo(constructorInfo), serviceTypes(std::move(serviceTypes)), implementationType(implementationType) {}
    CallSiteKind Kind() const override { return CallSiteKind::Constructor; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitConstructorCallSite(*this, s); }
    // Not owned: the constructor record must outlive the site.
    const Engine::ConstructorInfo* constructorInfo;
    // In parameter order, since the resolver turns entry n into argument n.
    std::vector<TypeId> serviceTypes;
    TypeId implementationType;
};

class FactoryCallSite final : public ICallSite {
public:
    FactoryCallSite(ServiceFactory factory, TypeId implementationType)
        : implementationFactory(std::move(factory)), implementationType(implementationType) {}
    CallSiteKind Kind() const override { return CallSiteKind::Factory; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitFactoryCallSite(*this, s); }
    ServiceFactory implementationFactory;
    // Does not affect what the factory makes; the resolver uses it to detect a factory that asks
    // for its own type again.
    TypeId implementationType;
};

// Wraps the site that makes the instance and adds the key under which a scope remembers the
// result.
class ScopedCallSite : public ICallSite {
public:
    ScopedCallSite(CallSitePtr callSite, TypeId cacheKey) : CallSite(std::move(callSite)), CacheKey(cacheKey) {}
    CallSiteKind Kind() const override { return CallSiteKind::Scope; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitScopedCallSite(*this, s); }
    CallSitePtr CallSite;
    // The implementation type, so two abstractions bound to one registration share one instance
    // per scope.
    TypeId CacheKey;
};

// Derives from the scoped site so the resolver can run both through the same cache code. Kind and
// Accept must both be overridden, or the visitor would treat it as scoped and cache it in the
// asking scope.
class SingletonCallSite final : public ScopedCallSite {
public:
    using ScopedCallSite::ScopedCallSite;
    CallSiteKind Kind() const override { return CallSiteKind::Singleton; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitSingletonCallSite(*this, s); }
};

// Carries no cache key because its result is never stored for reuse.
class TransientCallSite final : public ICallSite {
public:
    explicit TransientCallSite(CallSitePtr callSite) : CallSite(std::move(callSite)) {}
    CallSiteKind Kind() const override { return CallSiteKind::Transient; }
    ObjectPtr Accept(ICallSiteVisitor& v, ServiceProviderEngineScope& s) override { return v.VisitTransientCallSite(*this, s); }
    CallSitePtr CallSite;
};

} // namespace Corvel::Ioc
