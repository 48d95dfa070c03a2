/*
 * Runs RemoteAvailabilityService against a table of A/B-data states, then checks its queue
 * attribute and the list of required A/B record names. The fakes go into the Services registry,
 * the service is given that registry's container, and each outcome is read back from the two
 * callbacks, the captured log and the popups the fake recorded. The registry and the
 * RequiredAbDataStorage instance are shared by the whole process, so the fixture resets both
 * around each test and the table loop resets the registry again for each row.
 */
#include "engine/types/Exceptions.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/RemoteAvailability.h"
#include "framework/startup/Services.h"
#include "tests/support/AbTestServiceStub.h"
#include "tests/support/EngineFixture.h"

using namespace Modules::General;
using Engine::LogCapture;
using Engine::LogType;
using Engine::TypeOf;

namespace RemoteTest {

// Adds nothing to the record but a type of its own, so a row can hold data under a derived type
// while the base record is what gets asked for.
struct RegionalData : RemoteAvailabilityAbTestData {};

// GetTestData reads ready and held at the moment of the call, so a row sets its outcome by filling
// these two fields before the service runs.
struct FakeAbTests : Engine::Object, BrimTest::AbTestServiceStub {
    bool ready = true;
    TestDataCollection held;
    std::shared_ptr<IAbTestData> GetTestData(Engine::TypeId type) override { return FindTestData(ready, held, type); }
};

// Only ShowPopupWithoutButtons is recorded. A message sent through one of the other calls would
// leave shown empty and fail the row that expects a popup.
struct FakePopups : Engine::Object, ISystemPopupService {
    std::vector<std::pair<std::string, std::string>> shown;
    void ShowPopupWithoutButtons(const std::string& title, const std::string& message) override { shown.emplace_back(title, message); }
    void HidePopupWithoutButtons() override {}
    void ShowPopUp(const std::string&, const std::string&, const std::string&, std::function<void()>) override {}
    void ShowPopUpWithTwoButtons(const std::string&, const std::string&, const std::string&, const std::string&,
                                 std::function<void()>, std::function<void()>, bool) override
    {
    }
};

} // namespace RemoteTest

using namespace RemoteTest;

// Base and Implements repeat the relations already declared in C++, so both places must change
// together when a fake gets another base.
BRIM_TYPE(RegionalData, "RemoteTest", .Base<RemoteAvailabilityAbTestData>())
BRIM_TYPE(FakeAbTests, "RemoteTest", .Implements<IAbTestService>())
BRIM_TYPE(FakePopups, "RemoteTest", .Implements<ISystemPopupService>())

namespace {

// The resets run after the engine fixture is up and before it goes down, so they happen inside its
// lifetime. Resetting in TearDown as well keeps the fakes from staying registered for tests of
// other suites.
class RemoteAvailability : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Services::ResetForTests();
        RequiredAbDataStorage::ResetInstanceForTests();
    }
    void TearDown() override
    {
        Services::ResetForTests();
        RequiredAbDataStorage::ResetInstanceForTests();
        EngineTest::TearDown();
    }
};

// None registers no A/B service at all, while NoRecord registers a ready one that holds nothing.
// NotReady holds an enabled record, so readiness alone can make that row fail.
enum class Ab { None, Enabled, EnabledSubclass, Disabled, NotReady, NoRecord };

} // namespace

