/*
 * Funnels the public overloads into two private paths, Send for events and Set for user
 * properties, which share one shape: hop to the main thread if needed, cache when no dispatcher is
 * registered or a replay is running, otherwise drain the cache and then deliver the call. Each
 * path has its own deque, replay flag and preferences key, so one can wait or fail without
 * touching the other. The JSON helpers turn a deque into text and back: the constructor reads the
 * stored text, and a call that has to wait rewrites it whole.
 */
#include "modules/analytics/AnalyticsManager.h"

#include "engine/threading/MainThread.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"

#include <nlohmann/json.hpp>

namespace Modules::Analytics {

using Corvel::CustomDebug;
using Corvel::CustomPlayerPrefs;
using General::AnalyticsServiceType;
using General::EventParameters;
using General::Services;
using Json = nlohmann::ordered_json;

namespace {

// A none type is written as null rather than as text, which keeps a call to every back-end apart
// from a call to a named one.
Json TypeToJson(const AnalyticsServiceType& type) { return type.IsNone() ? Json(nullptr) : Json(type.FullName()); }

// A text member: false when it is there but not text (or absent while required).
bool ReadText(const Json& object, const char* member, bool required, std::string& out)
{
    // A null member counts as absent. When the member is optional, `out` is then left as the
    // caller set it, which is why the callers start from empty strings.
    auto it = object.find(member);
    if (it == object.end() || it->is_null()) return !required;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
}

// A missing or null type is accepted and gives a type built from an empty name; only a type that
// is present and not text makes the read fail.
bool ReadType(const Json& object, AnalyticsServiceType& out)
{
    std::string name;
    if (!ReadText(object, "type", false, name)) return false;
    out = AnalyticsServiceType(name);
    return true;
}

// Text written by us holds no invalid UTF-8 (it is replaced), so a dump never throws.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The strict reader first, then one that skips comments, as the preferences front does.
Json Parse(const std::string& text)
{
    // With exceptions switched off, a failed parse gives a discarded value. If the second attempt
    // fails too, that value is returned, and the readers reject it because it is not an array.
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded()) json = Json::parse(text, nullptr, false, true);
    return json;
}

// Both caches are loaded through this one function; `read` is the matching reader and gives none
// when the text does not fit. It runs inside the constructor's initialisers, so it must not rely
// on any member of the manager.
template <class T>
std::deque<T> LoadCache(const char* key, std::optional<std::deque<T>> (*read)(const std::string&))
{
    const std::string text = CustomPlayerPrefs::GetString(key);
    if (text.empty()) return {};
    if (auto cache = read(text)) return std::move(*cache);
    // Kept aside rather than overwritten by the next cached call, so it can still be looked at.
    const std::string aside = std::string(key) + AnalyticsManager::UnreadableSuffix;
    CustomDebug::LogWarning("[AnalyticsManager] The stored cache '" + std::string(key) +
                            "' cannot be read; its text is kept under '" + aside + "' and the cache starts empty");
    // The copy is written before the key is deleted, so the text is under at least one key at
    // every step.
    CustomPlayerPrefs::SetString(aside, text, false);
    CustomPlayerPrefs::DeleteKey(key);
    return {};
}

} // namespace

AnalyticsManager::AnalyticsManager()
    : cachedEvents_(LoadCache<CachedEvent>(AnalyticsEventCache, &EventsFromJson)),
      cachedUserProperties_(LoadCache<CachedUserProperty>(AnalyticsPropertyCache, &PropertiesFromJson))
{
}

std::shared_ptr<General::IAnalyticsManager> AnalyticsManager::Instance() { return Services::AnalyticsManager(); }

// ---------------------------------------------------------------- stored forms

std::string AnalyticsManager::EventsToJson(const std::deque<CachedEvent>& events)
{
    // Deque order becomes array order, and that order is what a later run replays.
    Json array = Json::array();
    for (const CachedEvent& e : events) {
        Json parameters = nullptr;
        // Absent parameters stay null while an empty set becomes {}, so the reader can restore the
        // difference.
        if (e.parameters) {
            parameters = Json::object();
            for (const auto& [name, value] : *e.parameters) parameters[name] = value;
        }
        array.push_back(Json{{"type", TypeToJson(e.type)}, {"eventName", e.eventName}, {"parameters", std::move(parameters)}});
    }
    return Dump(array);
}

