/*
 * Creates services from registered records and starts them one at a time, each start waiting for
 * the report of the service before it. Apply() builds queue_ from services_, sorts it and calls
 * StartNext(), which hands the front entry two callbacks. Completion or a warning leads through
 * Complete() back to StartNext() until the queue is empty; another status leaves the rest
 * unstarted. Set the queue's callbacks before Apply(): services that report at once run the whole
 * chain, completion callback included, before it returns.
 */
#include "framework/startup/InitializationQueue.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/Extensions.h"
#include "framework/ioc/ServiceRegistration.h"
#include "framework/startup/Services.h"

#include <algorithm>

namespace Modules::General {

using Corvel::CustomDebug;

const char* ToString(InitializationStatus status)
{
    switch (status) {
    case InitializationStatus::None: return "None";
    case InitializationStatus::Success: return "Success";
    case InitializationStatus::Failed: return "Failed";
    case InitializationStatus::Warning: return "Warning";
    }
    // Reached for a number outside the enum, such as 7 cast to InitializationStatus. With no
    // default case, compilers can warn when a new enumerator is not handled above.
    return "Unknown";
}

// ---------------------------------------------------------------- configuration

const InitializationQueueConfiguration::ServiceBinding* InitializationQueueConfiguration::GetBinding(Engine::TypeId type) const
{
    if (!type) return nullptr;
    const std::string name = type->AssemblyQualifiedName();
    // Only the exact assembly-qualified text matches. The result points into serviceBindings, so
    // adding or removing bindings can leave it dangling.
    for (const auto& b : serviceBindings)
        if (b.serviceClass == name) return &b;
    return nullptr;
}

void InitializationQueueConfiguration::AddBinding(const std::string& serviceClass, Engine::GameObject* serviceTemplate,
                                                  std::shared_ptr<Engine::ScriptableObject> serviceAsset)
{
    // An existing binding is overwritten in place and keeps its position, so a class name is not
    // added twice through this method.
    for (auto& b : serviceBindings)
        if (b.serviceClass == serviceClass) {
            b.serviceTemplate = serviceTemplate;
            b.serviceAsset = std::move(serviceAsset);
            return;
        }
    if (serviceClass.empty()) return;
    serviceBindings.push_back({serviceClass, Engine::Handle<Engine::GameObject>(serviceTemplate), std::move(serviceAsset)});
}

void InitializationQueueConfiguration::RemoveBinding(Engine::TypeId type)
{
    const ServiceBinding* found = GetBinding(type);
    if (!found) return;
    // GetBinding returns an address inside the vector, so subtracting data() gives the index: the
    // third binding yields 2.
    serviceBindings.erase(serviceBindings.begin() + (found - serviceBindings.data()));
}

// ---------------------------------------------------------------- queue

namespace {

// Returns a reference to the pointer itself, so that Instance() and ResetForTests() can assign it.
InitializationQueue*& QueuePointer()
{
    static InitializationQueue* queue = nullptr;
    return queue;
}

// A configured class name: first a class of the framework's own module by that full
// name, then the name exactly as written, so an assembly-qualified name finds a class of
// that module only.
Engine::TypeId ResolveClass(const std::string& serviceClass)
{
    if (serviceClass.find(',') == std::string::npos) {
        const std::string& frameworkModule = Engine::TypeOf<InitializationQueueConfiguration>()->Assembly();
        if (Engine::TypeId t = Engine::TypeRegistry::FindByFullName(serviceClass); t && t->Assembly() == frameworkModule) return t;
    }
    return Engine::TypeRegistry::FindByName(serviceClass);
}

} // namespace

InitializationQueue& InitializationQueue::Instance()
{
    if (!QueuePointer()) {
        QueuePointer() = new InitializationQueue();
        // The container is fetched once, when the queue is created, and serves every later run of
        // that queue.
        QueuePointer()->defaultContainer_ = Services::Container();
    }
    return *QueuePointer();
}

void InitializationQueue::ResetForTests()
{
    delete QueuePointer();
    QueuePointer() = nullptr;
}

InitializationQueue& InitializationQueue::SetOnComplete(std::function<void()> callback)
{
    onComplete_ = std::move(callback);
    return *this;
}

InitializationQueue& InitializationQueue::SetOnError(
    std::function<void(IInitializableService*, Engine::ObjectPtr, InitializationStatus)> callback)
{
    onError_ = std::move(callback);
    return *this;
}

InitializationQueue& InitializationQueue::AddService(Engine::TypeId type, Engine::GameObject* serviceTemplate,
                                                      std::shared_ptr<Engine::ScriptableObject> serviceAsset)
{
    const auto* attribute = type ? type->GetAttribute<InitQueueServiceAttribute>() : nullptr;
    if (!attribute)
        throw Engine::ArgumentException("Type " + (type ? type->Name() : std::string("null")) +
                                        " must implement by InitQueueServiceAttribute attribute!");
    // Order and interface are copied out of the attribute here; sorting and registration later
    // read the record alone.
    services_.push_back({type, attribute->Order(), attribute->BindTo(), Engine::Handle<Engine::GameObject>(serviceTemplate),
                         std::move(serviceAsset), nullptr});
    return *this;
}

void InitializationQueue::Apply(const InitializationQueueConfiguration& configuration)
{
    for (const auto& binding : configuration.ServiceBindings()) {
        Engine::TypeId type = ResolveClass(binding.serviceClass);
        if (!type) {
            CustomDebug::LogError("Type " + binding.serviceClass + " doesn't exists. Check your Initialization Queue Configurator");
            continue;
        }
        // A class without the attribute ends Apply before anything is created or
        // started; the records registered before it stay for a later Apply().
        AddService(type, binding.serviceTemplate.Get(), binding.serviceAsset);
    }
    Apply();
}

void InitializationQueue::Apply()
{
    queue_.clear();
    complete_ = false;
    stopped_ = false;
    // Callbacks compare their captured number with this one. After a second Apply() it is 2, so a
    // late report from run 1 returns without touching the new queue.
    ++generation_;
    // Works on copies, so services_ keeps its records without instances and another Apply() starts
    // from the same list. A template wins over an asset, and with neither the class is
    // instantiated. A record that yields no object is left out of this run while the others
    // continue.
    for (const InitializableService& record : services_) {
        InitializableService entry = record;
        if (Engine::GameObject* serviceTemplate = record.serviceTemplate.Get()) {
            Engine::GameObject* copy = Engine::Instantiate(serviceTemplate);
            if (!copy) continue;
            // Keeps the copy alive across scene loads, since the service lives on its game object.
            Engine::DontDestroyOnLoad(copy);
            Engine::Component* component = copy->GetComponent(record.serviceType);
            if (!component) continue;
            entry.registerable = component->shared_from_this();
        } else if (record.serviceAsset) {
            entry.registerable = record.serviceAsset;
        } else {
            entry.registerable = record.serviceType->CreateInstance();
            if (!entry.registerable) continue;
        }
        queue_.push_back(std::move(entry));
    }
    // Lower numbers start first: orders 5, -1 and 2 run as -1, 2, 5. std::sort is not stable, so
    // equal orders have no guaranteed sequence; give services that need each other distinct
    // orders.
    std::sort(queue_.begin(), queue_.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    StartNext();
}

void InitializationQueue::StartNext()
{
    if (queue_.empty()) {
        // Set before the callback, so that a callback asking IsComplete() gets true. An Apply()
        // with nothing to start also ends here at once.
        complete_ = true;
        if (onComplete_) onComplete_();
        return;
    }
    InitializableService record = std::move(queue_.front());
    // The entry leaves the queue before its service starts, because a service reporting at once
    // re-enters StartNext() and must find its successor at the front.
    queue_.erase(queue_.begin());
    onServicePreInit_.Emit(record.registerable);
    auto* service = dynamic_cast<IInitializableService*>(record.registerable.get());
    // An object without the start contract has nothing to wait for and counts as completed,
    // including its registration.
    if (!service) {
        Complete(record);
        return;
    }
    const int generation = generation_;
    // Shared by the three lambdas below, so the first report wins and later ones are ignored.
    auto reported = std::make_shared<bool>(false);
    // The captured record shares ownership of the object, which keeps the raw service pointer
    // valid for late reports.
    auto fail = [this, record, generation, reported, service](const std::string& what) {
        if (generation != generation_ || *reported) return;
        *reported = true;
        CustomDebug::LogError("[InitializationQueue] " + record.serviceType->FullName() + " failed to start: " + what);
        if (onError_) onError_(service, record.registerable, InitializationStatus::Failed);
        stopped_ = true;
    };
    // A service that throws while it starts reports Failed, so the queue ends instead
    // of waiting for a report that never comes.
    try {
    service->InitializeService(
        defaultContainer_,
        [this, record, generation, reported] {
            if (generation != generation_ || *reported) return;
            *reported = true;
            Complete(record);
        },
        [this, record, generation, reported](IInitializableService* s, InitializationStatus status) {
            if (generation != generation_ || *reported) return;
            *reported = true;
            if (onError_) onError_(s, record.registerable, status);
            // The error callback hears a warning too, but the service is still registered and the
            // next one starts. Any other status passed here stops the queue, even Success.
            if (status == InitializationStatus::Warning) {
                Complete(record);
                return;
            }
            stopped_ = true;
        });
    } catch (const std::exception& e) {
        // An error after the report belongs to what ran after it (the next services, the
        // completion callback): it goes on to the caller.
        if (*reported || generation != generation_) throw;
        fail(e.what());
    } catch (...) {
        if (*reported || generation != generation_) throw;
        fail("unknown error");
    }
}

void InitializationQueue::Complete(const InitializableService& record)
{
    // Registration comes before the signal and StartNext(), so listeners and the next service can
    // already resolve this one. Without an interface to bind to, the object is not registered but
    // the queue still advances.
    if (record.bindTo)
        Corvel::Ioc::CreateService(*defaultContainer_, record.serviceType)
            .SetImplementationInstance(record.registerable)
            .BindTo(record.bindTo)
            .AsSingleton();
    onServicePostInit_.Emit();
    StartNext();
}

} // namespace Modules::General

BRIM_ASSET(Modules::General::InitializationQueueConfiguration, "Modules.General")
BRIM_INTERFACE(Modules::General::IInitializableService, "Modules.General")
BRIM_INTERFACE(Modules::General::IInitializable, "Modules.General")
BRIM_ENUM(Modules::General::InitializationStatus, "Modules.General", Modules::General::InitializationStatus::None,
          Modules::General::InitializationStatus::Success, Modules::General::InitializationStatus::Failed,
          Modules::General::InitializationStatus::Warning)
