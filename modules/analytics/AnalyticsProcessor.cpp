/*
 * Starts the analytics back-ends, reports the outcome to the queue once, and routes events and
 * user properties to those available. InitializeService looks up the settings, Initialize waits
 * for the device id and hands the back-ends to the base initializer, and then either OnAggregate
 * or OnStartTimeout makes the report, whichever comes first. Back-ends enter and leave the routing
 * map through the collection hook, and the routing methods work on a snapshot of that map,
 * filtered by the sampling service when there is one. The session tracker is started once, after
 * the start has ended or timed out.
 */
#include "modules/analytics/AnalyticsProcessor.h"

#include "engine/core/NumberText.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "modules/analytics/AnalyticsPlatform.h"
#include "modules/analytics/CommonGameAnalyticsTracker.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Modules::Analytics {

using Corvel::CustomDebug;
using General::AnalyticsServiceType;
using General::EventParameters;
using General::IAnalyticsService;
using General::InitializationStatus;
using General::Services;

namespace {

// The map is a plain sequence in the order the back-ends became available, so uniqueness rests on
// the code that adds to it. The raw result lives only as long as the map holds it; a caller that
// needs ownership passes `out`, which is left unchanged when nothing matches.
const IAnalyticsService* Find(const AnalyticsProcessor::ServiceMap& map, const AnalyticsServiceType& type,
                              std::shared_ptr<IAnalyticsService>* out = nullptr)
{
    for (const auto& [id, service] : map)
        if (id == type) {
            if (out) *out = service;
            return service.get();
        }
    return nullptr;
}

// Tries the class name first, then the object's own text, then a fixed text, so the time-out
// warning can name any entry. A null pointer also ends at the fixed text, since both casts give
// null for it.
std::string NameOf(const std::shared_ptr<General::IInitializable>& service)
{
    if (auto analytics = std::dynamic_pointer_cast<IAnalyticsService>(service)) {
        AnalyticsServiceType type = General::AnalyticsServiceTypeOf(*analytics);
        if (!type.IsNone()) return type.FullName();
    }
    const auto* object = dynamic_cast<const Engine::Object*>(service.get());
    return object ? object->ToString() : std::string("(unknown back-end)");
}

} // namespace

// Gives one line of JSON with the members in a fixed order. An event "open" sent to every
// back-end, without parameters and reaching none, becomes
// {"event":"open","type":null,"params":null,"to":[]}. Invalid UTF-8 is replaced instead of
// throwing.
std::string RoutedEvent::ToJsonLine() const
{
    using Json = nlohmann::ordered_json;
    Json params = nullptr;
    if (parameters) {
        params = Json::object();
        for (const auto& [name, value] : *parameters) params[name] = value;
    }
    Json to = Json::array();
    for (const AnalyticsServiceType& t : reached) to.push_back(t.FullName());
    const Json line{{"event", eventName},
                    {"type", type.IsNone() ? Json(nullptr) : Json(type.FullName())},
                    {"params", std::move(params)},
                    {"to", std::move(to)}};
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

AnalyticsProcessor::~AnalyticsProcessor() = default;

Engine::Signal<const RoutedEvent&>& AnalyticsProcessor::OnEventRouted()
{
    // One signal shared by every processor and never deleted, so a listener can connect before a
    // processor exists and stays connected after it is gone.
    static auto* signal = new Engine::Signal<const RoutedEvent&>();
    return *signal;
}

// ---------------------------------------------------------------- start

void AnalyticsProcessor::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container,
                                           OnComplete onCompleteCallback, OnError onErrorCallback)
{
    // No container and no settings are handled alike: Failed is reported at once, nothing is
    // stored and no back-end is started.
    auto settings = container ? Corvel::Ioc::GetService<General::IAnalyticsManagerSettings>(*container) : nullptr;
    if (!settings) {
        if (onErrorCallback) onErrorCallback(this, InitializationStatus::Failed);
        return;
    }
    // Stored before Initialize, because the device id, and with it the result, may arrive while
    // that call is still running.
    onComplete_ = std::move(onCompleteCallback);
    onError_ = std::move(onErrorCallback);
    // The handler and the timer both hold the processor weakly, so neither keeps it alive. It must
    // be owned by a shared_ptr, or both would find nothing and no report would be made.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    aggregateToken_ = OnInitialized().Connect([weak](InitializationStatus status) {
        if (auto self = std::static_pointer_cast<AnalyticsProcessor>(weak.lock())) self->OnAggregate(status);
    });
    Initialize(settings->Services());
    // The result came during Initialize, so a timer would have nothing left to watch.
    if (startReported_) return;
    const double seconds = settings->StartTimeoutSeconds();
    Corvel::Scheduling::Scheduler::Instance()->CallMethodWithDelay(
        weak_from_this().lock(),
        [weak, seconds] {
            if (auto self = std::static_pointer_cast<AnalyticsProcessor>(weak.lock())) self->OnStartTimeout(seconds);
        },
        static_cast<float>(seconds), true);
}

