/*
 * Checks the bookkeeping of the static Services registry: registering one instance under an
 * interface, looking it up, and refusing what doesn't fit. GetService asks the registry on each
 * call, whereas a named getter such as StatisticsManager keeps the first instance it finds. A
 * missing service is an empty pointer for the getters and an exception for GetRequiredService. The
 * state is static, so the fixture resets it before and after each test.
 */
#include "engine/types/Exceptions.h"
#include "framework/startup/Services.h"

#include <gtest/gtest.h>

using namespace Modules::General;

namespace ServicesTest {

// Answers every member with a fixed value; only the registry's bookkeeping is tested.
struct StatsStub : Engine::Object, IStatisticsManager {
    Engine::Signal<int> levelChanged;
    Engine::Signal<int>& OnCurrentLevelChanged() override { return levelChanged; }
    bool IsVibrationEnabled() const override { return true; }
    void SetIsVibrationEnabled(bool) override {}
    bool IsMusicEnabled() const override { return true; }
    void SetIsMusicEnabled(bool) override {}
    bool IsSoundEnabled() const override { return true; }
    void SetIsSoundEnabled(bool) override {}
    int CurrentLevelNumber() const override { return 1; }
    void SetCurrentLevelNumber(int) override {}
    int CurrentKeysCount() const override { return 0; }
    void SetCurrentKeysCount(int) override {}
    int CurrentStarsCount() const override { return 0; }
    void SetCurrentStarsCount(int) override {}
    int SoftCurrency() const override { return 0; }
    void SetSoftCurrency(int) override {}
    std::string CountryCode() const override { return {}; }
    void SetCountryCode(const std::string&) override {}
    bool IsLocatedInChina() const override { return false; }
};
// Two classes with the same behaviour, so a test can tell by type alone which registration
// answered.
struct Stats : StatsStub {};
struct OtherStats : StatsStub {};
// The list is returned by reference, so it has to be a member that lives as long as the object.
struct NoBackEnds : IAnalyticsManagerSettings {
    const std::vector<std::shared_ptr<IAnalyticsService>>& Services() const override { return none; }
    std::vector<std::shared_ptr<IAnalyticsService>> none;
};
// Both implement the settings interface through the same base, but neither derives from the other,
// so a NotSettings can't be cast to Settings.
struct Settings : Engine::Object, NoBackEnds {};
struct NotSettings : Engine::Object, NoBackEnds {};

} // namespace ServicesTest

using namespace ServicesTest;

BRIM_TYPE(Stats, "ServicesTest")
BRIM_TYPE(OtherStats, "ServicesTest")
BRIM_TYPE(Settings, "ServicesTest")
BRIM_TYPE(NotSettings, "ServicesTest")

namespace {
class ServicesRegistry : public ::testing::Test {
protected:
    void SetUp() override { Services::ResetForTests(); }
    void TearDown() override { Services::ResetForTests(); }
};
} // namespace

TEST_F(ServicesRegistry, AGetterKeepsAskingUntilFoundThenKeepsItsAnswer)
{
    // A miss isn't remembered: the same getter finds the service once it is registered below.
    EXPECT_FALSE(Services::StatisticsManager());
    auto first = std::make_shared<Stats>();
    Services::CreateServiceSingleton<IStatisticsManager, Stats>(first);
    EXPECT_EQ(Services::StatisticsManager(), first);
    // A second class under the same interface is accepted. From here the getter and the registry
    // give different answers.
    Services::CreateServiceSingleton<IStatisticsManager, OtherStats>(std::make_shared<OtherStats>());
    EXPECT_EQ(Services::StatisticsManager(), first) << "the cached answer stays";
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherStats>(Services::GetService<IStatisticsManager>())) << "the newest serves requests";
}

TEST_F(ServicesRegistry, ContractsWithoutImplementationsAnswerNone)
{
    EXPECT_FALSE(Services::PrivacyManager());
    EXPECT_FALSE(Services::AtTrackingManager());
    EXPECT_THROW(Services::GetRequiredService<IPrivacyManager>(), Engine::InvalidOperationException);
}

TEST_F(ServicesRegistry, RegistrationFromAnInterfaceInstanceOfAnotherClassRegistersNothing)
{
    // Held by its interface, so the compiler can't see that the object isn't the Settings named in
    // the call below. The mismatch shows only at run time, and it is passed over without an
    // exception.
    std::shared_ptr<IAnalyticsManagerSettings> other = std::make_shared<NotSettings>();
    // The inner parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_NO_THROW((Services::CreateServiceSingletonFromInterface<IAnalyticsManagerSettings, Settings>(other)));
    EXPECT_FALSE(Services::AnalyticsManagerSettings());
    // Succeeds because the mismatched instance above left no registration of this class behind.
    Services::CreateServiceSingleton<IAnalyticsManagerSettings, Settings>(std::make_shared<Settings>());
    EXPECT_THROW((Services::CreateServiceSingleton<IAnalyticsManagerSettings, Settings>(std::make_shared<Settings>())),
                 Engine::InvalidOperationException)
        << "the same settings class twice";
    EXPECT_EQ(Services::Container()->Count(), 4);
}
