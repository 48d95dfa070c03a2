#include "engine/content/Json.h"
#include "engine/types/Exceptions.h"
#include "framework/common/ModuleRecords.h"

#include <gtest/gtest.h>

using namespace Modules::General;

namespace {

template <class T>
void Fill(T& record, const char* json)
{
    Engine::Json::Value value;
    std::string error;
    ASSERT_TRUE(Engine::Json::Parse(json, value, error)) << error;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(value, record, ctx);
    ASSERT_TRUE(ctx.Ok()) << ctx.errors.front();
}

struct TwoPopups : PrivacyPopupContentTexts {
    Engine::Signal<> changed;
    std::shared_ptr<PopupContentTexts> first = std::make_shared<PopupContentTexts>();
    std::shared_ptr<PopupContentTexts> second = std::make_shared<PopupContentTexts>();
    Engine::Signal<>& OnSystemPopupsContentTextsChanged() override { return changed; }
    std::shared_ptr<PopupContentTexts> FirstSystemPopupContentTexts() const override { return first; }
    std::shared_ptr<PopupContentTexts> SecondSystemPopupContentTexts() const override { return second; }
};

} // namespace

TEST(AbRecords, RemoteJsonSetsOnlyTheMembersItNamesAndReplacesListsWhole)
{
    SamplingAbTestData percentOnly;
    Fill(percentOnly, R"({"SamplingDropPercent": 40})");
    EXPECT_EQ(percentOnly.SamplingDropPercent(), 40);
    ASSERT_EQ(percentOnly.SamplingDropEvents().size(), 64u) << "the default names stay";
    EXPECT_EQ(percentOnly.SamplingDropEvents().front(), "mopub_interstitial_availability_check");
    EXPECT_EQ(percentOnly.SamplingDropEvents().back(), "max_video_close");

    SamplingAbTestData emptied;
    Fill(emptied, R"({"SamplingDropEvents": []})");
    EXPECT_TRUE(emptied.SamplingDropEvents().empty()) << "a named empty list drops nothing";
    EXPECT_EQ(emptied.SamplingDropPercent(), 95);

    ModulesSamplingAbTestData modules;
    EXPECT_EQ(modules.SamplingTestDataPerModule().at(ModulesSamplingAbTestData::FirebaseModule).SamplingDropPercent(), 0);
    Fill(modules, R"({"IsSamplingMigrationAllowed": true,
                      "SamplingTestDataPerModule": {"Modules.Other": {"SamplingDropPercent": 10}}})");
    EXPECT_TRUE(modules.IsSamplingMigrationAllowed());
    ASSERT_EQ(modules.SamplingTestDataPerModule().size(), 1u) << "a named map replaces the default one";
    const auto& other = modules.SamplingTestDataPerModule().at("Modules.Other");
    EXPECT_EQ(other.SamplingDropPercent(), 10);
    EXPECT_EQ(other.SamplingDropEvents().size(), 64u) << "a new entry starts from the record's defaults";

    RemoteAvailabilityAbTestData availability;
    EXPECT_TRUE(availability.IsApplicationEnabled());
    Fill(availability, R"({"IsApplicationEnabled": false, "Unknown": 1})");
    EXPECT_FALSE(availability.IsApplicationEnabled());
}

TEST(AbRecords, PopupGateComparesVersionsWithMissingComponentsLowest)
{
    struct Case {
        const char* target;
        bool att;
    };
    const Case cases[] = {{"14.5", false}, {"1.0", true}, {"1.0.0", false}, {"0.9", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        AbTestPopupData popup;
        popup.SetAttPopupTargetIosVersion(c.target);
        EXPECT_EQ(popup.AttPopupTargetIosVersion(), c.target);
        EXPECT_EQ(popup.IsShowAttPopup(), c.att);
        EXPECT_EQ(popup.IsShowGdprPopup(), !c.att);
    }
    AbTestPopupData popup;
    EXPECT_THROW(popup.SetAttPopupTargetIosVersion("fourteen"), Engine::FormatException);
}

TEST(AdRecords, RewardedScheduleByLevelAndPopupTextsByType)
{
    const AbTestRvSettings settings;
    using S = RewardedVideoShowingAdsState;
    const S expected[] = {S::None, S::FreeReward, S::None, S::Rewarded, S::Rewarded, S::None, S::Rewarded, S::None, S::Rewarded};
    for (int level = 1; level <= 9; ++level) EXPECT_EQ(settings.StateForLevel(level), expected[level - 1]) << "level " << level;
    EXPECT_THROW(settings.StateForLevel(0), Engine::ArgumentOutOfRangeException);
    AbTestRvSettings noLoop;
    noLoop.RewardedLoop.clear();
    EXPECT_EQ(noLoop.StateForLevel(7), S::None);

    AdAvailabilityParameter rule(AdModule::Interstitial | AdModule::Banner, "minLevel",
                                 [](const std::string& placement) { return placement == AdPlacementType::NineChests; });
    EXPECT_EQ(rule.Priority(), 0);
    EXPECT_TRUE(rule.IsAvailable("9ChestInterstitial"));
    EXPECT_FALSE(rule.IsAvailable(AdPlacementType::DefaultPlacement));
    AdPlacementModel plain(AdModule::RewardedVideo, "Shop", {"minLevel"}, nullptr);
    EXPECT_FALSE(plain.ExistedPlacementName());

    TwoPopups popups;
    popups.first->WithHeader("Privacy").WithMessage("Read this").WithFirstButtonText("OK");
    EXPECT_EQ(popups.OfType(SystemPopupType::First)->FirstButtonText, "OK");
    EXPECT_EQ(popups.OfType(SystemPopupType::Second), popups.second);
    EXPECT_EQ(popups.OfType(SystemPopupType::None), nullptr);
    try {
        popups.OfType(static_cast<SystemPopupType>(7));
        ADD_FAILURE() << "a value outside the enumeration";
    } catch (const Engine::ArgumentOutOfRangeException& e) {
        EXPECT_EQ(e.ParamName(), "systemPopupType");
    }

    const NotificationData note("chest_ready", "Your chest is open", Engine::DateTime(2024, 5, 1, 10, 0, 0), 3, "Chest", "open:chest");
    EXPECT_EQ(note.notificationText, "Your chest is open");
    EXPECT_EQ(note.notificationTitle, "Chest");
    EXPECT_EQ(note.notificationShowCount, 3);
    EXPECT_EQ(note.intentData, "open:chest");
}
