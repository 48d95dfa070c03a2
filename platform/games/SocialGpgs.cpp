/*
 * Turns social platform calls into static Java calls and their answers back into objects for the
 * caller. A request with a later answer makes a PendingRequest, passes its proxy as the last Java
 * argument and then starts the wait, while calls such as HasPermission use the Java return value
 * directly. Achievements and scores arrive as JSON text, are parsed into records, and each record
 * is wrapped in an object that is given this platform. webClientId and leaderboardConfiguration
 * are the state these methods share. The dummy class at the end makes no Java call and runs
 * callbacks inside the call itself.
 */
#include "platform/games/SocialGpgs.h"

#include "framework/common/CustomDebug.h"
#include "platform/games/AchievementGpgs.h"
#include "platform/games/LeaderboardGpgs.h"
#include "platform/games/internal/GpgsAnswers.h"
#include "platform/native/ZuAndroidJavaSingletone.h"

namespace ZunKit {

using Engine::Sdk::IAchievement;
using Engine::Sdk::IAchievementDescription;
using Engine::Sdk::IScore;
using Engine::Sdk::JavaValue;
using Engine::Sdk::SocialCallback;
using Engine::Sdk::SocialList;
using Facade = ZuAndroidJavaSingletone<SocialGpgs::ZuSocialGPGS>;

namespace {

using AchievementList = std::optional<std::vector<std::shared_ptr<AchievementGpgs>>>;

// Builds a new vector of base pointers to the same achievement objects, because a vector of
// derived pointers does not convert to a vector of base pointers. None stays none.
template <class T>
SocialList<T> Upcast(const AchievementList& list)
{
    if (!list) return std::nullopt;
    return std::vector<std::shared_ptr<T>>(list->begin(), list->end());
}

// A request answered with a boolean; the callback (when given) gets it, or false.
void RequestWithAnswer(const char* method, Engine::Sdk::JavaArgs args, SocialCallback callback)
{
    // The handler owns the callback, since it runs after this function has returned. It checks for
    // null there, so the Java call is made even when the caller wants no answer.
    Internal::PendingRequest<bool> request(
        method, [callback = std::move(callback)](bool success) {
            if (callback) callback(success);
        },
        {false});
    // The proxy goes after the caller's arguments: an unlock sends the achievement id and then the
    // proxy, a score sends score, board and proxy.
    args.push_back(request.Proxy());
    Facade::CallStatic(method, args);
    request.Await();
}

} // namespace

SocialGpgs::SocialGpgs(std::shared_ptr<ILocalUserGpgs> localUser, const std::shared_ptr<IGpgsSettings>& settings)
    : localUser(std::move(localUser))
{
    // An empty id is kept as no id at all, so the other methods only need to test whether
    // webClientId has a value.
    if (settings && !settings->WebClientId().empty()) webClientId = settings->WebClientId();
}

// Needs the platform to be owned by a shared_ptr already, so it cannot be used from the
// constructor.
std::shared_ptr<ISocialGpgs> SocialGpgs::Self() { return std::static_pointer_cast<SocialGpgs>(shared_from_this()); }

void SocialGpgs::Activate()
{
    Corvel::CustomDebug::Log("Activate social for Android");
    Engine::Sdk::Social::SetActive(Self());
    // Without a client id a default JavaValue is still passed, so the Java method gets one
    // argument in both cases.
    Facade::CallStatic(MethodInit, {webClientId ? JavaValue(*webClientId) : JavaValue()});
}

void SocialGpgs::SignOut() { Facade::CallStatic(MethodSignOut); }

std::string SocialGpgs::GetServerAuthCode()
{
    if (!webClientId) return {};
    return Facade::CallStatic<std::string>(MethodGetServerAuthCode);
}

bool SocialGpgs::HasPermission(GooglePermission permission)
{
    return Facade::CallStatic<bool>(MethodHasPermission, {static_cast<std::int32_t>(permission)});
}

void SocialGpgs::RequestPermission(GooglePermission permission, SocialCallback callback)
{
    RequestWithAnswer(MethodRequestPermission, {static_cast<std::int32_t>(permission)}, std::move(callback));
}

void SocialGpgs::ReportProgress(const std::string& achievementID, double progress, SocialCallback callback)
{
    // The comparison is exact: 99.9 gives false without a Java call. That false arrives before
    // this method returns, while an unlock is answered later, so callers must cope with both
    // orders.
    if (progress != 100.0) {
        if (callback) callback(false);
        return;
    }
    RequestWithAnswer(MethodUnlockAchievement, {achievementID}, std::move(callback));
}

void SocialGpgs::ReportScore(std::int64_t score, const std::string& board, SocialCallback callback)
{
    RequestWithAnswer(MethodSubmitScore, {score, board}, std::move(callback));
}

// Calls callback without a null check, so both public loaders return early on a null one.
void SocialGpgs::LoadAchievementList(std::function<void(AchievementList)> callback)
{
    Internal::PendingRequest<std::string> request(
        MethodLoadAchievements,
        [self = Self(), callback = std::move(callback)](const std::string& json) {
            // A timeout passes the empty failure text to this same handler, so it ends here as
            // none and is not logged as invalid JSON.
            if (json.empty()) return callback(std::nullopt);
            // ReadAnswer returns before the callback runs, so an exception thrown by the caller's
            // code is not taken for a bad answer.
            callback(Internal::ReadAnswer<AchievementList>(
                MethodLoadAchievements,
                [&]() -> AchievementList {
                    auto records = Internal::ParseAnswerJson<std::vector<NativeAchievement>>(json);
                    if (!records || records->empty()) return std::nullopt;
                    std::vector<std::shared_ptr<AchievementGpgs>> out;
                    for (const auto& record : *records) out.push_back(std::make_shared<AchievementGpgs>(self, record));
                    return out;
                },
                std::nullopt));
        },
        {std::string()});
    Facade::CallStatic(MethodLoadAchievements, {request.Proxy()});
    request.Await();
}

void SocialGpgs::LoadAchievements(std::function<void(SocialList<IAchievement>)> callback)
{
    if (!callback) return;
    // Achievements and descriptions come from the same request and the same class; only the
    // interface handed to the caller differs.
    LoadAchievementList([callback](AchievementList list) { callback(Upcast<IAchievement>(list)); });
}

void SocialGpgs::LoadAchievementDescriptions(std::function<void(SocialList<IAchievementDescription>)> callback)
{
    if (!callback) return;
    LoadAchievementList([callback](AchievementList list) { callback(Upcast<IAchievementDescription>(list)); });
}

std::shared_ptr<IAchievement> SocialGpgs::CreateAchievement() { return std::make_shared<AchievementGpgs>(Self()); }

void SocialGpgs::LoadScores(const std::string& leaderboardID, std::function<void(SocialList<IScore>)> callback)
{
    // The configuration is read at the time of the call, so a later change does not affect a
    // request already sent. The overload handles a null callback.
    LoadScores(leaderboardID, leaderboardConfiguration.leaderboardType, leaderboardConfiguration.timeScope,
               leaderboardConfiguration.rowCount, std::move(callback));
}

void SocialGpgs::LoadScores(const std::string& leaderboardID, ZunKit::LeaderboardType leaderboardType,
                            Engine::Sdk::TimeScope timeScope, std::int32_t rowCount,
                            std::function<void(SocialList<IScore>)> callback)
{
    if (!callback) return;
    Internal::PendingRequest<std::string> request(
        MethodLoadScores,
        [self = Self(), leaderboardID, leaderboardType, callback = std::move(callback)](const std::string& json) {
            if (json.empty()) return callback(std::nullopt);
            callback(Internal::ReadAnswer<SocialList<IScore>>(
                MethodLoadScores,
                [&]() -> SocialList<IScore> {
                    // The current player's score comes as one object, a board's as an array.
                    std::optional<std::vector<NativeScore>> records;
                    if (leaderboardType == ZunKit::LeaderboardType::CurrentPlayer) {
                        auto one = Internal::ParseAnswerJson<NativeScore>(json);
                        // JSON null is an error for the single score, logged by ReadAnswer and
                        // answered with none. For a board, null gives none without a log entry.
                        if (!one) throw std::runtime_error("expected a score object, found null");
                        // Builds a vector holding one copy of the record, so both forms share the
                        // loop below.
                        records.emplace(1, *one);
                    } else {
                        records = Internal::ParseAnswerJson<std::vector<NativeScore>>(json);
                    }
                    if (!records) return std::nullopt;
                    // An empty array gives an empty list here, not none as it does for
                    // achievements.
                    std::vector<std::shared_ptr<IScore>> out;
                    for (const auto& record : *records) out.push_back(std::make_shared<ScoreGpgs>(self, leaderboardID, record));
                    return out;
                },
                std::nullopt));
        },
        {std::string()});
    Facade::CallStatic(MethodLoadScores, {leaderboardID, static_cast<std::int32_t>(leaderboardType),
                                          static_cast<std::int32_t>(ToLeaderboardTimeSpan(timeScope)), rowCount,
                                          request.Proxy()});
    request.Await();
}

std::shared_ptr<Engine::Sdk::ILeaderboard> SocialGpgs::CreateLeaderboard()
{
    auto board = std::make_shared<LeaderboardGpgs>(Self());
    // The row count is not copied to the board; only the type and time scope are.
    board->leaderboardType = leaderboardConfiguration.leaderboardType;
    board->timeScope = leaderboardConfiguration.timeScope;
    return board;
}

void SocialGpgs::ShowAchievementsUI() { Facade::CallStatic(MethodShowAchievementsUI); }

void SocialGpgs::ShowLeaderboardUI() { Facade::CallStatic(MethodShowLeaderboardUI); }

// ---------------------------------------------------------------- inert variant

void SocialGpgsDummy::RequestPermission(GooglePermission, SocialCallback callback)
{
    if (callback) callback(false);
}

void SocialGpgsDummy::LoadScores(const std::string&, ZunKit::LeaderboardType, Engine::Sdk::TimeScope, std::int32_t,
                                 std::function<void(SocialList<IScore>)> callback)
{
    if (callback) callback(std::nullopt);
}

void SocialGpgsDummy::LoadUsers(const std::vector<std::string>&,
                                std::function<void(SocialList<Engine::Sdk::IUserProfile>)> callback)
{
    // The callback is answered here, whereas SocialGpgs leaves the callback of LoadUsers unused.
    if (callback) callback(std::nullopt);
}

void SocialGpgsDummy::ReportProgress(const std::string&, double, SocialCallback callback)
{
    if (callback) callback(false);
}

void SocialGpgsDummy::LoadAchievementDescriptions(std::function<void(SocialList<IAchievementDescription>)> callback)
{
    if (callback) callback(std::nullopt);
}

void SocialGpgsDummy::LoadAchievements(std::function<void(SocialList<IAchievement>)> callback)
{
    if (callback) callback(std::nullopt);
}

void SocialGpgsDummy::ReportScore(std::int64_t, const std::string&, SocialCallback callback)
{
    if (callback) callback(false);
}

void SocialGpgsDummy::LoadScores(const std::string&, std::function<void(SocialList<IScore>)> callback)
{
    if (callback) callback(std::nullopt);
}

void SocialGpgsDummy::Authenticate(Engine::Sdk::ILocalUser&, SocialCallback callback)
{
    // Unlike SocialGpgs, which ignores this callback, the dummy answers it, so a caller waiting
    // for sign-in can go on.
    if (callback) callback(false);
}

void SocialGpgsDummy::Authenticate(Engine::Sdk::ILocalUser&, std::function<void(bool, std::string)> callback)
{
    // The text that goes with the false is empty.
    if (callback) callback(false, {});
}

void SocialGpgsDummy::LoadFriends(Engine::Sdk::ILocalUser&, SocialCallback callback)
{
    if (callback) callback(false);
}

void SocialGpgsDummy::LoadScores(Engine::Sdk::ILeaderboard&, SocialCallback callback)
{
    // The board is not asked to load, whereas SocialGpgs forwards this call to it.
    if (callback) callback(false);
}

} // namespace ZunKit
