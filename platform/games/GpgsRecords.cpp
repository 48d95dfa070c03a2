/*
 * Turns the bridge's enumerations and records into log text, its millisecond stamps into dates,
 * and the engine's time scopes into leaderboard spans. The functions keep no state and change
 * nothing in the records they read.
 */
#include "platform/games/GpgsRecords.h"

namespace ZunKit {

std::string ToString(AchievementState state)
{
    switch (state) {
    case AchievementState::Unlocked: return "Unlocked";
    case AchievementState::Revealed: return "Revealed";
    case AchievementState::Hidden: return "Hidden";
    }
    // An enumeration with a fixed underlying type can hold any 32-bit number, and the native side
    // sends numbers. A state of 7 matches no case and gives "7".
    return std::to_string(static_cast<std::int32_t>(state));
}

std::string ToString(AchievementType type)
{
    switch (type) {
    case AchievementType::Standart: return "Standart";
    case AchievementType::Incremental: return "Incremental";
    }
    return std::to_string(static_cast<std::int32_t>(type));
}

LeaderboardTimeSpan ToLeaderboardTimeSpan(Engine::Sdk::TimeScope scope)
{
    // Mapped by name, not by casting, so the two enumerations need not share numbers.
    switch (scope) {
    case Engine::Sdk::TimeScope::Today: return LeaderboardTimeSpan::Daily;
    case Engine::Sdk::TimeScope::Week: return LeaderboardTimeSpan::Weekly;
    default: return LeaderboardTimeSpan::AllTime;
    }
}

std::string NativeUserProfile::ToString() const
{
    return "[NativeUserProfile] id = " + id + ", name = " + name + ", displayName = " + displayName + ", title = " + title +
           ", iconImageUri = " + iconImageUri + ", hiResImageUri = " + hiResImageUri + ".";
}

// A timestampMillis of 1000 is one second past the start of 1970.
Engine::DateTime NativeScore::Date() const { return Engine::DateTime::FromUnixTimeMilliseconds(timestampMillis); }

std::string NativeScore::ToString() const
{
    return "[NativeScore] score=" + std::to_string(score) + ", timestampMillis=" + std::to_string(timestampMillis) +
           ", displayScore=" + displayScore + ", playerId=" + playerId + ", rank=" + std::to_string(rank) + ".";
}

Engine::DateTime NativeAchievement::LastReportedDate() const
{
    return Engine::DateTime::FromUnixTimeMilliseconds(lastUpdatedTimestamp);
}

std::string NativeAchievement::ToString() const
{
    // The member ToString hides the free functions, so they are called with ZunKit::. Steps print
    // as done/total, such as "3/8".
    return "[NativeAchievement] id=" + id + ", name=" + name + ", description=" + description +
           ", xpValue=" + std::to_string(xpValue) + ", state=" + ZunKit::ToString(state) + ", type=" + ZunKit::ToString(type) +
           ", lastUpdatedTimestamp=" + std::to_string(lastUpdatedTimestamp) + ", steps=" + std::to_string(currentSteps) + "/" +
           std::to_string(totalSteps) + ", revealedImageUri=" + revealedImageUri + ", unlockedImageUri=" + unlockedImageUri + ".";
}

} // namespace ZunKit
