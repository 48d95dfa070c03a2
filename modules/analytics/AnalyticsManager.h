// The analytics facade: the one object the game and the modules report events and user
// properties to. It stands in front of the dispatcher (AnalyticsProcessor), which the
// initialization queue registers late in start-up, or never when a back-end fails. Until
// then every call waits, in call order, in a cache that is also written to the
// preferences, so calls made before the dispatcher exists (in this run or an earlier one)
// still reach the back-ends: the first call after the dispatcher is registered replays
// the cache, then goes on. Events and user properties are two independent caches.
//
// A replayed entry leaves the cache once the dispatcher took it; when the dispatcher
// throws, the error reaches the caller and the cache keeps what was not delivered (the
// entry that threw, the rest, and the call that started the replay), so nothing is sent
// twice and nothing is lost. A call made while a replay runs (a back-end reporting from
// inside its send) joins the end of the cache and goes out with that replay.
//
// Main thread only, like the preferences under it: a call from another thread is posted
// to the main thread with its values copied, and runs there in the next frame.
//
// Stored forms (JSON text in the preferences):
//   "analytics_event_cache":    [{"type": "<back-end class>" | null, "eventName": "...",
//                                 "parameters": {"name": "text", ...} | null}, ...]
//   "analytics_property_cache": [{"type": "<back-end class>" | null, "name": "...", "value": "..."}, ...]
// A stored cache that cannot be read is logged as a warning naming the key, its text is
// kept under "<key>.unreadable", and the cache starts empty.
#pragma once

#include "framework/startup/ModuleContracts.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Analytics {

// An event waiting for the dispatcher. A none type addresses every back-end.
struct CachedEvent {
    General::AnalyticsServiceType type;
    std::string eventName;
    std::optional<General::EventParameters> parameters;

    friend bool operator==(const CachedEvent&, const CachedEvent&) = default;
};

// A user property waiting for the dispatcher.
struct CachedUserProperty {
    General::AnalyticsServiceType type;
    std::string name;
    std::string value;

    friend bool operator==(const CachedUserProperty&, const CachedUserProperty&) = default;
};

class AnalyticsManager final : public Engine::Object, public General::IAnalyticsManager {
public:
    static constexpr const char* AnalyticsEventCache = "analytics_event_cache";
    static constexpr const char* AnalyticsPropertyCache = "analytics_property_cache";
    static constexpr const char* UnreadableSuffix = ".unreadable";

    // Loads both caches from the preferences.
    AnalyticsManager();

    // The facade registered in Services, or none until the queue has reached it.
    static std::shared_ptr<General::IAnalyticsManager> Instance();

    using General::IAnalyticsManager::SendEvent;
    using General::IAnalyticsManager::SetUserProperty;

    void SendEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters) override;
    void SendEvent(const General::AnalyticsServiceType& type, const std::string& eventName,
                   const std::optional<General::EventParameters>& parameters) override;
    void SendEvent(const std::optional<std::vector<General::AnalyticsServiceType>>& types, const std::string& eventName,
                   const std::optional<General::EventParameters>& parameters) override;
    void SetUserProperty(const std::string& propertyName, const std::string& propertyValue) override;
    void SetUserProperty(const General::AnalyticsServiceType& type, const std::string& propertyName,
                         const std::string& propertyValue) override;
    void SetUserProperty(const std::optional<std::vector<General::AnalyticsServiceType>>& types,
                         const std::string& propertyName, const std::string& propertyValue) override;

    const std::deque<CachedEvent>& CachedEvents() const { return cachedEvents_; }
    const std::deque<CachedUserProperty>& CachedUserProperties() const { return cachedUserProperties_; }

    // The stored forms. Reading gives none for text that is not a cache of that kind.
    static std::string EventsToJson(const std::deque<CachedEvent>& events);
    static std::optional<std::deque<CachedEvent>> EventsFromJson(const std::string& text);
    static std::string PropertiesToJson(const std::deque<CachedUserProperty>& properties);
    static std::optional<std::deque<CachedUserProperty>> PropertiesFromJson(const std::string& text);

private:
    void Send(const General::AnalyticsServiceType& type, const std::string& eventName,
              const std::optional<General::EventParameters>& parameters);
    void Set(CachedUserProperty property);
    // Delivers the cache in order; on a throw keeps the rest and `live` behind it.
    void ReplayEvents(General::IAnalyticsProcessor& processor, const CachedEvent& live);
    void ReplayProperties(General::IAnalyticsProcessor& processor, const CachedUserProperty& live);
    void StoreEvents();
    void StoreProperties();
    static bool IsOffMainThread();
    // Runs the call on the main thread in the next frame (dropped when the facade is gone).
    void PostToMainThread(std::function<void(AnalyticsManager&)> call);

    std::deque<CachedEvent> cachedEvents_;
    std::deque<CachedUserProperty> cachedUserProperties_;
    bool replayingEvents_ = false;
    bool replayingProperties_ = false;
};

} // namespace Modules::Analytics