// All or nothing: one bad entry rejects the whole text, even when the others are good. For
// example, [{"eventName":"a"},{"eventName":7}] gives none, because the second name is not text,
// and LoadCache then sets the whole text aside. An empty array is a valid, empty cache.
std::optional<std::deque<CachedEvent>> AnalyticsManager::EventsFromJson(const std::string& text)
{
    const Json json = Parse(text);
    if (!json.is_array()) return std::nullopt;
    std::deque<CachedEvent> events;
    for (const Json& entry : json) {
        if (!entry.is_object()) return std::nullopt;
        CachedEvent e;
        if (!ReadType(entry, e.type) || !ReadText(entry, "eventName", true, e.eventName)) return std::nullopt;
        auto parameters = entry.find("parameters");
        if (parameters != entry.end() && !parameters->is_null()) {
            if (!parameters->is_object()) return std::nullopt;
            EventParameters read;
            for (const auto& [name, value] : parameters->items()) {
                // Only text values are accepted, matching what EventsToJson writes; a number or a
                // nested object here makes the whole cache unreadable.
                if (!value.is_string()) return std::nullopt;
                read.Set(name, value.get<std::string>());
            }
            e.parameters = std::move(read);
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::string AnalyticsManager::PropertiesToJson(const std::deque<CachedUserProperty>& properties)
{
    Json array = Json::array();
    for (const CachedUserProperty& p : properties)
        array.push_back(Json{{"type", TypeToJson(p.type)}, {"name", p.name}, {"value", p.value}});
    return Dump(array);
}

// As strict as EventsFromJson about the name, but a missing or null value is read as empty text
// instead of rejecting the cache.
std::optional<std::deque<CachedUserProperty>> AnalyticsManager::PropertiesFromJson(const std::string& text)
{
    const Json json = Parse(text);
    if (!json.is_array()) return std::nullopt;
    std::deque<CachedUserProperty> properties;
    for (const Json& entry : json) {
        if (!entry.is_object()) return std::nullopt;
        CachedUserProperty p;
        if (!ReadType(entry, p.type) || !ReadText(entry, "name", true, p.name) || !ReadText(entry, "value", false, p.value))
            return std::nullopt;
        properties.push_back(std::move(p));
    }
    return properties;
}

// Writes every waiting event again, not just the new one: the fifth waiting event writes all five.
void AnalyticsManager::StoreEvents() { CustomPlayerPrefs::SetString(AnalyticsEventCache, EventsToJson(cachedEvents_), false); }

void AnalyticsManager::StoreProperties()
{
    CustomPlayerPrefs::SetString(AnalyticsPropertyCache, PropertiesToJson(cachedUserProperties_), false);
}

// ---------------------------------------------------------------- threads

bool AnalyticsManager::IsOffMainThread()
{
    // Before the main thread is known, no thread counts as off it, so early calls run directly on
    // the thread that makes them.
    return Engine::MainThread::IsInitialized() && !Engine::MainThread::IsMainThread();
}

void AnalyticsManager::PostToMainThread(std::function<void(AnalyticsManager&)> call)
{
    // The manager must be owned by a shared_ptr. Otherwise this weak pointer is empty from the
    // start and the posted call does nothing.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    Engine::MainThread::Post([weak, call = std::move(call)] {
        if (auto self = std::static_pointer_cast<AnalyticsManager>(weak.lock())) call(*self);
    });
}

// ---------------------------------------------------------------- events

void AnalyticsManager::SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters)
{
    Send(AnalyticsServiceType(), eventName, parameters);
}

void AnalyticsManager::SendEvent(const AnalyticsServiceType& type, const std::string& eventName,
                                 const std::optional<EventParameters>& parameters)
{
    Send(type, eventName, parameters);
}

// No list sends nothing, as does an empty one. A type listed twice gets the event twice, and a
// none type in the list sends it to every back-end.
void AnalyticsManager::SendEvent(const std::optional<std::vector<AnalyticsServiceType>>& types,
                                 const std::string& eventName, const std::optional<EventParameters>& parameters)
{
    if (!types) return;
    for (const AnalyticsServiceType& type : *types) SendEvent(type, eventName, parameters);
}

// The values are copied only where the call has to wait: in the cache or on its way to
// the main thread.
void AnalyticsManager::Send(const AnalyticsServiceType& type, const std::string& eventName,
                            const std::optional<EventParameters>& parameters)
{
    if (IsOffMainThread()) {
        // The lambda owns copies, because the caller's references may be gone when it runs. It
        // goes through Send again, so whether to cache or deliver is decided then, not when the
        // call was posted.
        PostToMainThread([event = CachedEvent{type, eventName, parameters}](AnalyticsManager& self) {
            self.Send(event.type, event.eventName, event.parameters);
        });
        return;
    }
    auto processor = Services::AnalyticsProcessor();
    // The replay flag matters for calls made from inside a delivery: the entry being delivered is
    // still at the front of the deque, so starting a second replay here would send it again.
    if (!processor || replayingEvents_) {
        cachedEvents_.push_back(CachedEvent{type, eventName, parameters});
        StoreEvents();
        return;
    }
    // Older events go first. With A and B waiting and C arriving, the back-ends see A, B, C. If B
    // throws, the cache becomes B, C, the exception leaves this method, and C is not sent now.
    if (!cachedEvents_.empty()) ReplayEvents(*processor, CachedEvent{type, eventName, parameters});
    if (type.IsNone()) processor->SendEvent(eventName, parameters);
    else processor->SendEvent(type, eventName, parameters);
}

