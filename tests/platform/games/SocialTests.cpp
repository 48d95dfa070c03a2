// The platform's requests and the records of their answers: sign-in and the profile,
// achievements, scores and leaderboards; bad answers and answers that never come.
#include "platform/games/AchievementGpgs.h"
#include "platform/games/LeaderboardGpgs.h"
#include "platform/games/LocalUserGpgs.h"
#include "platform/games/SocialGpgs.h"
#include "tests/platform/games/GamesFixture.h"

using namespace ZunKit;
using Engine::LogType;
using Engine::Sdk::IAchievement;
using Engine::Sdk::IScore;
using Engine::Sdk::JavaValue;
using Engine::Sdk::SocialList;
using Engine::Sdk::TimeScope;

namespace {

// Checks what the platform sends to a simulated native side and how the text or bool it gets back
// becomes users, achievements, scores and boards. A test scripts an answer, makes a request with a
// callback, runs a frame so the answer can arrive, and then looks at the callback's result and the
// recorded calls. A request that is refused locally answers at once, without a frame. Lists arrive
// as an optional, empty when the answer held no usable records. Boards, scores and achievements
// send their requests through the platform they hold, so the tests also cover objects that have
// none.
class SocialTest : public GamesSupport::GamesTest {
protected:
    // Hands out the same shared platform on each call, so a configuration set through one call
    // applies to the next. The cast gives access to members that the general interface lacks.
    std::shared_ptr<SocialGpgs> Platform() { return std::static_pointer_cast<SocialGpgs>(GpgsManager::SocialGpgs()); }

    // Loads the achievements and hands back what the caller got.
    std::optional<std::vector<std::shared_ptr<IAchievement>>> LoadAchievements(const std::string& answer)
    {
        sim->SetAnswer("ZuSocialGPGSLoadAchievements", answer);
        int calls = 0;
        // Starts empty, so an empty result alone could also mean that the callback did not run;
        // the call count tells the two apart.
        SocialList<IAchievement> got;
        Platform()->LoadAchievements([&](SocialList<IAchievement> list) {
            ++calls;
            got = std::move(list);
        });
        NextFrame();
        EXPECT_EQ(calls, 1);
        return got;
    }

    // The int arguments of each "ZuSocialGPGSLoadScores" call: type, time span, row count.
    std::vector<std::vector<std::int32_t>> ScoreRequests() const
    {
        std::vector<std::vector<std::int32_t>> out;
        // The getters throw if an argument was sent as anything but a 32-bit int, so the types are
        // checked along with the values.
        for (const auto& call : sim->CallsTo("ZuSocialGPGSLoadScores"))
            out.push_back({std::get<std::int32_t>(call.args.at(1)), std::get<std::int32_t>(call.args.at(2)),
                           std::get<std::int32_t>(call.args.at(3))});
        return out;
    }
};

// A list of records, the form expected for Top and Centered requests.
constexpr const char* TopScores =
    R"([{"score": 900, "timestampMillis": 1000, "displayScore": "900 pts", "playerId": "p1", "rank": 1},
        {"score": 800, "timestampMillis": 2000, "displayScore": "800 pts", "playerId": "p2", "rank": 2}])";
// One bare record, the form expected for a CurrentPlayer request. The wrong-form test swaps the
// two texts to provoke errors.
constexpr const char* OwnScore = R"({"score": 120, "timestampMillis": 1500000000000, "displayScore": "120", "playerId": "me", "rank": 40})";

} // namespace

// ---------------------------------------------------------------- sign-in

