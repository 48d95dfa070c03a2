// Event sampling: the A/B configuration decides, per analytics back-end ("module", by its
// class's full name), which share of users never send a list of event names to it. Each
// user is drawn once per module and the draw is kept, so a user always or never sends
// those events there. The dispatcher asks before every delivery. An initialization-queue
// service at order 3, bound to IEventsSamplingService, after the facade, the A/B-test
// service and the data state.
//
// Kept at data-state path "app.sampling.new" (through to the preferences):
//   {"IsEventSamplingMigrated": bool,
//    "DataPerModule": {module: {"EventSamplingData": [names], "IsEventSamplingEnabled": true|false|null}}}
//
// The A/B data not being there (the A/B service not ready, no sampling record registered)
// is logged and reported as Warning: the game starts and every event goes unfiltered.
#pragma once

#include "framework/common/ModuleRecords.h"
#include "framework/common/OrderedMap.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"
#include "framework/storage/DataState.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Analytics {

struct SamplingServiceStorageDatum {
    // The blocked list last read for the module.
    std::vector<std::string> EventSamplingData;
    // The kept draw: true = blocked; none = not drawn yet.
    std::optional<bool> IsEventSamplingEnabled;
};

struct SamplingServiceStorage {
    bool IsEventSamplingMigrated = false;
    Corvel::OrderedMap<std::string, SamplingServiceStorageDatum> DataPerModule;

    Engine::Json::Value ToJson() const;
    // What does not fit is left out with a log line.
    static SamplingServiceStorage FromJson(const Engine::Json::Value& json);
};

class SamplingService final : public Engine::Object,
                              public General::IEventsSamplingService,
                              public General::IInitializableService {
public:
    static constexpr int InitQueueOrder = 3;
    static constexpr const char* StorageKey = "app.sampling.new";

    bool IsBlockingEventsEnabledForModule(const std::string& moduleName) override;
    std::vector<std::string> FindBlockedEventsListForModule(const std::string& moduleName) override;

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    // A uniform whole number in [min, max) (by default a generator of its own from the run's seed).
    void SetRandom(std::function<int(int, int)> random) { random_ = std::move(random); }
    const SamplingServiceStorage& Storage() const { return serviceStorage_; }

private:
    void SetUp();
    // (blocked, joinedNow)
    std::pair<bool, bool> Join(const std::string& module, const General::SamplingAbTestData& data, bool migrationAllowed);
    void Store();

    std::shared_ptr<General::ModulesSamplingAbTestData> samplingData_;
    std::map<std::string, std::optional<bool>> blockingEventsStatusPerModule_;
    std::map<std::string, std::vector<std::string>> blockedEventsPerModule_;
    std::shared_ptr<General::IAnalyticsManager> eventLogger_;
    std::shared_ptr<General::IAbTestService> abTest_;
    std::shared_ptr<Corvel::IDataStateService> dataStorage_;
    SamplingServiceStorage serviceStorage_;
    std::function<int(int, int)> random_;
};

} // namespace Modules::Analytics
