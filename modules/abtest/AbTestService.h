// The A/B-test service: hands the game and the modules their typed test-data records,
// set to built-in defaults and then, once per start, filled from the A/B manifest (the
// remote configuration for everybody, then the data of the group this installation was
// once drawn into). An initialization-queue service at order -202, bound to
// IAbTestService, with no dependencies.
//
// The start always ends Ready, also when the manifest could not be had or something else
// failed (logged): the later services read their records with whatever values they hold.
// A manifest value that does not fit its member is skipped with
// "[ABTest] {record}.{member} ignored: {reason}" and the other members still fill.
//
// Kept in the data state (through to the preferences): "ab_service_data_storage" (the
// service data) and "test_url_toggle_state" (the developer's test-server switch).
#pragma once

#include "engine/core/Signal.h"
#include "engine/threading/Task.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"
#include "modules/abtest/AbTestManifest.h"
#include "modules/abtest/AbTestServiceData.h"
#include "modules/abtest/AbTestServiceSettings.h"
#include "modules/abtest/ApiClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Modules::AbTest {

enum class AbTestServiceStatus : int { None = 0, Starting = 1, Ready = 2 };

class AbTestService final : public Engine::Object, public General::IAbTestService, public General::IInitializableService {
public:
    static constexpr int InitQueueOrder = -202;
    static constexpr const char* AbServiceDataStorage = "ab_service_data_storage";
    static constexpr const char* TestUrlToggleState = "test_url_toggle_state";
    static constexpr const char* AbConfigTemplatePath = "ab_config_template.json";
    static constexpr const char* AlreadyStartedMessage = "Service is already running or starting.";

    // Raised on the main thread after each start has ended.
    static Engine::Signal<>& OnAbTestServiceInitialized();
    // A service of its own, made on first use and never started: the switch of the test
    // server and the developer menu's operations when none is registered.
    static std::shared_ptr<AbTestService> Instance();

    bool IsReady() const override { return status_ == AbTestServiceStatus::Ready; }
    const TestDataCollection& TestsData() const override { return testsData_; }
    void SetTestsData(TestDataCollection value) override { testsData_ = std::move(value); }
    bool ShouldUseTestUrl() const override;
    void SetShouldUseTestUrl(bool value) override;
    std::shared_ptr<General::IAbTestManifestModel> RemoteManifestModel() const override { return remoteManifestModel_; }
    std::string GetDefaultGroupName() const override { return AbTestManifest::DefaultGroupName; }
    // The client's local group, which nothing assigns: empty.
    std::optional<std::string> CurrentGroupName() const override;
    std::shared_ptr<General::IAbTestData> GetTestData(Engine::TypeId type) override;
    using General::IAbTestService::GetTestData;
    std::shared_ptr<General::IAbTestServiceData> LoadServiceData() override { return LoadAbTestServiceData(); }
    void SetManifest(std::shared_ptr<General::IAbTestManifestModel> model, std::optional<std::string> groupName,
                     std::optional<Engine::Json::Value> groupData, std::optional<std::string> eTag) override;
    void ResetAbTestData() override;

    AbTestServiceStatus Status() const { return status_; }
    void SetStatus(AbTestServiceStatus status) { status_ = status; }
    // The stored data, or a new empty one (also when the stored text cannot be read, logged).
    std::shared_ptr<AbTestServiceData> LoadAbTestServiceData();
    void SaveServiceData(const AbTestServiceData& data);

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
    // Runs the start; then, on the main thread, logs its error if any, calls `callback` and
    // raises OnAbTestServiceInitialized.
    void Initialize(std::shared_ptr<IAbTestServiceSettings> settings, std::function<void()> callback);

    // Appends the records, each as a JSON object merged in order into one (lists joined
    // without repeats), as compact JSON to the file at `path`. False with a log line when
    // the file cannot be written.
    static bool DumpTestsData(const std::string& path, const TestDataCollection& data);

private:
    Engine::Task<void> StartAsync(std::shared_ptr<IAbTestServiceSettings> settings);
    void Populate(const AbTestManifest& manifest);

    AbTestServiceStatus status_ = AbTestServiceStatus::None;
    TestDataCollection testsData_;
    std::shared_ptr<IApiClient> apiClient_;
    std::shared_ptr<AbTestManifestModel> remoteManifestModel_;
    OnComplete onComplete_;
};

} // namespace Modules::AbTest
