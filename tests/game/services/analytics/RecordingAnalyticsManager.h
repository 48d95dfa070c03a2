// A stand-in analytics facade that records every send, for tests of the code that
// reports analytics. Register it with RecordingAnalyticsManager::Install().
#pragma once

#include "engine/types/Object.h"
#include "framework/startup/Services.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace BrimTest {

class RecordingAnalyticsManager final : public Engine::Object, public Modules::General::IAnalyticsManager {
public:
    using EventParameters = Modules::General::EventParameters;
    using AnalyticsServiceType = Modules::General::AnalyticsServiceType;

    struct Sent {
        // The back-end's full name for a typed send; empty for a send to every back-end.
        std::string type;
        std::string eventName;
        std::optional<EventParameters> parameters;
    };
    std::vector<Sent> sent;

    // Registers a new recorder as the registry's analytics facade.
    static std::shared_ptr<RecordingAnalyticsManager> Install()
    {
        auto manager = std::make_shared<RecordingAnalyticsManager>();
        Modules::General::Services::CreateServiceSingleton<Modules::General::IAnalyticsManager,
                                                           RecordingAnalyticsManager>(manager);
        return manager;
    }

    std::vector<std::string> EventNames() const
    {
        std::vector<std::string> names;
        for (const Sent& s : sent) names.push_back(s.eventName);
        return names;
    }

    void SendEvent(const std::string& eventName, const std::optional<EventParameters>& parameters) override
    {
        sent.push_back({"", eventName, parameters});
    }
    void SendEvent(const AnalyticsServiceType& type, const std::string& eventName,
                   const std::optional<EventParameters>& parameters) override
    {
        sent.push_back({type.FullName(), eventName, parameters});
    }
    void SendEvent(const std::optional<std::vector<AnalyticsServiceType>>& types, const std::string& eventName,
                   const std::optional<EventParameters>& parameters) override
    {
        if (!types) return;
        for (const AnalyticsServiceType& type : *types) SendEvent(type, eventName, parameters);
    }
    void SetUserProperty(const std::string&, const std::string&) override {}
    void SetUserProperty(const AnalyticsServiceType&, const std::string&, const std::string&) override {}
    void SetUserProperty(const std::optional<std::vector<AnalyticsServiceType>>&, const std::string&,
                         const std::string&) override
    {
    }
};

} // namespace BrimTest