// Nothing starts until the device id arrives, at once or later. The time-out covers that wait as
// well, because InitializeService sets its timer even when no id has come yet.
void AnalyticsProcessor::Initialize(std::vector<std::shared_ptr<IAnalyticsService>> analyticsServices)
{
    // Kept so that a time-out before the device id can still name the back-ends, and so that
    // AreBackEndsPending knows whether there were any.
    services_ = analyticsServices;
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    AnalyticsPlatform::RequestDeviceId([weak, analyticsServices](const std::string& deviceId) {
        auto self = std::static_pointer_cast<AnalyticsProcessor>(weak.lock());
        // Only the first answer counts; a second one would start the back-ends again.
        if (!self || self->deviceIdArrived_) return;
        self->deviceIdArrived_ = true;
        std::vector<std::shared_ptr<General::IInitializable>> providers;
        for (const auto& service : analyticsServices) {
            if (!service) continue;
            // Set before the base start below, so the id is already there when a back-end
            // initialises. Null entries are skipped, here and in the list handed on.
            service->SetDeviceId(deviceId);
            providers.push_back(service);
        }
        // The qualified name selects the base class's start; the plain name would refer to this
        // class's own Initialize.
        self->ServicesInitializer::Initialize(providers);
        // With nothing to start the initializer announces None at once and runs no
        // after-hook, and the session tracker would never start.
        if (providers.empty()) self->AfterInitializationCallback(InitializationStatus::None);
    });
}

// Handles the base initializer's overall result. A result that arrives after the time-out changes
// nothing, because the queue already has its answer.
void AnalyticsProcessor::OnAggregate(InitializationStatus status)
{
    if (startReported_) return;
    // Set before the callbacks run, so a result or time-out that arrives meanwhile returns early.
    startReported_ = true;
    OnInitialized().Disconnect(aggregateToken_);
    // Uses the scheduler only if it exists, so none is created just to cancel. This removes
    // everything scheduled for this processor, not only the time-out.
    if (auto* scheduler = Corvel::Scheduling::Scheduler::InstanceIfExist())
        scheduler->UnscheduleAllMethodForTarget(weak_from_this().lock());
    // Whatever is not Warning or Failed completes the start, including None, which an empty list
    // of back-ends gives.
    if (status != InitializationStatus::Warning && status != InitializationStatus::Failed) {
        if (auto complete = TakeCallbacks().first) complete();
        return;
    }
    if (auto error = TakeCallbacks().second)
        error(this, status == InitializationStatus::Warning ? InitializationStatus::Warning : InitializationStatus::Failed);
}

std::pair<AnalyticsProcessor::OnComplete, AnalyticsProcessor::OnError> AnalyticsProcessor::TakeCallbacks()
{
    // The queue's callbacks hold the queue's record of this very object: kept after the
    // one report, they would keep it alive for ever.
    std::pair<OnComplete, OnError> callbacks{std::move(onComplete_), std::move(onError_)};
    // A moved-from std::function may still hold its target, so both are emptied explicitly.
    onComplete_ = nullptr;
    onError_ = nullptr;
    return callbacks;
}

// Reports the start as over although some back-ends are silent. With A, B and C configured, a
// limit of 10 seconds and only B still pending, the warning names B and 10, the queue gets
// Warning, and A and C keep receiving events. B can still join the map later.
void AnalyticsProcessor::OnStartTimeout(double seconds)
{
    if (startReported_) return;
    std::vector<std::string> silent;
    // Without a device id no back-end was started, so every configured one counts as silent and
    // the base class's pending list is not consulted.
    if (!deviceIdArrived_) {
        for (const auto& service : services_)
            if (service) silent.push_back(NameOf(service));
    } else {
        for (const auto& service : PendingServices()) silent.push_back(NameOf(service));
    }
    // Every back-end has reported; the result is on its way to the main thread.
    if (deviceIdArrived_ && silent.empty()) return;
    std::string names;
    for (const std::string& name : silent) names += (names.empty() ? "" : ", ") + name;
    // The format must contain both {0} and {1}. If find failed, replace would be given npos and
    // throw std::out_of_range.
    std::string message = StartTimeoutFormat;
    message.replace(message.find("{1}"), 3, names);
    message.replace(message.find("{0}"), 3, Engine::Invariant::ToString(seconds));
    CustomDebug::LogWarning("[AnalyticsProcessor] " + message);
    // Tells the collection hook that a back-end added from now on is late and worth a log line.
    timedOut_ = true;
    startReported_ = true;
    OnInitialized().Disconnect(aggregateToken_);
    // A back-end that did report Failed keeps its outcome: the start-up stops.
    const InitializationStatus status =
        IsAnyServiceInitializationFailed() ? InitializationStatus::Failed : InitializationStatus::Warning;
    if (auto error = TakeCallbacks().second) error(this, status);
    // Runs for Failed as well as Warning; whether the start-up goes on is decided by the error
    // callback's receiver.
    StartTracker();
}

