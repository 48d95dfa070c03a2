/*
 * Runs the A/B start and keeps its outcome. Control goes from InitializeService through Initialize
 * to the coroutine StartAsync, which takes the records and the client from the settings, loads the
 * stored service data, awaits the manifest and writes its values into the records. The service
 * data is shared with the client during the request and saved afterwards only if it was marked
 * modified. SetManifest, ResetAbTestData and the test-server switch work on the same data state
 * and do not need a start.
 */
#include "modules/abtest/AbTestService.h"

#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "framework/storage/DataState.h"

#include <algorithm>
#include <fstream>

namespace Modules::AbTest {

using Corvel::CustomDebug;
using Engine::Json::Value;

namespace {

// Objects merge member by member, lists join without repeats, anything else is replaced.
void MergeInto(Value& into, const Value& from)
{
    // Merging {"a": {"x": 1}, "l": [1, 2]} with {"a": {"y": 2}, "l": [2, 3]} gives {"a": {"x": 1,
    // "y": 2}, "l": [1, 2, 3]}. Where the kinds differ, such as a list meeting a number, the later
    // value wins whole.
    if (into.is_object() && from.is_object()) {
        for (auto it = from.begin(); it != from.end(); ++it) {
            auto found = into.find(it.key());
            if (found == into.end()) into[it.key()] = it.value();
            else MergeInto(*found, it.value());
        }
        return;
    }
    if (into.is_array() && from.is_array()) {
        // Items are compared as whole values, so two objects count as a repeat only when they are
        // equal in full. Repeats already inside the target stay.
        for (const Value& item : from)
            if (std::find(into.begin(), into.end(), item) == into.end()) into.push_back(item);
        return;
    }
    into = from;
}

} // namespace

Engine::Signal<>& AbTestService::OnAbTestServiceInitialized()
{
    static auto* signal = new Engine::Signal<>();
    return *signal;
}

std::shared_ptr<AbTestService> AbTestService::Instance()
{
    static const auto instance = std::make_shared<AbTestService>();
    return instance;
}

bool AbTestService::ShouldUseTestUrl() const { return Corvel::DataStateService::Instance()->Get<bool>(TestUrlToggleState, false); }

void AbTestService::SetShouldUseTestUrl(bool value) { Corvel::DataStateService::Instance()->Set<bool>(TestUrlToggleState, value, true); }

std::optional<std::string> AbTestService::CurrentGroupName() const
{
    // The client is made in StartAsync; before that there is no group to report.
    if (!apiClient_) return std::nullopt;
    return apiClient_->LocalManifestGroup();
}

std::shared_ptr<General::IAbTestData> AbTestService::GetTestData(Engine::TypeId type) { return FindTestData(IsReady(), testsData_, type); }

std::shared_ptr<AbTestServiceData> AbTestService::LoadAbTestServiceData()
{
    const std::string text = Corvel::DataStateService::Instance()->Get<std::string>(AbServiceDataStorage, std::string());
    // Empty is also the default asked for above, so a first run gets fresh data without an error
    // in the log.
    if (text.empty()) return std::make_shared<AbTestServiceData>();
    Value json;
    std::string error;
    if (!Engine::Json::Parse(text, json, error)) {
        CustomDebug::LogError("[ABTest] The stored service data cannot be read: " + error);
        return std::make_shared<AbTestServiceData>();
    }
    return AbTestServiceData::FromJson(json);
}

void AbTestService::SaveServiceData(const AbTestServiceData& data)
{
    Corvel::DataStateService::Instance()->Set<std::string>(AbServiceDataStorage, Engine::Json::Dump(data.ToJson()), true);
}

void AbTestService::SetManifest(std::shared_ptr<General::IAbTestManifestModel> model, std::optional<std::string> groupName,
                                std::optional<Value> groupData, std::optional<std::string> eTag)
{
    AbTestManifest manifest;
    // Replaces the default "hardcoded" even when the caller passes none; the stored group name is
    // then null.
    manifest.abTestGroupName = std::move(groupName);
    if (auto config = model ? model->RemoteConfig() : nullptr) {
        manifest.remoteConfigData = config->Data();
        manifest.remoteConfigVersion = config->Version();
    }
    manifest.eTag = std::move(eTag);
    // Group data of another kind than an object is dropped here, because the stored form allows
    // only an object or null.
    if (groupData && groupData->is_object()) manifest.abTestData = std::move(groupData);
    // Both members of the stored data are replaced, then the records in memory are filled at once.
    // Filling writes over the records as they are now, so a member that the new manifest does not
    // mention keeps its present value rather than its built-in default.
    auto data = LoadAbTestServiceData();
    data->manifestVersion = AbTestManifest::FormatVersion;
    data->manifestData = manifest.ToJson();
    data->SetModified();
    SaveServiceData(*data);
    Populate(manifest);
}

void AbTestService::ResetAbTestData()
{
    // Clears only what is stored. The records in memory and the status are left alone, so values
    // filled earlier stay in use for the rest of the run.
    auto dataState = Corvel::DataStateService::Instance();
    dataState->Remove(AbServiceDataStorage);
    dataState->Remove(ApiClient::AbTestManifestStorage);
    Corvel::CustomPlayerPrefs::DeleteAll();
}

void AbTestService::Populate(const AbTestManifest& manifest)
{
    manifest.PopulateTestsData(testsData_, [](const std::string& record, const std::string& member, const std::string& reason) {
        // An empty member name means the reason concerns the data as a whole; the log then shows
        // "(data)" in its place.
        CustomDebug::LogWarningFormat("[ABTest] {0}.{1} ignored: {2}", record, member.empty() ? std::string("(data)") : member, reason);
    });
}

// ---------------------------------------------------------------- start

void AbTestService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> /*container*/,
                                      OnComplete onCompleteCallback, OnError onErrorCallback)
{
    // Missing settings are the one case that reaches onErrorCallback. Later failures are logged by
    // Initialize and still end in the completion callback, so they do not hold up the queue.
    auto settings = General::Services::GetService<IAbTestServiceSettings>();
    if (!settings) {
        CustomDebug::LogError("[ABTest] No IAbTestServiceSettings is registered");
        if (onErrorCallback) onErrorCallback(this, General::InitializationStatus::Failed);
        return;
    }
    onComplete_ = std::move(onCompleteCallback);
    // A weak reference, so that the pending callback does not keep the service alive; if the
    // service is gone by then, nothing is called.
    std::weak_ptr<Engine::Object> weak = weak_from_this();
    Initialize(settings, [weak] {
        auto self = std::static_pointer_cast<AbTestService>(weak.lock());
        if (!self || !self->onComplete_) return;
        // Moved out and cleared before the call, so the callback runs once and may itself set
        // onComplete_ anew.
        auto complete = std::move(self->onComplete_);
        self->onComplete_ = nullptr;
        complete();
    });
}