TEST_F(SocialTest, ASignInReadsTheProfileIntoTheLocalUser)
{
    sim->SetAnswer("ZuLocalUserGPGSGetCurrentPlayerJSON",
                   std::string(R"({"id": "g-77", "name": "ada", "displayName": "Ada L.", "title": "", "iconImageUri": "", "hiResImageUri": ""})"));
    auto user = GpgsManager::LocalUserGpgs();
    EXPECT_FALSE(user->Authenticated());
    std::vector<bool> answers;
    user->Authenticate([&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(user->UserName(), "") << "the answer waits for the next frame";
    NextFrame();
    EXPECT_EQ(answers, std::vector<bool>{true});
    // The user name is taken from "displayName", not from "name", which holds "ada" here.
    EXPECT_EQ(user->UserName(), "Ada L.");
    EXPECT_EQ(user->Id(), "g-77");
    EXPECT_TRUE(user->Authenticated());
    EXPECT_EQ(user->State(), Engine::Sdk::UserState::Online);
    EXPECT_FALSE(user->IsFriend());
    EXPECT_EQ(sim->CallsTo("ZuLocalUserGPGSAuthenticate").at(0).className, "com.zunkit.ZuSocialGPGS.ZuLocalUserGPGS");
}

TEST_F(SocialTest, AFailedSignInReadsNoProfileAndABadProfileFailsTheSignIn)
{
    auto user = GpgsManager::LocalUserGpgs();
    std::vector<bool> answers;
    sim->SetAnswer("ZuLocalUserGPGSAuthenticate", false);
    user->Authenticate([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    // A refused sign-in must not go on to ask for the profile.
    EXPECT_TRUE(sim->CallsTo("ZuLocalUserGPGSGetCurrentPlayerJSON").empty());

    Engine::LogCapture log;
    sim->SetAnswer("ZuLocalUserGPGSAuthenticate", true);
    // The JSON breaks off in the middle. The native sign-in itself succeeds, yet the caller is
    // told false because the profile could not be read.
    sim->SetAnswer("ZuLocalUserGPGSGetCurrentPlayerJSON", std::string(R"({"id": "g-1", "displayName": )"));
    user->Authenticate([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    // An empty profile text is no fault: the names stay as they were.
    sim->SetAnswer("ZuLocalUserGPGSGetCurrentPlayerJSON", std::string());
    user->Authenticate([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    // In order: the refused sign-in, the broken profile, and the empty profile, which counts as a
    // success.
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_TRUE(log.Contains(LogType::Error, "ZuLocalUserGPGSGetCurrentPlayerJSON"));
    // The broken text did contain an id, but nothing was taken over from it.
    EXPECT_EQ(user->Id(), "");
}

TEST_F(SocialTest, WhatTheBridgeLacksRaisesOrDoesNothing)
{
    auto user = GpgsManager::LocalUserGpgs();
    // The callback's two parameters select a different overload from the one used for signing in,
    // and that overload raises.
    EXPECT_THROW(user->Authenticate([](bool, std::string) {}), Corvel::NotImplementedException);
    EXPECT_THROW(user->LoadFriends([](bool) {}), Corvel::NotImplementedException);
    EXPECT_THROW(user->Friends(), Corvel::NotImplementedException);
    sim->SetAnswer("ZuLocalUserGPGSIsUnderage", true);
    EXPECT_TRUE(user->Underage());
    // The platform's own forms do nothing and never answer.
    bool called = false;
    Platform()->Authenticate(*user, [&](bool) { called = true; });
    Platform()->LoadFriends(*user, [&](bool) { called = true; });
    Platform()->LoadUsers({"a"}, [&](auto) { called = true; });
    // Longer than the 30-second limit: had one of these forms sent a request, its timeout would
    // have called back by now.
    Engine::Runtime::Step(40);
    EXPECT_FALSE(called);
    EXPECT_TRUE(sim->Calls().size() == 1u) << "only the underage query";
}

// ---------------------------------------------------------------- achievements

TEST_F(SocialTest, OnlyAProgressOfExactly100Unlocks)
{
    std::vector<bool> answers;
    // Anything other than exactly 100 is answered false before the call returns, and nothing is
    // sent.
    Platform()->ReportProgress("ach-1", 99.9, [&](bool ok) { answers.push_back(ok); });
    EXPECT_EQ(answers, std::vector<bool>{false}) << "at once";
    EXPECT_TRUE(sim->Calls().empty());

    // Refuses "ach-2" alone, so the answers show that each result reaches its own caller.
    sim->SetAnswerFor("ZuSocialGPGSUnlockAchievement", "ach-2", false);
    Platform()->ReportProgress("ach-1", 100, [&](bool ok) { answers.push_back(ok); });
    Platform()->ReportProgress("ach-2", 100, [&](bool ok) { answers.push_back(ok); });
    // An unlock is sent even without a callback, unlike a load, which would have nobody to give
    // its list to.
    Platform()->ReportProgress("ach-3", 100, nullptr);
    NextFrame();
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    ASSERT_EQ(sim->CallsTo("ZuSocialGPGSUnlockAchievement").size(), 3u);
    EXPECT_EQ(sim->CallsTo("ZuSocialGPGSUnlockAchievement")[0].args.at(0), JavaValue(std::string("ach-1")));
}

TEST_F(SocialTest, AchievementRecordsBecomeAchievements)
{
    // The four records cover the ways a percentage is found: from steps, from steps with a total
    // of zero, and from the state of an achievement that has no steps.
    auto list = LoadAchievements(R"([
        {"id": "steps", "name": "Walker", "description": "Walk far", "xpValue": 4294967301, "state": 1, "type": 1,
         "lastUpdatedTimestamp": 86400000, "currentSteps": 3, "totalSteps": 10},
        {"id": "nosteps", "type": 1, "currentSteps": 3, "totalSteps": 0, "state": 2},
        {"id": "won", "state": 0, "type": 0},
        {"id": "open", "state": 1, "type": 0}])");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    auto at = [&](std::size_t i) { return std::static_pointer_cast<AchievementGpgs>((*list)[i]); };
    EXPECT_EQ(at(0)->Id(), "steps");
    // 3 of 10 steps make 30 percent; an incremental achievement is measured by its steps, not by
    // its state.
    EXPECT_DOUBLE_EQ(at(0)->PercentCompleted(), 30.0);
    EXPECT_EQ(at(0)->Title(), "Walker");
    EXPECT_EQ(at(0)->AchievedDescription(), "Walk far");
    EXPECT_EQ(at(0)->UnachievedDescription(), "Walk far");
    // 4294967301 is 2^32 + 5, so 5 remains in the low 32 bits.
    EXPECT_EQ(at(0)->Points(), 5) << "xp cut to 32 bits";
    // 86400000 milliseconds are one day after the start of 1970.
    EXPECT_EQ(at(0)->LastReportedDate(), Engine::DateTime(1970, 1, 2, 0, 0, 0, Engine::DateTimeKind::Utc));
    EXPECT_TRUE(at(0)->IsIncremental());
    EXPECT_FALSE(at(0)->Completed());
    EXPECT_FALSE(at(0)->Hidden());
    EXPECT_EQ(at(0)->Image(), nullptr);
    // A loaded achievement keeps the platform, which it needs in order to report its own progress.
    EXPECT_EQ(at(0)->socialGpgs, Platform());

    // A total of zero must give 0 and not a division by zero.
    EXPECT_DOUBLE_EQ(at(1)->PercentCompleted(), 0.0) << "no total steps";
    EXPECT_TRUE(at(1)->Hidden());
    EXPECT_EQ(at(1)->Title(), "") << "missing members keep their defaults";
    // Without steps the state decides: state 0 counts as completed and gives 100, while state 1
    // gives 0.
    EXPECT_DOUBLE_EQ(at(2)->PercentCompleted(), 100.0);
    EXPECT_TRUE(at(2)->Completed());
    EXPECT_DOUBLE_EQ(at(3)->PercentCompleted(), 0.0);
}

TEST_F(SocialTest, AnAchievementAnswerWithoutRecordsGivesNone)
{
    struct Case {
        const char* answer;
        bool logged;
    };
    // Empty text, an empty list and null mean no records and log nothing. Broken JSON, an object
    // instead of a list, a number as id and a timestamp beyond what a date can hold are logged as
    // errors.
    for (const Case& c : {Case{"", false}, Case{"[]", false}, Case{"null", false}, Case{"[{\"id\": ", true},
                          Case{R"({"id": "a"})", true}, Case{R"([{"id": 5}])", true}, Case{R"([{"lastUpdatedTimestamp": 9223372036854775807}])", true}}) {
        Engine::LogCapture log;
        EXPECT_FALSE(LoadAchievements(c.answer)) << c.answer;
        EXPECT_EQ(log.Contains(LogType::Error, "ZuSocialGPGSLoadAchievements"), c.logged) << c.answer;
    }
}

TEST_F(SocialTest, DescriptionsComeFromTheSameLoadAndAMissingCallbackSendsNothing)
{
    sim->SetAnswer("ZuSocialGPGSLoadAchievements", std::string(R"([{"id": "a", "name": "First", "description": "Do it"}])"));
    SocialList<Engine::Sdk::IAchievementDescription> got;
    // Descriptions are read from the achievement request; there is no separate native call for
    // them.
    Platform()->LoadAchievementDescriptions([&](auto list) { got = std::move(list); });
    // Neither load without a callback reaches the native side, so a single call is counted below.
    Platform()->LoadAchievementDescriptions(nullptr);
    Platform()->LoadAchievements(nullptr);
    NextFrame();
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 1u);
    EXPECT_EQ((*got)[0]->Title(), "First");
    EXPECT_EQ(sim->CallsTo("ZuSocialGPGSLoadAchievements").size(), 1u);
}

TEST_F(SocialTest, AnAchievementReportsItsOwnProgress)
{
    std::vector<bool> answers;
    auto made = std::static_pointer_cast<AchievementGpgs>(Platform()->CreateAchievement());
    EXPECT_EQ(made->socialGpgs, Platform());
    EXPECT_EQ(made->Id(), "");
    made->SetId("done");
    made->SetPercentCompleted(100);
    // Goes through the platform's ReportProgress, so the value must be exactly 100 for an unlock
    // to be sent.
    made->ReportProgress([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    ASSERT_EQ(sim->CallsTo("ZuSocialGPGSUnlockAchievement").size(), 1u);
    EXPECT_EQ(sim->CallsTo("ZuSocialGPGSUnlockAchievement")[0].args.at(0), JavaValue(std::string("done")));

    // An incremental achievement raises here even at 100 percent, and its callback is not run.
    made->type = AchievementType::Incremental;
    EXPECT_THROW(made->ReportProgress([&](bool ok) { answers.push_back(ok); }), Corvel::NotImplementedException);

    Engine::LogCapture log;
    // Made without a platform: the report logs an error and answers false at once, so no frame is
    // needed.
    AchievementGpgs loose;
    loose.percentCompleted = 100;
    loose.ReportProgress([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(log.Contains(LogType::Error, "Can't report progress for achievement!"));
    // Two answers for three reports, because the one that raised added none.
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

// ---------------------------------------------------------------- scores and leaderboards

TEST_F(SocialTest, TimeScopesAreSentAsTimeSpansAndTheDefaultConfigurationAsZeros)
{
    // A real callback that does nothing is needed, since a load with a null callback sends no
    // request.
    auto ignore = [](SocialList<IScore>) {};
    // No configuration has been set yet, so type, time span and row count all go out as 0.
    Platform()->LoadScores("b", ignore);
    // Scopes 0, 1 and 2 are sent unchanged; the unknown values 5 and -1 both fall back to 2, the
    // value for all time.
    for (int scope : {0, 1, 2, 5, -1})
        Platform()->LoadScores("b", LeaderboardType::Top, static_cast<TimeScope>(scope), 10, ignore);
    Platform()->SetLeaderboardConfiguration({LeaderboardType::Centered, TimeScope::Week, 15});
    Platform()->LoadScores("b", ignore);
    Platform()->LoadScores("b", LeaderboardType::Top, TimeScope::Week, 10, nullptr);
    // One default request, five scopes and one configured request make seven rows; the last call
    // has no callback and adds none.
    EXPECT_EQ(ScoreRequests(), (std::vector<std::vector<std::int32_t>>{
                                   {0, 0, 0}, {2, 0, 10}, {2, 1, 10}, {2, 2, 10}, {2, 2, 10}, {2, 2, 10}, {1, 1, 15}}));
}

TEST_F(SocialTest, ScoreRecordsBecomeScoresOfTheirBoard)
{
    // The key picks the answer by the requested type: 2 is Top and 0 is CurrentPlayer. Two
    // requests to the same method can thus get different texts.
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "2", std::string(TopScores));
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "0", std::string(OwnScore));
    SocialList<IScore> top, own;
    Platform()->LoadScores("board-9", LeaderboardType::Top, TimeScope::AllTime, 25, [&](auto list) { top = std::move(list); });
    Platform()->LoadScores("board-9", LeaderboardType::CurrentPlayer, TimeScope::AllTime, 1, [&](auto list) { own = std::move(list); });
    NextFrame();
    ASSERT_TRUE(top);
    ASSERT_EQ(top->size(), 2u);
    EXPECT_EQ((*top)[1]->Value(), 800);
    EXPECT_EQ((*top)[1]->FormattedValue(), "800 pts");
    EXPECT_EQ((*top)[1]->UserID(), "p2");
    EXPECT_EQ((*top)[1]->Rank(), 2);
    // The records do not name their board, so the id has to come from the request.
    EXPECT_EQ((*top)[1]->LeaderboardID(), "board-9");
    EXPECT_EQ((*top)[1]->Date(), Engine::DateTime::FromUnixTimeMilliseconds(2000));
    ASSERT_TRUE(own);
    // The single record of a CurrentPlayer answer reaches the caller as a list of one.
    ASSERT_EQ(own->size(), 1u);
    EXPECT_EQ((*own)[0]->Value(), 120);
    // 1500000000000 milliseconds after the start of 1970 is this moment in UTC.
    EXPECT_EQ((*own)[0]->Date(), Engine::DateTime(2017, 7, 14, 2, 40, 0, Engine::DateTimeKind::Utc));
}

TEST_F(SocialTest, AScoreAnswerOfTheWrongFormGivesNone)
{
    struct Case {
        LeaderboardType type;
        const char* answer;
        bool logged;
    };
    // The same text can be fine for one type and an error for another: null quietly means no list
    // for Top but is logged for CurrentPlayer. A list is wrong for CurrentPlayer, and a bare
    // record is wrong for Top.
    for (const Case& c : {Case{LeaderboardType::Top, "", false}, Case{LeaderboardType::Top, "null", false},
                          Case{LeaderboardType::Top, OwnScore, true}, Case{LeaderboardType::CurrentPlayer, TopScores, true},
                          Case{LeaderboardType::CurrentPlayer, "null", true}, Case{LeaderboardType::Centered, "[{\"score\": \"x\"}]", true},
                          Case{LeaderboardType::Centered, "{[", true}}) {
        Engine::LogCapture log;
        sim->SetAnswer("ZuSocialGPGSLoadScores", std::string(c.answer));
        int calls = 0;
        SocialList<IScore> got;
        Platform()->LoadScores("b", c.type, TimeScope::Today, 5, [&](auto list) {
            ++calls;
            got = std::move(list);
        });
        NextFrame();
        // A bad answer must still run the callback, and exactly once, or the caller would keep
        // waiting.
        EXPECT_EQ(calls, 1) << c.answer;
        EXPECT_FALSE(got) << c.answer;
        EXPECT_EQ(log.Contains(LogType::Error, "ZuSocialGPGSLoadScores"), c.logged) << c.answer;
    }
}

TEST_F(SocialTest, ATopBoardLoadsItsScoresThenTheLocalUsersOwn)
{
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "2", std::string(TopScores));
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "0", std::string(OwnScore));
    // A new board takes its type and time scope from this configuration. The row count 3 does not
    // reach its requests, which send -1.
    Platform()->SetLeaderboardConfiguration({LeaderboardType::Top, TimeScope::Week, 3});
    auto board = std::static_pointer_cast<LeaderboardGpgs>(Platform()->CreateLeaderboard());
    EXPECT_EQ(board->LeaderboardType(), LeaderboardType::Top);
    EXPECT_EQ(board->TimeScope(), TimeScope::Week);
    EXPECT_EQ(board->Title(), "Default");
    EXPECT_EQ(board->MaxRange(), 25u);
    board->SetId("weekly");
    std::vector<bool> answers;
    Platform()->LoadScores(*board, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(Platform()->GetLoading(*board));
    // The first frame delivers the board's scores and sends the request for the user's own; the
    // second delivers that one. Loading covers both steps.
    NextFrame();
    EXPECT_TRUE(board->Loading()) << "the local user's score is still on its way";
    EXPECT_EQ(board->Scores().size(), 2u);
    EXPECT_EQ(board->LocalUserScore(), nullptr);
    NextFrame();
    EXPECT_FALSE(board->Loading());
    // One answer for the two requests: the caller hears nothing separate about the first.
    EXPECT_EQ(answers, std::vector<bool>{true});
    ASSERT_NE(board->LocalUserScore(), nullptr);
    EXPECT_EQ(board->LocalUserScore()->UserID(), "me");
    // Type 2 and then type 0, both with time span 1 (Week), so the user's own score is for the
    // same period as the board.
    EXPECT_EQ(ScoreRequests(), (std::vector<std::vector<std::int32_t>>{{2, 1, -1}, {0, 1, -1}}));
}

TEST_F(SocialTest, ACurrentPlayerBoardMakesOneRequest)
{
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "0", std::string(OwnScore));
    // With no configuration set, the board starts as CurrentPlayer, which is sent as type 0.
    auto board = std::static_pointer_cast<LeaderboardGpgs>(Platform()->CreateLeaderboard());
    board->SetTimeScope(TimeScope::AllTime);
    std::vector<bool> answers;
    board->LoadScores([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    // A second frame, so that a follow-up request like the one of a Top board would show up in the
    // list below.
    NextFrame();
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(board->Loading());
    EXPECT_EQ(board->Scores().size(), 1u);
    EXPECT_EQ(ScoreRequests(), (std::vector<std::vector<std::int32_t>>{{0, 2, -1}}));
}

TEST_F(SocialTest, AnEmptyLocalUserAnswerLeavesTheOldScoreAndAnswersFalse)
{
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "2", std::string(TopScores));
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "0", std::string(OwnScore));
    auto board = std::make_shared<LeaderboardGpgs>(Platform());
    board->SetLeaderboardType(LeaderboardType::Top);
    std::vector<bool> answers;
    // Never loaded: the answer is not taken.
    board->LoadLocalUserScore([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    EXPECT_EQ(board->LocalUserScore(), nullptr);
    board->LoadScores([&](bool ok) { answers.push_back(ok); });
    // Two frames are enough for the board and the user's own score; the third would reveal a
    // further answer.
    for (int i = 0; i < 3; ++i) NextFrame();
    const auto kept = board->LocalUserScore();
    ASSERT_NE(kept, nullptr);
    for (const char* empty : {"", "[]"}) {
        sim->SetAnswerFor("ZuSocialGPGSLoadScores", "0", std::string(empty));
        board->LoadLocalUserScore([&](bool ok) { answers.push_back(ok); });
        NextFrame();
        EXPECT_FALSE(board->Loading());
    }
    // Compares pointers: the board still holds the very same score object, not a new one with
    // equal contents.
    EXPECT_EQ(board->LocalUserScore(), kept);
    // In order: the request before any load, the full load, and then the two empty answers, which
    // also end the loading state.
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false, false}));
}

TEST_F(SocialTest, ABoardWithoutScoresAnswersFalse)
{
    auto board = std::make_shared<LeaderboardGpgs>(Platform());
    board->SetLeaderboardType(LeaderboardType::Top);
    std::vector<bool> answers;
    // Empty text and an empty list must both end the load at once, in one frame, without leaving
    // the board loading.
    for (const char* empty : {"", "[]"}) {
        sim->SetAnswerFor("ZuSocialGPGSLoadScores", "2", std::string(empty));
        board->LoadScores([&](bool ok) { answers.push_back(ok); });
        NextFrame();
        EXPECT_FALSE(board->Loading());
    }
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(sim->CallsTo("ZuSocialGPGSLoadScores").size(), 2u) << "no local-user request after an empty board";
}

TEST_F(SocialTest, ReportingScoresGoesThroughThePlatform)
{
    // The native side refuses the score, so false must reach the caller all the way through the
    // score object.
    sim->SetAnswer("ZuSocialGPGSSubmitScore", false);
    std::vector<bool> answers;
    ScoreGpgs score(Platform());
    score.SetLeaderboardID("b-1");
    // Above the 32-bit range, so a score cut to an int on its way would fail the comparison below.
    score.SetValue(5000000000);
    score.ReportScore([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    const auto submitted = sim->CallsTo("ZuSocialGPGSSubmitScore");
    ASSERT_EQ(submitted.size(), 1u);
    EXPECT_EQ(submitted[0].args.at(0), JavaValue(std::int64_t{5000000000}));
    EXPECT_EQ(submitted[0].args.at(1), JavaValue(std::string("b-1")));

    Engine::LogCapture log;
    // Has no platform: it logs and answers false immediately, and the native side sees no second
    // submission.
    ScoreGpgs loose;
    loose.ReportScore([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(log.Contains(LogType::Error, "Can't report score!!!"));
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(SocialTest, ABoardWithoutPlatformLogsAndAnswersFalse)
{
    Engine::LogCapture log;
    // Without a platform both loads end inside the call, so no frame is run in this test.
    auto board = std::make_shared<LeaderboardGpgs>();
    std::vector<bool> answers;
    board->LoadScores([&](bool ok) { answers.push_back(ok); });
    board->LoadLocalUserScore([&](bool ok) { answers.push_back(ok); });
    // The failing path must also cope with a missing callback; it adds no answer to the list.
    board->LoadScores(nullptr);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_TRUE(log.Contains(LogType::Error, "Error: can't load scores!"));
    EXPECT_TRUE(log.Contains(LogType::Error, "Error: can't load local user scores!"));
    EXPECT_FALSE(board->Loading());
    // These members raise whether or not the board has a platform to ask.
    EXPECT_THROW(board->UserScope(), Corvel::NotImplementedException);
    EXPECT_THROW(board->SetUserScope(Engine::Sdk::UserScope::Global), Corvel::NotImplementedException);
    EXPECT_THROW(board->Range(), Corvel::NotImplementedException);
    EXPECT_THROW(board->SetRange({1, 10}), Corvel::NotImplementedException);
    EXPECT_THROW(board->SetUserFilter({"x"}), Corvel::NotImplementedException);
    EXPECT_TRUE(sim->Calls().empty());
}

// ---------------------------------------------------------------- answers that never come

TEST_F(SocialTest, ARequestNeverAnsweredEndsAfter30SecondsOnceAndItsLateAnswerIsDropped)
{
    Hang();
    std::vector<std::string> got;
    Platform()->ReportScore(10, "b", [&](bool ok) { got.push_back(ok ? "score=true" : "score=false"); });
    Platform()->LoadScores("b", LeaderboardType::Top, TimeScope::Today, 5,
                           [&](SocialList<IScore> list) { got.push_back(list ? "scores=list" : "scores=none"); });
    // The board must outlive the wait, as its loading flag is checked after the timeout.
    auto board = std::make_shared<LeaderboardGpgs>(Platform());
    board->LoadScores([&](bool ok) { got.push_back(ok ? "board=true" : "board=false"); });
    Engine::LogCapture log;
    // Stops just short of the 30-second limit; the next step of one second crosses it.
    Engine::Runtime::Step(29.5);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(board->Loading());
    Engine::Runtime::Step(1);
    // All three requests fail, in the order they were made: false for the bools and no list for
    // the scores.
    EXPECT_EQ(got, (std::vector<std::string>{"score=false", "scores=none", "board=false"}));
    EXPECT_FALSE(board->Loading());
    EXPECT_TRUE(log.Contains(LogType::Warning, "no answer to ZuSocialGPGSSubmitScore"));

    AnswerLate("ZuSocialGPGSSubmitScore", true);
    // These are usable scores, so a board that took them would no longer be empty.
    AnswerLate("ZuSocialGPGSLoadScores", std::string(TopScores));
    for (int i = 0; i < 3; ++i) NextFrame();
    // Another stretch beyond the limit: a timer still running would answer a second time, and a
    // follow-up request for the user's own score would time out.
    Engine::Runtime::Step(40);
    EXPECT_EQ(got.size(), 3u);
    EXPECT_TRUE(board->Scores().empty());
    EXPECT_TRUE(log.Contains(LogType::Warning, "late answer to ZuSocialGPGSSubmitScore"));
}

TEST_F(SocialTest, AnAnswerInTimeStopsTheClockAndASecondAnswerIsDropped)
{
    std::vector<bool> answers;
    GpgsManager::LocalUserGpgs()->Authenticate([&](bool ok) { answers.push_back(ok); });
    NextFrame();
    // A contrary second answer to a sign-in that is already finished; if it were taken, a false
    // would follow the true.
    AnswerLate("ZuLocalUserGPGSAuthenticate", false);
    NextFrame();
    // Passes the 30-second limit of the answered request. Its timer must have stopped, or it would
    // report a failure now.
    Engine::Runtime::Step(40);
    EXPECT_EQ(answers, std::vector<bool>{true});
}

// ---------------------------------------------------------------- through the native thread

class SocialOnNativeThreadTest : public SocialTest {
protected:
    // Default options replace those of the fixture, so the simulator answers from a thread of its
    // own and the answers have to be handed over to the main one.
    Engine::Sdk::NativeSimOptions SimOptions() override { return {}; }
};

TEST_F(SocialOnNativeThreadTest, AnswersFromTheNativeThreadRunOnTheMainThread)
{
    sim->SetAnswerFor("ZuSocialGPGSLoadScores", "2", std::string(TopScores));
    std::vector<bool> onMain;
    Platform()->ReportScore(1, "b", [&](bool) { onMain.push_back(Engine::MainThread::IsMainThread()); });
    // The entry is true only if the list arrived and the callback ran on the main thread, so a
    // failed load cannot pass unnoticed.
    Platform()->LoadScores("b", LeaderboardType::Top, TimeScope::Today, 2,
                           [&](SocialList<IScore> list) { onMain.push_back(list && Engine::MainThread::IsMainThread()); });
    Settle();
    // Ends as soon as both answers are in. The limit of three frames keeps a lost answer from
    // hanging the test; the comparison below then fails.
    for (int i = 0; i < 3 && onMain.size() < 2; ++i) NextFrame();
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
}

// ---------------------------------------------------------------- records in log lines

TEST(GpgsRecords, TextFormsNameEveryField)
{
    // The values are assigned by position, so changing the order of the fields changes what is
    // tested. They all differ, which makes a swapped pair visible in the text.
    NativeUserProfile profile{"id1", "ada", "Ada", "Boss", "icon://1", "hires://1"};
    EXPECT_EQ(profile.ToString(), "[NativeUserProfile] id = id1, name = ada, displayName = Ada, title = Boss, "
                                  "iconImageUri = icon://1, hiResImageUri = hires://1.");
    NativeScore score{120, 1000, "120 pts", "p1", 3};
    EXPECT_EQ(score.ToString(), "[NativeScore] score=120, timestampMillis=1000, displayScore=120 pts, playerId=p1, rank=3.");
    // The enums print as names, and the two step fields are joined into one entry, 3/10.
    NativeAchievement achievement{"a1", "Walker", "Walk", 50, AchievementState::Hidden, AchievementType::Incremental,
                                  2000, 3, 10, "rev://", "unl://"};
    EXPECT_EQ(achievement.ToString(), "[NativeAchievement] id=a1, name=Walker, description=Walk, xpValue=50, state=Hidden, "
                                      "type=Incremental, lastUpdatedTimestamp=2000, steps=3/10, revealedImageUri=rev://, "
                                      "unlockedImageUri=unl://.");
    // A state without a name prints as its number, so an unexpected value can still be read in the
    // log.
    achievement.state = static_cast<AchievementState>(7);
    EXPECT_NE(achievement.ToString().find("state=7,"), std::string::npos);
}
