// The values the games services bridge passes to and from the makers' native library:
// its enumerations (sent and read as 32-bit numbers) and the records of the JSON texts
// the native side answers with (keys are the field names, enumerations numbers, times
// milliseconds since 1970-01-01 00:00 UTC).
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/Reflect.h"
#include "engine/sdk/SocialPlatform.h"

#include <cstdint>
#include <string>

namespace ZunKit {

enum class AchievementState : std::int32_t { Unlocked = 0, Revealed = 1, Hidden = 2 };
enum class AchievementType : std::int32_t { Standart = 0, Incremental = 1 };
enum class GooglePermission : std::int32_t { Profile = 0, DriveAppFolder = 1, GamesLite = 2 };
enum class LeaderboardType : std::int32_t { CurrentPlayer = 0, Centered = 1, Top = 2 };
enum class LeaderboardTimeSpan : std::int32_t { Daily = 0, Weekly = 1, AllTime = 2 };

// The names, for log lines; a number outside the enumeration gives its digits.
std::string ToString(AchievementState state);
std::string ToString(AchievementType type);

// The leaderboard's time span for a time scope: today and week as they are, anything
// else all time.
LeaderboardTimeSpan ToLeaderboardTimeSpan(Engine::Sdk::TimeScope scope);

// What the platform loads when no board says otherwise. All zero by default.
struct LeaderboardConfiguration {
    LeaderboardType leaderboardType = LeaderboardType::CurrentPlayer;
    Engine::Sdk::TimeScope timeScope = Engine::Sdk::TimeScope::Today;
    std::int32_t rowCount = 0;
    bool operator==(const LeaderboardConfiguration&) const = default;
};

struct NativeUserProfile {
    std::string id;
    std::string name;
    std::string displayName;
    std::string title;
    std::string iconImageUri;
    std::string hiResImageUri;
    BRIM_FIELDS(id, name, displayName, title, iconImageUri, hiResImageUri)

    std::string ToString() const;
};

struct NativeScore {
    std::int64_t score = 0;
    std::int64_t timestampMillis = 0;
    std::string displayScore;
    std::string playerId;
    std::int64_t rank = 0;
    BRIM_FIELDS(score, timestampMillis, displayScore, playerId, rank)

    // UTC; std::out_of_range for a time beyond the calendar.
    Engine::DateTime Date() const;
    std::string ToString() const;
};

struct NativeAchievement {
    std::string id;
    std::string name;
    std::string description;
    std::int64_t xpValue = 0;
    AchievementState state = AchievementState::Unlocked;
    AchievementType type = AchievementType::Standart;
    std::int64_t lastUpdatedTimestamp = 0;
    std::int32_t currentSteps = 0;
    std::int32_t totalSteps = 0;
    std::string revealedImageUri;
    std::string unlockedImageUri;
    BRIM_FIELDS(id, name, description, xpValue, state, type, lastUpdatedTimestamp, currentSteps, totalSteps,
                revealedImageUri, unlockedImageUri)

    // UTC; std::out_of_range for a time beyond the calendar.
    Engine::DateTime LastReportedDate() const;
    std::string ToString() const;
};

} // namespace ZunKit