// Runs when the base initializer finishes, and Initialize calls it directly for an empty list. The
// status is ignored: the tracker starts even if back-ends failed.
void AnalyticsProcessor::AfterInitializationCallback(InitializationStatus) { StartTracker(); }

void AnalyticsProcessor::StartTracker()
{
    // A back-end that reports after the time-out ends the initializer's run a second time.
    if (trackerStarted_) return;
    trackerStarted_ = true;
    CommonGameAnalyticsTracker::Initialize();
}

// Keeps the routing map in step with the base class's collection. Services that are not analytics
// back-ends are ignored.
void AnalyticsProcessor::AvailableServices_OnCollectionChanged(General::ServicesCollectionChange change,
                                                               const std::shared_ptr<General::IInitializable>& service)
{
    auto analytics = std::dynamic_pointer_cast<IAnalyticsService>(service);
    if (!analytics) return;
    const AnalyticsServiceType type = General::AnalyticsServiceTypeOf(*analytics);
    // Held over the copy, the edit and the swap, so two changes at the same time cannot overwrite
    // each other.
    std::lock_guard lock(mapLock_);
    // The published map is never edited. A sender that took a snapshot goes on with the old one,
    // so a back-end removed during a broadcast may still get that event, and the loop's iterators
    // stay valid.
    auto map = std::make_shared<ServiceMap>(*availableAnalyticsServices_);
    if (change == General::ServicesCollectionChange::Add) {
        if (const IAnalyticsService* held = Find(*map, type)) {
            // Adding the same object twice is harmless, while a different object of the same class
            // throws below. In both cases the published map stays as it was.
            if (held == analytics.get()) return;
            // One back-end per class: the map is keyed by the class.
            throw Engine::ArgumentException(EventParameters::DuplicateKeyMessage + type.FullName());
        }
        map->emplace_back(type, analytics);
        if (timedOut_)
            CustomDebug::Log("[AnalyticsProcessor] Analytics back-end " + type.FullName() +
                             " started after the start timed out; it receives events from now on");
    } else {
        // Only the entry of that very back-end: a second one of its class never got in.
        auto it = std::find_if(map->begin(), map->end(), [&](const auto& e) { return e.second == analytics; });
        if (it == map->end()) return;
        map->erase(it);
    }
    availableAnalyticsServices_ = std::move(map);
}

// ---------------------------------------------------------------- routing

std::shared_ptr<const AnalyticsProcessor::ServiceMap> AnalyticsProcessor::Snapshot() const
{
    // Only the pointer is copied under the lock. Back-ends are called after it is released, so a
    // slow send does not hold up a change to the map, and a send that leads to one does not
    // deadlock.
    std::lock_guard lock(mapLock_);
    return availableAnalyticsServices_;
}

AnalyticsProcessor::ServiceMap AnalyticsProcessor::AvailableAnalyticsServices() const { return *Snapshot(); }

bool AnalyticsProcessor::AreBackEndsPending() const
{
    // Until the aggregate arrives: after the last report it is still on its way through the
    // main thread's queue, and a frame stepped meanwhile would be one frame too many.
    return !startReported_ && !services_.empty();
}

bool AnalyticsProcessor::IsSendingAllowed(const AnalyticsServiceType& type, const std::string& name)
{
    return IsAllowedBy(Services::EventsSamplingService().get(), type, name);
}

// Decides by the back-end's full class name and the exact event or property name. With blocking
// enabled and "open" in the list, "open" is stopped while "open_shop" passes. Without a sampling
// service, or with blocking off for that class, everything passes.
bool AnalyticsProcessor::IsAllowedBy(General::IEventsSamplingService* sampling, const AnalyticsServiceType& type,
                                     const std::string& name)
{
    if (!sampling) return true;
    const std::string& module = type.FullName();
    if (!sampling->IsBlockingEventsEnabledForModule(module)) return true;
    const std::vector<std::string> blocked = sampling->FindBlockedEventsListForModule(module);
    return std::find(blocked.begin(), blocked.end(), name) == blocked.end();
}

