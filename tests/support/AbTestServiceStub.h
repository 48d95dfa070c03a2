// An A/B-test service for tests that only need its look-up: every other operation answers
// as a service with nothing stored would. Derive and override GetTestData.
#pragma once

#include "framework/startup/ModuleContracts.h"

namespace BrimTest {

struct AbTestServiceStub : Modules::General::IAbTestService {
    TestDataCollection testsData;
    bool shouldUseTestUrl = false;

    bool IsReady() const override { return true; }
    const TestDataCollection& TestsData() const override { return testsData; }
    void SetTestsData(TestDataCollection value) override { testsData = std::move(value); }
    bool ShouldUseTestUrl() const override { return shouldUseTestUrl; }
    void SetShouldUseTestUrl(bool value) override { shouldUseTestUrl = value; }
    std::shared_ptr<Modules::General::IAbTestManifestModel> RemoteManifestModel() const override { return nullptr; }
    std::string GetDefaultGroupName() const override { return "hardcoded"; }
    std::optional<std::string> CurrentGroupName() const override { return std::nullopt; }
    std::shared_ptr<Modules::General::IAbTestServiceData> LoadServiceData() override { return nullptr; }
    void SetManifest(std::shared_ptr<Modules::General::IAbTestManifestModel>, std::optional<std::string>,
                     std::optional<Engine::Json::Value>, std::optional<std::string>) override
    {
    }
    void ResetAbTestData() override {}
};

} // namespace BrimTest
