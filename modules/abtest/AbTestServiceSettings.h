// What the A/B-test service starts from: the project whose manifest it reads, where and
// how long it asks, the event logger of the client's events and the A/B records, each
// held under its own class. The game makes it at start-up and registers it in Services.
#pragma once

#include "engine/types/TypeRegistry.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Modules::AbTest {

class IApiClient;

class IAbTestServiceSettings {
public:
    virtual ~IAbTestServiceSettings() = default;
    // Seconds the start waits for the manifest; 0 or less: no limit.
    virtual int ManifestRequestingTimeout() const = 0;
    // The records in order, each with its run-time class; shared with the service.
    virtual General::IAbTestService::TestDataCollection& TestsData() = 0;
    // A new client for one start.
    virtual std::shared_ptr<IApiClient> CreateApiClient() = 0;
    // Part of the manifest's path.
    virtual const std::string& ProjectName() const = 0;
};

class AbTestServiceSettings final : public Engine::Object, public IAbTestServiceSettings {
public:
    static constexpr int DefaultManifestRequestingTimeout = 3;

    // First the records that the RequiredAbDataStorage asset lists (each made by its
    // class's parameterless constructor), then `testData` (TestData's set). The endpoint
    // is the build's A/B setting (BuildSettings::abTestEndpoint).
    AbTestServiceSettings(std::string projectName, const std::vector<std::shared_ptr<General::IAbTestData>>& testData);
    // The same, with the manifest read from a text resource instead of the server.
    AbTestServiceSettings(std::string projectName, const std::vector<std::shared_ptr<General::IAbTestData>>& testData,
                          std::string testManifestAssetPath);

    int ManifestRequestingTimeout() const override { return manifestRequestingTimeout_; }
    void SetManifestRequestingTimeout(int seconds) { manifestRequestingTimeout_ = seconds; }
    General::IAbTestService::TestDataCollection& TestsData() override { return testsData_; }
    const General::IAbTestService::TestDataCollection& TestsData() const { return testsData_; }
    // No event logger set: the analytics facade, looked up now; without one a warning and
    // a client that sends no events. A test manifest path set: the test client; else the
    // web client on Endpoint with the formatted project name.
    std::shared_ptr<IApiClient> CreateApiClient() override;
    const std::string& ProjectName() const override { return projectName_; }

    const std::string& Endpoint() const { return endpoint_; }
    void SetEndpoint(std::string endpoint) { endpoint_ = std::move(endpoint); }
    const std::optional<std::string>& TestManifestAssetPath() const { return testManifestAssetPath_; }
    void SetEventLogger(std::shared_ptr<General::IEventLogger> logger) { eventLogger_ = std::move(logger); }

    // The records' objects in order.
    std::vector<std::shared_ptr<General::IAbTestData>> TestData() const;
    // Puts each object under its own run-time class, replacing what was there (in its
    // place); an object outside the type registry is held under no class.
    void SetTestData(const std::vector<std::shared_ptr<General::IAbTestData>>& testData);

private:
    void AddRequiredTestData();

    std::optional<std::string> testManifestAssetPath_;
    General::IAbTestService::TestDataCollection testsData_;
    std::shared_ptr<General::IEventLogger> eventLogger_;
    std::string endpoint_;
    std::string projectName_;
    int manifestRequestingTimeout_ = DefaultManifestRequestingTimeout;
};

} // namespace Modules::AbTest
