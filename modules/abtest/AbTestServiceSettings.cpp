/*
 * Assembles what a start of the A/B service needs: the list of test-data records and the client
 * that fetches the manifest. The constructors first create the records listed in
 * RequiredAbDataStorage, then lay the caller's own records over them by class. CreateApiClient
 * chooses between a test client and a web client when it is called, so the logger and the asset
 * path may be set after construction.
 */
#include "modules/abtest/AbTestServiceSettings.h"

#include "framework/common/BuildSettings.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/RemoteAvailability.h"
#include "framework/startup/Services.h"
#include "modules/abtest/ApiClient.h"
#include "modules/abtest/AbTestServiceUtils.h"

namespace Modules::AbTest {

using Corvel::CustomDebug;

AbTestServiceSettings::AbTestServiceSettings(std::string projectName,
                                             const std::vector<std::shared_ptr<General::IAbTestData>>& testData)
    : endpoint_(Corvel::BuildSettings::Current().abTestEndpoint), projectName_(std::move(projectName))
{
    // Must come before SetTestData, so that the caller's record replaces the default one. Required
    // classes A and B with given records B' and C result in A, B', C.
    AddRequiredTestData();
    SetTestData(testData);
}

AbTestServiceSettings::AbTestServiceSettings(std::string projectName,
                                             const std::vector<std::shared_ptr<General::IAbTestData>>& testData,
                                             std::string testManifestAssetPath)
    : AbTestServiceSettings(std::move(projectName), testData)
{
    testManifestAssetPath_ = std::move(testManifestAssetPath);
}

void AbTestServiceSettings::AddRequiredTestData()
{
    if (!General::RequiredAbDataStorage::DoesInstanceExist()) return;
    for (Engine::TypeId type : General::RequiredAbDataStorage::Instance()->GetAllTestDataTypes()) {
        if (!type) continue;
        bool held = false;
        for (const auto& entry : testsData_) held = held || entry.first == type;
        if (held) {
            // A content mistake: the first record of the class stays.
            CustomDebug::LogError("[ABTest] RequiredAbDataStorage lists " + type->FullName() + " more than once");
            continue;
        }
        // Null when no object could be made or when the class is not test data; the entry is then
        // skipped and the rest of the list is still used.
        auto made = std::dynamic_pointer_cast<General::IAbTestData>(type->CreateInstance());
        if (!made) {
            CustomDebug::LogError("[ABTest] RequiredAbDataStorage lists " + type->FullName() +
                                  ", which is not a test-data class with a parameterless constructor");
            continue;
        }
        testsData_.emplace_back(type, std::move(made));
    }
}

std::vector<std::shared_ptr<General::IAbTestData>> AbTestServiceSettings::TestData() const
{
    std::vector<std::shared_ptr<General::IAbTestData>> objects;
    for (const auto& entry : testsData_) objects.push_back(entry.second);
    return objects;
}

void AbTestServiceSettings::SetTestData(const std::vector<std::shared_ptr<General::IAbTestData>>& testData)
{
    for (const auto& data : testData) {
        const auto* object = dynamic_cast<const Engine::Object*>(data.get());
        Engine::TypeId type = object ? object->GetType() : nullptr;
        bool replaced = false;
        for (auto& entry : testsData_)
            if (type && entry.first == type) {
                // Replaced in place, so the class keeps its position in the list, and records are
                // filled and merged in that order.
                entry.second = data;
                replaced = true;
                break;
            }
        // A record without a known type, a null one included, matches nothing and is appended
        // under a null type.
        if (!replaced) testsData_.emplace_back(type, data);
    }
}

std::shared_ptr<IApiClient> AbTestServiceSettings::CreateApiClient()
{
    // A logger set on these settings goes before the registered analytics manager. With neither,
    // there is only a warning and the client is made with a null logger.
    std::shared_ptr<General::IEventLogger> logger = eventLogger_;
    if (!logger) logger = General::Services::AnalyticsManager();
    if (!logger) CustomDebug::LogWarning("A/B test service requires analytics service. Please set it up before build release.");
    // Having a path at all decides, even an empty one; the endpoint and the project name are then
    // not used.
    if (testManifestAssetPath_) return std::make_shared<TestApiClient>(logger, *testManifestAssetPath_);
    // An empty project name is passed on as it is, without going through the formatter.
    const std::string project = projectName_.empty() ? projectName_ : AbTestServiceUtils::FormatProjectName(projectName_);
    return std::make_shared<WebApiClient>(logger, endpoint_, project);
}

} // namespace Modules::AbTest

BRIM_INTERFACE(Modules::AbTest::IAbTestServiceSettings, "Modules.AbTest")
BRIM_TYPE(Modules::AbTest::AbTestServiceSettings, "Modules.AbTest",
          .Implements<Modules::AbTest::IAbTestServiceSettings>().NoDefaultCtor())
