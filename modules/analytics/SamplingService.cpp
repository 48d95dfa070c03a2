/*
 * Decides for each analytics module whether its listed events are to be blocked, and stores the
 * answer so that later runs keep it. InitializeService collects the services, reads the stored
 * JSON into serviceStorage_, fetches the A/B data and calls SetUp. SetUp fills the two maps that
 * the query methods read, and asks Join for each module's answer, which is drawn at random or
 * taken from storage. Nothing here drops an event: callers ask for the status and the list and act
 * on them.
 */
#include "modules/analytics/SamplingService.h"

#include "engine/core/Runtime.h"
#include "engine/math/Random.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/MemberTable.h"
#include "framework/startup/Services.h"

namespace Modules::Analytics {

using Corvel::CustomDebug;
using Engine::Json::Value;

// ---------------------------------------------------------------- storage

Value SamplingServiceStorage::ToJson() const
{
    // Starting from an explicit object, and from explicit arrays below, writes empty data as {}
    // and [], the shapes FromJson expects. A module without a drawn answer gets null, which
    // FromJson accepts silently.
    Value perModule = Value::object();
    for (const auto& [module, datum] : DataPerModule) {
        Value events = Value::array();
        for (const std::string& name : datum.EventSamplingData) events.push_back(name);
        perModule[module] = {{"EventSamplingData", std::move(events)},
                             {"IsEventSamplingEnabled", datum.IsEventSamplingEnabled ? Value(*datum.IsEventSamplingEnabled) : Value()}};
    }
    return {{"IsEventSamplingMigrated", IsEventSamplingMigrated}, {"DataPerModule", std::move(perModule)}};
}

// Never rejects the whole text for one bad part: each defect is logged and only the affected piece
// keeps its default. If IsEventSamplingMigrated is 1, for example, that is reported and the
// modules are still read.
SamplingServiceStorage SamplingServiceStorage::FromJson(const Value& json)
{
    SamplingServiceStorage storage;
    auto complain = [](const std::string& what) { CustomDebug::LogError("[SamplingService] The stored sampling data: " + what); };
    if (!json.is_object()) {
        complain("not an object");
        return storage;
    }
    if (auto it = json.find("IsEventSamplingMigrated"); it != json.end()) {
        if (it->is_boolean()) storage.IsEventSamplingMigrated = it->get<bool>();
        else complain("IsEventSamplingMigrated is not a boolean");
    }
    auto perModule = json.find("DataPerModule");
    // A missing or null table counts as no modules yet and is not reported.
    if (perModule == json.end() || perModule->is_null()) return storage;
    if (!perModule->is_object()) {
        complain("DataPerModule is not an object");
        return storage;
    }
    for (auto it = perModule->begin(); it != perModule->end(); ++it) {
        SamplingServiceStorageDatum datum;
        const Value& stored = it.value();
        if (!stored.is_object()) {
            complain("the entry of " + it.key() + " is not an object");
            continue;
        }
        if (auto events = stored.find("EventSamplingData"); events != stored.end()) {
            try {
                datum.EventSamplingData = Corvel::MemberJson::StringList(*events, "EventSamplingData");
            } catch (const std::exception& e) {
                // The entry is still kept after a bad event list, so the module's drawn answer is
                // not lost with it.
                complain(it.key() + ": " + e.what());
            }
        }
        // Three states matter here: true and false are earlier answers that Join respects, while
        // no value means the module has not been drawn.
        if (auto enabled = stored.find("IsEventSamplingEnabled"); enabled != stored.end()) {
            if (enabled->is_boolean()) datum.IsEventSamplingEnabled = enabled->get<bool>();
            else if (!enabled->is_null()) complain(it.key() + ": IsEventSamplingEnabled is not a boolean or null");
        }
        storage.DataPerModule.InsertOrAssign(it.key(), std::move(datum));
    }
    return storage;
}

// ---------------------------------------------------------------- service

bool SamplingService::IsBlockingEventsEnabledForModule(const std::string& moduleName)
{
    auto it = blockingEventsStatusPerModule_.find(moduleName);
    // An unknown module counts as not blocking, so nothing is blocked before the first SetUp.
    return it != blockingEventsStatusPerModule_.end() && it->second.value_or(false);
}

std::vector<std::string> SamplingService::FindBlockedEventsListForModule(const std::string& moduleName)
{
    // The list is filled for every module in the A/B data, blocked or not, so it means something
    // only together with IsBlockingEventsEnabledForModule.
    auto it = blockedEventsPerModule_.find(moduleName);
    return it == blockedEventsPerModule_.end() ? std::vector<std::string>{} : it->second;
}

void SamplingService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> /*container*/,
                                        OnComplete onCompleteCallback, OnError onErrorCallback)
{
    eventLogger_ = General::Services::AnalyticsManager();
    dataStorage_ = Corvel::DataStateService::Instance();
    abTest_ = General::Services::AbTestService();
    // All three are needed later: Join and Store use them without further checks. The message
    // names only the first one missing.
    if (!eventLogger_ || !dataStorage_ || !abTest_) {
        CustomDebug::LogError(std::string("[SamplingService] Missing ") +
                              (!eventLogger_ ? "IAnalyticsManager" : !dataStorage_ ? "IDataStateService" : "IAbTestService"));
        if (onErrorCallback) onErrorCallback(this, General::InitializationStatus::Failed);
        return;
    }
    if (!random_) {
        // A generator of its own, from the run's seed: the game's shared stream stays the same
        // whether or not a module is drawn.
        auto generator =
            std::make_shared<Engine::RandomGenerator>(static_cast<std::int32_t>(Engine::Runtime::Config().seed ^ 0x5A3F1E5u));
        random_ = [generator](int min, int max) { return generator->Range(min, max); };
    }
    const std::string text = dataStorage_->Get<std::string>(StorageKey, std::string());
    // Reset first, so that a repeated start or unreadable text does not leave answers from an
    // earlier load.
    serviceStorage_ = SamplingServiceStorage();
    if (!text.empty()) {
        Value json;
        std::string error;
        if (Engine::Json::Parse(text, json, error)) serviceStorage_ = SamplingServiceStorage::FromJson(json);
        else CustomDebug::LogError("[SamplingService] The stored sampling data cannot be read: " + error);
    }
    try {
        samplingData_ = abTest_->GetTestData<General::ModulesSamplingAbTestData>();
    } catch (const std::exception& e) {
        // Without its A/B data the sampling filters nothing; the start goes on.
        CustomDebug::LogError(std::string("[SamplingService] No sampling data, every event goes unfiltered: ") + e.what());
        if (onErrorCallback) onErrorCallback(this, General::InitializationStatus::Warning);
        return;
    }
    // Comes before the completion callback, so whoever waits for it can already query the final
    // status.
    SetUp();
    if (onCompleteCallback) onCompleteCallback();
}

