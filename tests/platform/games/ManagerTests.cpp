// The manager's choice of objects by store target and settings, the platform's start
// with and without a web client id, and the inert variants other stores get.
#include "platform/games/LeaderboardGpgs.h"
#include "platform/games/LocalUserGpgs.h"
#include "platform/games/SavedGamesGpgs.h"
#include "platform/games/SocialGpgs.h"
#include "tests/platform/games/GamesFixture.h"

using namespace ZunKit;
using Corvel::AndroidTarget;
using Engine::Sdk::JavaValue;

namespace {

// One row of the table: the store, the settings asset and the two outcomes expected. The outcomes
// are separate fields because they can differ: on Google Play with the switch off, the real
// objects are still made while availability is false.
struct ManagerCase {
    const char* name;
    AndroidTarget target;
    // With nullopt no asset is written to the content folder, which is a different case from an
    // asset whose switch is false. It also skips the check on the settings object in the test
    // below.
    std::optional<std::string> settings;
    bool realObjects;
    bool available;
};

// GoogleTest sets the parameter before it constructs the fixture, so both overrides can already
// read GetParam() while set-up writes the asset and resets the manager for the row's store.
class ManagerChoice : public GamesSupport::GamesTest, public ::testing::WithParamInterface<ManagerCase> {
protected:
    std::optional<std::string> SettingsJson() const override { return GetParam().settings; }
    AndroidTarget Target() const override { return GetParam().target; }
};

} // namespace

// The target alone decides between real and inert classes; availability needs Google Play and an
// enabled asset together. The Amazon row shows the difference: its asset says true, yet the
// expected availability is false.
TEST_P(ManagerChoice, TheStoreTargetPicksTheObjectsAndTheSettingsTheAvailability)
{
    const ManagerCase& c = GetParam();
    EXPECT_EQ(GpgsManager::IsGpgsAvailable(), c.available);
    if (c.settings) {
        EXPECT_EQ(ZuGPGSSettings::Instance()->IsGpgsEnabled(), c.available) << "the switch holds only for Google Play";
    }
    // dynamic_pointer_cast gives null when the object is of another class, so the comparison with
    // nullptr tells which variant the manager made. The inert classes are checked separately
    // below, because a manager that returned null would otherwise pass for the rows that expect no
    // real object.
    EXPECT_EQ(std::dynamic_pointer_cast<SocialGpgs>(GpgsManager::SocialGpgs()) != nullptr, c.realObjects);
    EXPECT_EQ(std::dynamic_pointer_cast<LocalUserGpgs>(GpgsManager::LocalUserGpgs()) != nullptr, c.realObjects);
    EXPECT_EQ(std::dynamic_pointer_cast<SavedGamesGpgs>(GpgsManager::SavedGamesGpgs()) != nullptr, c.realObjects);
    EXPECT_EQ(std::dynamic_pointer_cast<SocialGpgsDummy>(GpgsManager::SocialGpgs()) != nullptr, !c.realObjects);
    EXPECT_EQ(std::dynamic_pointer_cast<LocalUserGpgsDummy>(GpgsManager::LocalUserGpgs()) != nullptr, !c.realObjects);
    EXPECT_EQ(std::dynamic_pointer_cast<SavedGamesGpgsDummy>(GpgsManager::SavedGamesGpgs()) != nullptr, !c.realObjects);
    // The platform's local user is the manager's.
    if (c.realObjects) {
        // Compares addresses, so an equal but separate user object would fail. Inert rows are left
        // out because their platform has a null LocalUser(), while the manager still hands out an
        // inert user.
        EXPECT_EQ(GpgsManager::SocialGpgs()->LocalUser(),
                  std::static_pointer_cast<Engine::Sdk::ILocalUser>(GpgsManager::LocalUserGpgs()));
    }
    // Making them talks to nobody.
    EXPECT_TRUE(sim->Calls().empty());
}