TEST_F(RemoteAvailability, TheStepCompletesOnlyWhenTheAbDataAllowsTheApplication)
{
    // Without an A/B service the application may run, but a registered service that can't give the
    // record stops the step, just as a disabled record does.
    struct Case {
        const char* name;
        Ab ab;
        bool popupService;
        bool completes;
        // Each row sets one of the two texts: completing rows set logged, failing rows set
        // errorLogged. The null one is skipped by the checks below.
        const char* logged;      // an information line, or
        const char* errorLogged; // an error line
        bool popupShown;
    };
    const Case cases[] = {
        {"no A/B service", Ab::None, true, true, "Application is allowed to run", nullptr, false},
        {"enabled", Ab::Enabled, true, true, "Application is allowed to run", nullptr, false},
        {"a subclass of the record", Ab::EnabledSubclass, false, true, "Application is allowed to run", nullptr, false},
        {"disabled with popups", Ab::Disabled, true, false, nullptr, "Application is not allowed to run", true},
        {"disabled without popups", Ab::Disabled, false, false, nullptr, "Application is not allowed to run", false},
        {"A/B not ready", Ab::NotReady, true, false, nullptr, "The service is not ready.", false},
        {"no record", Ab::NoRecord, true, false, nullptr,
         "Test data of type 'RemoteAvailabilityAbTestData' does not exist in the collection.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the popup service of an earlier row would still be registered in the
        // row "disabled without popups".
        Services::ResetForTests();
        // Created even when the row doesn't register it, so the popup check at the end can read
        // shown in every row.
        auto popups = std::make_shared<FakePopups>();
        if (c.popupService) Services::CreateServiceSingleton<ISystemPopupService, FakePopups>(popups);
        if (c.ab != Ab::None) {
            auto ab = std::make_shared<FakeAbTests>();
            ab->ready = c.ab != Ab::NotReady;
            if (c.ab == Ab::EnabledSubclass) ab->held.emplace_back(TypeOf<RegionalData>(), std::make_shared<RegionalData>());
            if (c.ab == Ab::Enabled || c.ab == Ab::Disabled || c.ab == Ab::NotReady) {
                auto data = std::make_shared<RemoteAvailabilityAbTestData>();
                // The flag is false only for Disabled.
                data->SetIsApplicationEnabled(c.ab != Ab::Disabled);
                ab->held.emplace_back(TypeOf<RemoteAvailabilityAbTestData>(), data);
            }
            Services::CreateServiceSingleton<IAbTestService, FakeAbTests>(ab);
        }
        LogCapture capture;
        bool completed = false;
        std::vector<InitializationStatus> errors;
        // A new service for each row, so no state is carried over from the row before.
        RemoteAvailabilityService service;
        service.InitializeService(
            Services::Container(), [&] { completed = true; },
            [&](IInitializableService* reporter, InitializationStatus s) {
                EXPECT_EQ(reporter, &service);
                errors.push_back(s);
            });
        EXPECT_EQ(completed, c.completes);
        // Comparing the whole vector also catches a second report: a failing row must give exactly
        // one Failed, a completing row none.
        EXPECT_EQ(errors, c.completes ? std::vector<InitializationStatus>{} : std::vector<InitializationStatus>{InitializationStatus::Failed});
        if (c.logged) {
            EXPECT_TRUE(capture.Contains(LogType::Log, c.logged));
        }
        if (c.errorLogged) {
            EXPECT_TRUE(capture.Contains(LogType::Error, c.errorLogged));
        }
        // Contains would pass with further errors beside the expected one, so the count is checked
        // too.
        EXPECT_EQ(capture.Count(LogType::Error), c.completes ? 0u : 1u);
        if (c.popupShown) {
            // Must stop the test here on a mismatch, since the next lines index the first element.
            ASSERT_EQ(popups->shown.size(), 1u);
            EXPECT_EQ(popups->shown[0].first, "Error");
            EXPECT_EQ(popups->shown[0].second, "Sorry, this game is unavailable in your country");
        } else {
            EXPECT_TRUE(popups->shown.empty());
        }
    }
}

TEST_F(RemoteAvailability, TheStepIsQueuedAtOrderThreeUnderNoInterface)
{
    // The attribute is read from the type itself, without creating the service.
    const auto* attribute = TypeOf<RemoteAvailabilityService>()->GetAttribute<InitQueueServiceAttribute>();
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(attribute->Order(), 3);
    EXPECT_EQ(attribute->BindTo(), nullptr);
}

TEST_F(RemoteAvailability, TheRequiredListKeepsOneNamePerClassAndSkipsUnknownNames)
{
    // The shared instance is only read here. The changes below go to a separate list, which starts
    // out empty.
    auto storage = RequiredAbDataStorage::Instance();
    EXPECT_EQ(storage->GetAllTestDataTypes(), (std::vector<Engine::TypeId>{TypeOf<ModulesSamplingAbTestData>()}))
        << "the repository's list";

    RequiredAbDataStorage list;
    list.AddTestData(TypeOf<RemoteAvailabilityAbTestData>());
    list.AddTestData(TypeOf<RemoteAvailabilityAbTestData>());
    // An entry is text made of the full type name, a comma and the assembly name. The second add
    // of the same class leaves it single.
    EXPECT_EQ(list.requiredAbDataClasses, (std::vector<std::string>{"Modules.General.RemoteAvailabilityAbTestData, Brimrock"}));
    // Removing a class that isn't listed changes nothing.
    list.RemoveTestData(TypeOf<SamplingAbTestData>());
    EXPECT_EQ(list.requiredAbDataClasses.size(), 1u);
    // Writing to the vector directly gets past AddTestData, which takes only existing types. The
    // list is now a name that resolves to nothing, the availability record, and a name without the
    // assembly part; the lookup drops the first and returns the other two in list order.
    list.requiredAbDataClasses.insert(list.requiredAbDataClasses.begin(), "Nowhere.Missing, Brimrock");
    list.requiredAbDataClasses.push_back("Modules.General.SamplingAbTestData");
    EXPECT_EQ(list.GetAllTestDataTypes(),
              (std::vector<Engine::TypeId>{TypeOf<RemoteAvailabilityAbTestData>(), TypeOf<SamplingAbTestData>()}));
    // Takes one of the three entries away. The name that can't be resolved stays in the list,
    // although the lookup skips it.
    list.RemoveTestData(TypeOf<RemoteAvailabilityAbTestData>());
    EXPECT_EQ(list.requiredAbDataClasses.size(), 2u);
}