void SamplingService::SetUp()
{
    // Cleared so that a module no longer in the A/B data does not stay blocked after a repeated
    // start.
    blockedEventsPerModule_.clear();
    blockingEventsStatusPerModule_.clear();
    // With no data both maps stay empty and nothing is blocked; the start still completes
    // normally.
    if (!samplingData_) return;
    const auto& perModule = samplingData_->SamplingTestDataPerModule();
    for (const auto& [module, data] : perModule) {
        blockedEventsPerModule_[module] = data.SamplingDropEvents();
        // The first pass refreshes every list before any draw, so a Store in the second pass
        // writes the new lists of all modules. An existing entry keeps its drawn answer.
        serviceStorage_.DataPerModule.GetOrAdd(module).EventSamplingData = data.SamplingDropEvents();
    }
    for (const auto& [module, data] : perModule) {
        const auto [blocked, joinedNow] = Join(module, data, samplingData_->IsSamplingMigrationAllowed());
        blockingEventsStatusPerModule_[module] = blocked;
        // An answer taken from storage needs neither an event nor a write.
        if (!joinedNow) continue;
        // Sent only for a module drawn just now and not blocked, so a stored answer does not
        // announce it again on later runs.
        if (!blocked) eventLogger_->SendEvent("analytics_join", General::EventParameters{{"module_name", module}});
        // Written after each draw, so an answer already given survives if a later module fails.
        Store();
    }
}

// Returns whether the module is blocked and whether that was drawn in this call. A stored answer
// is final, except that an unblocked module may be drawn once more when migration is allowed and
// has not been used.
std::pair<bool, bool> SamplingService::Join(const std::string& module, const General::SamplingAbTestData& data,
                                            bool migrationAllowed)
{
    // The reference stays valid to the end because nothing is added to the table after this; Store
    // only reads it.
    SamplingServiceStorageDatum& datum = serviceStorage_.DataPerModule.GetOrAdd(module);
    if (datum.IsEventSamplingEnabled) {
        const bool drawn = *datum.IsEventSamplingEnabled;
        if (!(migrationAllowed && !drawn && !serviceStorage_.IsEventSamplingMigrated)) return {drawn, false};
        // The flag belongs to the whole storage, not to one module. It is written before the new
        // draw, so a run that ends in between does not get a second migration.
        serviceStorage_.IsEventSamplingMigrated = true;
        Store();
    }
    const int percent = data.SamplingDropPercent();
    // With a percentage of 25, a draw of 24 blocks and a draw of 25 does not. Zero is tested first
    // and uses up no random number.
    const bool blocked = percent != 0 && random_(0, 100) < percent;
    // Only set in memory here; SetUp writes it when it sees the second result.
    datum.IsEventSamplingEnabled = blocked;
    return {blocked, true};
}

// Writes the complete storage as one JSON text under the key InitializeService reads, replacing
// what was there.
void SamplingService::Store() { dataStorage_->Set<std::string>(StorageKey, Engine::Json::Dump(serviceStorage_.ToJson()), true); }

} // namespace Modules::Analytics

// The queue attribute lists the analytics manager and the A/B test service, both of which
// InitializeService fetches and cannot start without.
BRIM_TYPE(Modules::Analytics::SamplingService, "Modules.Analytics",
          .Implements<Modules::General::IEventsSamplingService, Modules::General::IInitializableService>().Attribute(
              Modules::General::InitQueueServiceAttribute(
                  Modules::Analytics::SamplingService::InitQueueOrder, Engine::TypeOf<Modules::General::IEventsSamplingService>(),
                  {Engine::TypeOf<Modules::General::IAnalyticsManager>(), Engine::TypeOf<Modules::General::IAbTestService>()})))