// The lambda turns the row's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores. The enabled Google Play row has an empty web client id on
// purpose: availability must not depend on it.
INSTANTIATE_TEST_SUITE_P(
    Games, ManagerChoice,
    ::testing::Values(ManagerCase{"GooglePlayEnabled", AndroidTarget::GooglePlay, GamesSupport::SettingsText(true, ""), true, true},
                      ManagerCase{"GooglePlaySwitchedOff", AndroidTarget::GooglePlay, GamesSupport::SettingsText(false, ""), true, false},
                      ManagerCase{"GooglePlayWithoutSettings", AndroidTarget::GooglePlay, std::nullopt, true, false},
                      ManagerCase{"Amazon", AndroidTarget::Amazon, GamesSupport::SettingsText(true, "web"), false, false},
                      ManagerCase{"Huawei", AndroidTarget::Huawei, std::nullopt, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// The asset is present and enabled and its webClientId is an empty string, so what these tests see
// comes from the missing id and not from missing settings.
class WithoutWebClientId : public GamesSupport::GamesTest {
protected:
    std::optional<std::string> SettingsJson() const override { return GamesSupport::SettingsText(true, ""); }
};

class WithWebClientId : public GamesSupport::GamesTest {
protected:
    std::optional<std::string> SettingsJson() const override { return GamesSupport::SettingsText(true, "web-client-7"); }
};

} // namespace

// An empty id must reach Java as null, not as an empty string. It also turns off the auth code:
// GetServerAuthCode() then returns an empty string itself, without a call to the native side.
TEST_F(WithoutWebClientId, ActivateSendsNullAndNoAuthCodeIsAskedOfJava)
{
    Engine::LogCapture log;
    auto platform = GpgsManager::SocialGpgs();
    EXPECT_FALSE(platform->IsRequestedAuthCode());
    platform->Activate();
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "Activate social for Android"));
    // Activate() also registers the platform as the active social platform. The cast brings both
    // sides to the same pointer type, so the check is for the same object.
    EXPECT_EQ(Engine::Sdk::Social::Active(), std::static_pointer_cast<Engine::Sdk::ISocialPlatform>(platform));
    // The whole record is compared, which also proves that making the platform and asking
    // IsRequestedAuthCode() sent nothing.
    EXPECT_EQ(sim->CallRecordLines(), std::vector<std::string>{"com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSInit(null)"});

    EXPECT_EQ(platform->GetServerAuthCode(), "");
    EXPECT_TRUE(sim->CallsTo("ZuSocialGPGSGetServerAuthCode").empty());
}