void AbTestService::Initialize(std::shared_ptr<IAbTestServiceSettings> settings, std::function<void()> callback)
{
    Engine::Task<void> start;
    try {
        start = StartAsync(std::move(settings));
    } catch (...) {
        // A throw before there is a task becomes a failed task, so the continuation below is the
        // single place that logs and reports the end.
        start = Engine::Task<void>::FromException(std::current_exception());
    }
    start.ContinueWith([callback = std::move(callback)](const Engine::Task<void>& done) {
        if (auto error = done.Exception()) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                CustomDebug::LogError(std::string("[ABTest] ") + e.what());
            } catch (...) {
                CustomDebug::LogError("[ABTest] The start ended with an unknown error");
            }
        }
        // Reached after a failure too, and the callback comes before the signal.
        if (callback) callback();
        OnAbTestServiceInitialized().Emit();
    });
}

Engine::Task<void> AbTestService::StartAsync(std::shared_ptr<IAbTestServiceSettings> settings)
{
    // Holds the service for as long as the coroutine is suspended, since the members are used
    // again after the await.
    const auto keepAlive = shared_from_this();
    // Thrown outside the try below, so a refused second start leaves the status as it was:
    // Starting stays Starting until the first start ends.
    if (status_ != AbTestServiceStatus::None) throw Engine::InvalidOperationException(AlreadyStartedMessage);
    status_ = AbTestServiceStatus::Starting;
    std::shared_ptr<AbTestServiceData> serviceData;
    std::shared_ptr<AbTestManifest> manifest;
    std::exception_ptr failure;
    try {
        if (!settings) throw Engine::ArgumentNullException("settings");
        testsData_ = settings->TestsData();
        apiClient_ = settings->CreateApiClient();
        if (!apiClient_) throw Engine::InvalidOperationException("The A/B settings made no API client");
        serviceData = LoadAbTestServiceData();

        Engine::CancellationTokenSource timeout;
        const int seconds = settings->ManifestRequestingTimeout();
        // Zero or a negative number of seconds sets no time limit. The source is a local of the
        // coroutine and so outlives the request that holds its token.
        if (seconds > 0) timeout.CancelAfter(static_cast<double>(seconds), true);
        try {
            manifest = co_await apiClient_->RequestAbTestManifestAsync(serviceData, timeout.Token());
            // Only clients derived from ApiClient expose the remote document; with another
            // IApiClient the model stays unset.
            if (auto client = std::dynamic_pointer_cast<ApiClient>(apiClient_)) remoteManifestModel_ = client->RemoteManifestModel();
        } catch (const std::exception& e) {
            // Swallowed here, so that a failed or timed-out request still reaches the save below.
            // The records then keep the values they came with from the settings.
            CustomDebug::LogError(std::string("[ABTest] The manifest request failed: ") + e.what());
        }
        if (manifest) {
            Populate(*manifest);
            CustomDebug::Log("[ABTest] group " + manifest->abTestGroupName.value_or(std::string()) + ", configuration " +
                             manifest->RemoteConfigAlias());
        } else {
            CustomDebug::Log("[ABTest] group " + std::string(AbTestManifest::DefaultGroupName) + ", configuration " +
                             AbTestManifest::DefaultGroupName);
        }
        // The client received this same object, so changes it marked are written back; data that
        // was merely loaded is not modified and costs no write.
        if (serviceData->IsModified()) SaveServiceData(*serviceData);
    } catch (...) {
        // Catches what the inner handler does not, such as null settings or a missing client. The
        // error is held until the status is set, then rethrown for Initialize to log.
        failure = std::current_exception();
    }
    // Readers after this service must find their records, whatever went wrong here.
    status_ = AbTestServiceStatus::Ready;
    if (failure) std::rethrow_exception(failure);
}

// ---------------------------------------------------------------- developer dump

bool AbTestService::DumpTestsData(const std::string& path, const TestDataCollection& data)
{
    Value merged = Value::object();
    // Order matters: when two records have a member of the same name, the later record's value
    // wins unless both are objects or both are lists.
    for (const auto& [type, record] : data)
        if (record) MergeInto(merged, record->TestDataToJson());
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (out) out << Engine::Json::Dump(merged);
    // A stream that did not open skips the write and ends here as well, so one check serves both
    // failures.
    if (!out) {
        CustomDebug::LogError("[ABTest] The test data cannot be written to " + path);
        return false;
    }
    return true;
}

} // namespace Modules::AbTest

BRIM_TYPE(Modules::AbTest::AbTestService, "Modules.AbTest",
          .Implements<Modules::General::IAbTestService, Modules::General::IInitializableService>().Attribute(
              Modules::General::InitQueueServiceAttribute(Modules::AbTest::AbTestService::InitQueueOrder,
                                                          Engine::TypeOf<Modules::General::IAbTestService>())))