void AnalyticsProcessor::SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters)
{
    const auto map = Snapshot();
    // Fetched once, so the same sampling service judges every back-end in this broadcast and stays
    // alive until it ends.
    const auto sampling = Services::EventsSamplingService();
    // The list of back-ends reached and the copy of the event are made only when someone listens.
    const bool watched = !OnEventRouted().Empty();
    std::vector<AnalyticsServiceType> reached;
    for (const auto& [type, service] : *map) {
        if (!IsAllowedBy(sampling.get(), type, eventName)) continue;
        service->SendEvent(eventName, parameters);
        if (watched) reached.push_back(type);
    }
    if (watched) OnEventRouted().Emit(RoutedEvent{eventName, AnalyticsServiceType(), parameters, std::move(reached)});
}

// A blocked event and a missing back-end both send nothing, but only the missing one is logged as
// an error. Listeners are told either way, with an empty list of back-ends reached.
void AnalyticsProcessor::SendEvent(const AnalyticsServiceType& type, const std::string& eventName,
                                   const std::optional<EventParameters>& parameters)
{
    std::vector<AnalyticsServiceType> reached;
    if (IsSendingAllowed(type, eventName)) {
        // This copy keeps the back-end alive through the send, whatever happens to the map
        // meanwhile.
        std::shared_ptr<IAnalyticsService> service;
        const auto map = Snapshot();
        if (Find(*map, type, &service)) {
            service->SendEvent(eventName, parameters);
            reached.push_back(type);
        } else {
            CustomDebug::LogError("Can't send event to service with type " + type.FullName() + ". " +
                                  "Service is not available");
        }
    }
    if (!OnEventRouted().Empty()) OnEventRouted().Emit(RoutedEvent{eventName, type, parameters, std::move(reached)});
}

// Filtered per back-end like an event, with the property name in place of the event name, but
// nothing is announced on OnEventRouted.
void AnalyticsProcessor::SetUserProperty(const std::string& propertyName, const std::string& propertyValue)
{
    const auto map = Snapshot();
    const auto sampling = Services::EventsSamplingService();
    for (const auto& [type, service] : *map)
        if (IsAllowedBy(sampling.get(), type, propertyName)) service->SetUserProperty(propertyName, propertyValue);
}

void AnalyticsProcessor::SetUserProperty(const AnalyticsServiceType& type, const std::string& propertyName,
                                         const std::string& propertyValue)
{
    if (!IsSendingAllowed(type, propertyName)) return;
    std::shared_ptr<IAnalyticsService> service;
    const auto map = Snapshot();
    if (Find(*map, type, &service)) service->SetUserProperty(propertyName, propertyValue);
    else
        CustomDebug::LogError("Can't set property in service with type " + type.FullName() + ". " +
                              "Service is not available");
}

// Gives null and logs an error when no back-end of that class is available, so callers must check
// the result. That is also the case before the back-end has joined the map.
std::shared_ptr<IAnalyticsService> AnalyticsProcessor::GetService(const AnalyticsServiceType& type)
{
    std::shared_ptr<IAnalyticsService> service;
    const auto map = Snapshot();
    if (Find(*map, type, &service)) return service;
    CustomDebug::LogError("Service with type " + type.FullName() + " is empty");
    return nullptr;
}

// ---------------------------------------------------------------- purchase parameters

PurchaseAnalyticsParametersImplementor::PurchaseAnalyticsParametersImplementor()
    : parameters_(std::make_shared<ParameterMap>())
{
}

// A given map is shared, not copied, so parameters set here also show up for its other holders.
// Null is replaced by an empty map because SetParameter dereferences the pointer unchecked.
PurchaseAnalyticsParametersImplementor::PurchaseAnalyticsParametersImplementor(std::shared_ptr<ParameterMap> parameters)
    : parameters_(parameters ? std::move(parameters) : std::make_shared<ParameterMap>())
{
}

// Stores the function without calling it. Setting the same name again replaces the earlier
// function.
void PurchaseAnalyticsParametersImplementor::SetParameter(const std::string& parameterName,
                                                          ParameterFunction parameterRetrievalFunction)
{
    (*parameters_)[parameterName] = std::move(parameterRetrievalFunction);
}

} // namespace Modules::Analytics

// The attribute names the IAnalyticsProcessor interface, the one AnalyticsManager looks for
// through Services before it stops caching.
BRIM_TYPE(Modules::Analytics::AnalyticsProcessor, "Modules.Analytics",
          .Implements<Modules::General::IAnalyticsProcessor, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(1,
                                                                     Engine::TypeOf<Modules::General::IAnalyticsProcessor>())))
BRIM_TYPE(Modules::Analytics::PurchaseAnalyticsParametersImplementor, "Modules.Analytics",
          .Implements<Modules::General::IPurchaseAnalyticsParameters>())