TEST_F(WithWebClientId, ActivatePassesTheIdAndTheAuthCodeComesFromJava)
{
    // The answer has to be in place before the call, since GetServerAuthCode() returns Java's
    // result directly instead of through a callback.
    sim->SetAnswer("ZuSocialGPGSGetServerAuthCode", std::string("code-42"));
    auto platform = GpgsManager::SocialGpgs();
    EXPECT_TRUE(platform->IsRequestedAuthCode());
    platform->Activate();
    EXPECT_EQ(platform->GetServerAuthCode(), "code-42");
    // Order counts in this comparison: the init call with the id comes first, then the request for
    // the code.
    EXPECT_EQ(sim->CallRecordLines(), (std::vector<std::string>{
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSInit(\"web-client-7\")",
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSGetServerAuthCode()",
                                      }));
}

TEST_F(WithWebClientId, TheSimpleCallsGoToTheirJavaMethods)
{
    auto platform = GpgsManager::SocialGpgs();
    // The answer is tied to the argument as text, so it applies to GamesLite, which is sent as 2.
    // DriveAppFolder is sent as 1, does not match, and gets the simulator's usual answer, true.
    sim->SetAnswerFor("ZuSocialGPGSHasPermission", "2", false);
    EXPECT_TRUE(platform->HasPermission(GooglePermission::DriveAppFolder));
    EXPECT_FALSE(platform->HasPermission(GooglePermission::GamesLite));
    platform->SignOut();
    platform->ShowAchievementsUI();
    platform->ShowLeaderboardUI();
    EXPECT_EQ(sim->CallRecordLines(), (std::vector<std::string>{
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSHasPermission(1)",
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSHasPermission(2)",
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSSignOut()",
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSShowAchievementsUI()",
                                          "com.zunkit.ZuSocialGPGS.ZuSocialGPGS.ZuSocialGPGSShowLeaderboardUI()",
                                      }));
}

// Both requests are made before a frame runs, so the test also shows that two pending callbacks
// are kept apart and answered in the order asked. The refusal is set for argument 1,
// DriveAppFolder, which gives true for Profile and then false.
TEST_F(WithWebClientId, ARequestedPermissionAnswersOnTheNextFrame)
{
    sim->SetAnswerFor("ZuSocialGPGSRequestPermission", "1", false);
    std::vector<bool> answers;
    auto platform = GpgsManager::SocialGpgs();
    platform->RequestPermission(GooglePermission::Profile, [&](bool granted) { answers.push_back(granted); });
    platform->RequestPermission(GooglePermission::DriveAppFolder, [&](bool granted) { answers.push_back(granted); });
    EXPECT_TRUE(answers.empty()) << "answers wait for the main thread's next frame";
    NextFrame();
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    // Index 1 is the second request. The argument must be a 32-bit integer, as JavaValue is
    // compared here with one built from std::int32_t.
    EXPECT_EQ(sim->CallsTo("ZuSocialGPGSRequestPermission").at(1).args.at(0), JavaValue(std::int32_t{1}));
}

TEST_F(WithWebClientId, AJavaErrorOfARequestReachesTheCallerAndNothingWaits)
{
    bool called = false;
    // Registers the platform's Java class again with empty lists, so ReportScore finds no method
    // to call and the error surfaces as a JavaException in the caller.
    sim->AddClass({"com.zunkit.ZuSocialGPGS.ZuSocialGPGS", {}, {}, {}});
    EXPECT_THROW(GpgsManager::SocialGpgs()->ReportScore(5, "board", [&](bool) { called = true; }), Engine::Sdk::JavaException);
    // A callback left registered after the throw could still be answered by a time-out; stepping
    // the runtime gives it the chance to show up.
    Engine::Runtime::Step(40);
    EXPECT_FALSE(called) << "no time-out answers a request that never went out";
}

// ---------------------------------------------------------------- inert variants

namespace {

// Amazon with no settings asset, so the manager hands out the inert variants.
class OtherStore : public GamesSupport::GamesTest {
protected:
    AndroidTarget Target() const override { return AndroidTarget::Amazon; }
};

} // namespace

// No frame is run between the calls and the check, so the callbacks must fire inside the calls
// themselves, unlike those of the real platform, which wait for the next frame.
TEST_F(OtherStore, ThePlatformAnswersEveryCallbackAtOnceWithFailure)
{
    auto platform = GpgsManager::SocialGpgs();
    std::vector<std::string> got;
    // The label is captured by value because the parameter is gone once the helper returns; the
    // list is shared by reference. For example, flag("score") called with false adds
    // "score=false".
    auto flag = [&](const char* what) { return [&got, what](bool ok) { got.push_back(std::string(what) + (ok ? "=true" : "=false")); }; };
    // The inner lambda is generic because the loads deliver different list types. It tells a
    // missing list from a present one, so an empty but present list would be recorded as "=list"
    // and fail.
    auto list = [&](const char* what) {
        return [&got, what](const auto& items) { got.push_back(std::string(what) + (items ? "=list" : "=none")); };
    };
    LocalUserGpgsDummy someone;
    platform->RequestPermission(GooglePermission::Profile, flag("permission"));
    platform->ReportProgress("a", 100, flag("progress"));
    platform->ReportScore(1, "b", flag("score"));
    platform->LoadAchievements(list("achievements"));
    platform->LoadAchievementDescriptions(list("descriptions"));
    platform->LoadScores("b", list("scores"));
    // The label marks the overload with five parameters, to keep it apart from the two-parameter
    // one above.
    platform->LoadScores("b", LeaderboardType::Top, Engine::Sdk::TimeScope::Week, 10, list("scores5"));
    platform->LoadUsers({"x"}, list("users"));
    platform->Authenticate(someone, flag("auth"));
    // std::to_string turns the bool into a number and the quotes make an empty text visible, so a
    // failure without a message reads auth2=0''.
    platform->Authenticate(someone, [&](bool ok, std::string text) { got.push_back("auth2=" + std::to_string(ok) + "'" + text + "'"); });
    platform->LoadFriends(someone, flag("friends"));
    LeaderboardGpgs board;
    platform->LoadScores(board, flag("board"));
    EXPECT_EQ(got, (std::vector<std::string>{"permission=false", "progress=false", "score=false", "achievements=none",
                                             "descriptions=none", "scores=none", "scores5=none", "users=none", "auth=false",
                                             "auth2=0''", "friends=false", "board=false"}));

    EXPECT_EQ(platform->LocalUser(), nullptr);
    EXPECT_FALSE(platform->IsRequestedAuthCode());
    EXPECT_EQ(platform->GetServerAuthCode(), "");
    EXPECT_FALSE(platform->HasPermission(GooglePermission::GamesLite));
    EXPECT_EQ(platform->CreateAchievement(), nullptr);
    EXPECT_EQ(platform->CreateLeaderboard(), nullptr);
    EXPECT_FALSE(platform->GetLoading(board));
    platform->Activate();
    platform->SignOut();
    platform->ShowAchievementsUI();
    platform->ShowLeaderboardUI();
    // Checked after Activate(): the inert platform does not register itself as the active one.
    EXPECT_EQ(Engine::Sdk::Social::Active(), nullptr);
    // The configuration is state the inert platform does keep: what is set must be read back
    // equal.
    const LeaderboardConfiguration stored{LeaderboardType::Centered, Engine::Sdk::TimeScope::Week, 7};
    platform->SetLeaderboardConfiguration(stored);
    EXPECT_EQ(platform->LeaderboardConfiguration(), stored);
    EXPECT_TRUE(sim->Calls().empty());
}

// The user's callbacks are also answered within the call. The store accepts writes, saves and
// loads without raising an event, reporting a key or calling Java.
TEST_F(OtherStore, TheLocalUserIsNobodyAndTheStoreKeepsNothing)
{
    auto user = GpgsManager::LocalUserGpgs();
    std::vector<std::string> got;
    user->Authenticate([&](bool ok) { got.push_back(ok ? "true" : "false"); });
    user->Authenticate([&](bool ok, std::string text) { got.push_back((ok ? "true'" : "false'") + text + "'"); });
    user->LoadFriends([&](bool ok) { got.push_back(ok ? "true" : "false"); });
    EXPECT_EQ(got, (std::vector<std::string>{"false", "false''", "false"}));
    EXPECT_EQ(user->UserName(), "");
    EXPECT_EQ(user->Id(), "");
    EXPECT_EQ(user->State(), Engine::Sdk::UserState::Offline);
    EXPECT_EQ(user->Image(), nullptr);
    EXPECT_TRUE(user->Friends().empty());
    EXPECT_FALSE(user->Authenticated());
    EXPECT_FALSE(user->Underage());

    auto store = GpgsManager::SavedGamesGpgs();
    // One counter serves both events, and the handlers are connected before Initialize() so that
    // an event raised during start-up would be counted too.
    int events = 0;
    store->OnProgressLoad().Connect([&](bool) { ++events; });
    store->OnProgressSaved().Connect([&](bool) { ++events; });
    store->Initialize();
    store->SetInt("level", 5, true);
    store->SetString("name", "x", true);
    store->Save();
    store->LoadGameProgress();
    store->DeleteGameProgress();
    store->DeleteAll();
    // Gives events queued for the main thread a frame to arrive before the counter is checked.
    NextFrame();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(store->IsAuthenticated());
    EXPECT_FALSE(store->IsLoaded());
    EXPECT_FALSE(store->HasKey("level"));
    // Zero values, not the defaults given.
    EXPECT_EQ(store->GetInt("level", 9), 0);
    // The default passed is true, so false can't be the default handed back; the other getters are
    // also given defaults that differ from the zero value.
    EXPECT_FALSE(store->GetBool("level", true));
    EXPECT_EQ(store->GetFloat("level", 1.5f), 0.0f);
    EXPECT_EQ(store->GetDouble("level", 2.5), 0.0);
    // Neither the "x" written above nor the fallback comes back.
    EXPECT_EQ(store->GetString("name", "fallback"), "");
    EXPECT_EQ(store->GetDateTime("when", Engine::DateTime(2020, 1, 2)), Engine::DateTime());
    EXPECT_TRUE(sim->Calls().empty());
}
