// The engine's social-platform contracts: a platform of achievements, leaderboards and
// scores with its signed-in local user, and the one platform the application made active.
//
//   Social::SetActive(platform);                       // a games-services back-end
//   Social::Active()->LocalUser()->Authenticate([](bool ok) { ... });
//   Social::Active()->ReportScore(1200, "board-id", [](bool ok) { ... });
//
// Back-ends implement these over their vendor's services; code written against them
// works with any back-end. Operations with a callback answer through it, usually later
// (after the service replied); a list answer of none (nullopt) means the platform gave
// no list at all, which is not the same as an empty one. Objects are held by shared
// pointers; an interface is asked for by dynamic_pointer_cast from the object.
#pragma once

#include "engine/core/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Texture2D;
}

namespace Engine::Sdk {

enum class UserState : std::int32_t { Online = 0, OnlineAndAway = 1, OnlineAndBusy = 2, Offline = 3, Playing = 4 };
enum class UserScope : std::int32_t { Global = 0, FriendsOnly = 1 };
// The period of a leaderboard's scores.
enum class TimeScope : std::int32_t { Today = 0, Week = 1, AllTime = 2 };

// Ranks of a leaderboard: `count` entries from rank `from` (1-based).
struct Range {
    std::int32_t from = 0;
    std::int32_t count = 0;
};

// nullopt: the platform gave no list.
template <class T>
using SocialList = std::optional<std::vector<std::shared_ptr<T>>>;
using SocialCallback = std::function<void(bool success)>;

class IUserProfile {
public:
    virtual ~IUserProfile() = default;
    virtual std::string UserName() const = 0;
    virtual std::string Id() const = 0;
    virtual bool IsFriend() const = 0;
    virtual UserState State() const = 0;
    // Null when the user has none.
    virtual std::shared_ptr<Texture2D> Image() const = 0;
};

// The player on this device.
class ILocalUser : public virtual IUserProfile {
public:
    virtual void Authenticate(SocialCallback callback) = 0;
    // The callback also gets the platform's message (empty on success).
    virtual void Authenticate(std::function<void(bool success, std::string message)> callback) = 0;
    virtual void LoadFriends(SocialCallback callback) = 0;
    virtual std::vector<std::shared_ptr<IUserProfile>> Friends() const = 0;
    virtual bool Authenticated() const = 0;
    virtual bool Underage() const = 0;
};

class IAchievementDescription {
public:
    virtual ~IAchievementDescription() = default;
    virtual std::string Id() const = 0;
    virtual void SetId(std::string id) = 0;
    virtual std::string Title() const = 0;
    virtual std::shared_ptr<Texture2D> Image() const = 0;
    virtual std::string AchievedDescription() const = 0;
    virtual std::string UnachievedDescription() const = 0;
    virtual bool Hidden() const = 0;
    virtual std::int32_t Points() const = 0;
};

// The local user's progress on one achievement.
class IAchievement {
public:
    virtual ~IAchievement() = default;
    // Sends PercentCompleted under Id.
    virtual void ReportProgress(SocialCallback callback) = 0;
    virtual std::string Id() const = 0;
    virtual void SetId(std::string id) = 0;
    // 0 .. 100.
    virtual double PercentCompleted() const = 0;
    virtual void SetPercentCompleted(double percent) = 0;
    virtual bool Completed() const = 0;
    virtual bool Hidden() const = 0;
    virtual DateTime LastReportedDate() const = 0;
};

class IScore {
public:
    virtual ~IScore() = default;
    // Sends Value to LeaderboardID.
    virtual void ReportScore(SocialCallback callback) = 0;
    virtual std::string LeaderboardID() const = 0;
    virtual void SetLeaderboardID(std::string id) = 0;
    virtual std::int64_t Value() const = 0;
    virtual void SetValue(std::int64_t value) = 0;
    virtual DateTime Date() const = 0;
    virtual std::string FormattedValue() const = 0;
    virtual std::string UserID() const = 0;
    virtual std::int32_t Rank() const = 0;
};

class ILeaderboard {
public:
    virtual ~ILeaderboard() = default;
    // Only the scores of these users.
    virtual void SetUserFilter(const std::vector<std::string>& userIDs) = 0;
    // Fills Scores (and LocalUserScore where the platform has it); true on success.
    virtual void LoadScores(SocialCallback callback) = 0;
    // A load is under way.
    virtual bool Loading() const = 0;
    virtual std::string Id() const = 0;
    virtual void SetId(std::string id) = 0;
    virtual Sdk::UserScope UserScope() const = 0;
    virtual void SetUserScope(Sdk::UserScope scope) = 0;
    virtual Sdk::Range Range() const = 0;
    virtual void SetRange(Sdk::Range range) = 0;
    virtual Sdk::TimeScope TimeScope() const = 0;
    virtual void SetTimeScope(Sdk::TimeScope scope) = 0;
    // Null until loaded.
    virtual std::shared_ptr<IScore> LocalUserScore() const = 0;
    virtual std::uint32_t MaxRange() const = 0;
    virtual std::vector<std::shared_ptr<IScore>> Scores() const = 0;
    virtual std::string Title() const = 0;
};

class ISocialPlatform {
public:
    virtual ~ISocialPlatform() = default;
    // Null on a platform without users.
    virtual std::shared_ptr<ILocalUser> LocalUser() = 0;
    virtual void LoadUsers(const std::vector<std::string>& userIDs, std::function<void(SocialList<IUserProfile>)> callback) = 0;
    // progress: 0 .. 100.
    virtual void ReportProgress(const std::string& achievementID, double progress, SocialCallback callback) = 0;
    virtual void LoadAchievementDescriptions(std::function<void(SocialList<IAchievementDescription>)> callback) = 0;
    virtual void LoadAchievements(std::function<void(SocialList<IAchievement>)> callback) = 0;
    // Null on a platform without achievements.
    virtual std::shared_ptr<IAchievement> CreateAchievement() = 0;
    virtual void ReportScore(std::int64_t score, const std::string& board, SocialCallback callback) = 0;
    virtual void LoadScores(const std::string& leaderboardID, std::function<void(SocialList<IScore>)> callback) = 0;
    // Null on a platform without leaderboards.
    virtual std::shared_ptr<ILeaderboard> CreateLeaderboard() = 0;
    virtual void ShowAchievementsUI() = 0;
    virtual void ShowLeaderboardUI() = 0;
    virtual void Authenticate(ILocalUser& user, SocialCallback callback) = 0;
    virtual void Authenticate(ILocalUser& user, std::function<void(bool success, std::string message)> callback) = 0;
    virtual void LoadFriends(ILocalUser& user, SocialCallback callback) = 0;
    virtual void LoadScores(ILeaderboard& board, SocialCallback callback) = 0;
    virtual bool GetLoading(ILeaderboard& board) = 0;
};

// The application's active platform: none until one is set; the runtime's shutdown
// forgets it. Main thread.
class Social {
public:
    static std::shared_ptr<ISocialPlatform> Active();
    static void SetActive(std::shared_ptr<ISocialPlatform> platform);
};

} // namespace Engine::Sdk