void AnalyticsManager::ReplayEvents(General::IAnalyticsProcessor& processor, const CachedEvent& live)
{
    replayingEvents_ = true;
    try {
        // A deque keeps the front entry in place while a call made during its delivery
        // joins the back.
        while (!cachedEvents_.empty()) {
            const CachedEvent& e = cachedEvents_.front();
            if (e.type.IsNone()) processor.SendEvent(e.eventName, e.parameters);
            else processor.SendEvent(e.type, e.eventName, e.parameters);
            // Popped only after the send returned, so an entry whose delivery threw is still at
            // the front when the handler below runs.
            cachedEvents_.pop_front();
        }
    } catch (...) {
        // Without this reset, each later event would be cached and no replay could start again in
        // this run.
        replayingEvents_ = false;
        cachedEvents_.push_back(live);
        // The stored text may still list entries delivered before the throw; rewriting it keeps
        // the next run from sending those again.
        StoreEvents();
        throw;
    }
    replayingEvents_ = false;
    // Calls made during the replay also wrote to this key, but the loop ends only when the deque
    // is empty, so they have been delivered too.
    CustomPlayerPrefs::DeleteKey(AnalyticsEventCache);
}

// ---------------------------------------------------------------- user properties

void AnalyticsManager::SetUserProperty(const std::string& propertyName, const std::string& propertyValue)
{
    Set(CachedUserProperty{AnalyticsServiceType(), propertyName, propertyValue});
}

void AnalyticsManager::SetUserProperty(const AnalyticsServiceType& type, const std::string& propertyName,
                                       const std::string& propertyValue)
{
    Set(CachedUserProperty{type, propertyName, propertyValue});
}

// Follows the same rules for missing, empty and repeated types as the SendEvent overload that
// takes a list.
void AnalyticsManager::SetUserProperty(const std::optional<std::vector<AnalyticsServiceType>>& types,
                                       const std::string& propertyName, const std::string& propertyValue)
{
    if (!types) return;
    for (const AnalyticsServiceType& type : *types) SetUserProperty(type, propertyName, propertyValue);
}

// Taken by value, so a call that has to wait can be moved into the cache without another copy.
void AnalyticsManager::Set(CachedUserProperty property)
{
    if (IsOffMainThread()) {
        PostToMainThread([property](AnalyticsManager& self) { self.Set(property); });
        return;
    }
    auto processor = Services::AnalyticsProcessor();
    if (!processor || replayingProperties_) {
        cachedUserProperties_.push_back(std::move(property));
        StoreProperties();
        return;
    }
    // Passed without a move, because the same property is still delivered below once the replay
    // succeeds.
    if (!cachedUserProperties_.empty()) ReplayProperties(*processor, property);
    if (property.type.IsNone()) processor->SetUserProperty(property.name, property.value);
    else processor->SetUserProperty(property.type, property.name, property.value);
}

// Works like ReplayEvents, on the property deque and its own flag. Order matters here as well:
// when one property was set twice while waiting, the later value must arrive last to win.
void AnalyticsManager::ReplayProperties(General::IAnalyticsProcessor& processor, const CachedUserProperty& live)
{
    replayingProperties_ = true;
    try {
        while (!cachedUserProperties_.empty()) {
            const CachedUserProperty& p = cachedUserProperties_.front();
            if (p.type.IsNone()) processor.SetUserProperty(p.name, p.value);
            else processor.SetUserProperty(p.type, p.name, p.value);
            cachedUserProperties_.pop_front();
        }
    } catch (...) {
        replayingProperties_ = false;
        cachedUserProperties_.push_back(live);
        StoreProperties();
        throw;
    }
    replayingProperties_ = false;
    CustomPlayerPrefs::DeleteKey(AnalyticsPropertyCache);
}

} // namespace Modules::Analytics

BRIM_TYPE(Modules::Analytics::AnalyticsManager, "Modules.Analytics",
          .Implements<Modules::General::IAnalyticsManager>()
              .Attribute(Modules::General::InitQueueServiceAttribute(-999,
                                                                     Engine::TypeOf<Modules::General::IAnalyticsManager>())))
