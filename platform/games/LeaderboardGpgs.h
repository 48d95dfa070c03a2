// A leaderboard of the games services and its scores. Main thread.
//
// LoadScores: the board's scores (its type and time scope, every row), then, unless
// the board is of the current player, the local player's own score; Loading stays set
// until the last answer is handled. A board without platform logs an error and answers
// false.
#pragma once

#include "engine/types/Object.h"
#include "platform/games/GpgsInterfaces.h"

#include <memory>
#include <string>
#include <vector>

namespace ZunKit {

class ScoreGpgs final : public Engine::Object, public IScoreGpgs {
public:
    ScoreGpgs() = default;
    explicit ScoreGpgs(std::shared_ptr<ISocialGpgs> platform) : socialGpgs(std::move(platform)) {}
    // A score of a load answer, for the board `leaderboardID`.
    ScoreGpgs(std::shared_ptr<ISocialGpgs> platform, std::string leaderboardID, const NativeScore& record);

    // Without platform: logs "Can't report score!!!" and answers false.
    void ReportScore(Engine::Sdk::SocialCallback callback) override;
    std::string LeaderboardID() const override { return leaderboardID; }
    void SetLeaderboardID(std::string id) override { leaderboardID = std::move(id); }
    std::int64_t Value() const override { return value; }
    void SetValue(std::int64_t v) override { value = v; }
    Engine::DateTime Date() const override { return date; }
    std::string FormattedValue() const override { return formattedValue; }
    std::string UserID() const override { return userID; }
    std::int32_t Rank() const override { return rank; }

    std::shared_ptr<ISocialGpgs> socialGpgs;
    std::string leaderboardID;
    std::int64_t value = 0;
    Engine::DateTime date;
    std::string formattedValue;
    std::string userID;
    std::int32_t rank = 0;
};

class LeaderboardGpgs final : public Engine::Object, public ILeaderboardGpgs {
public:
    static constexpr const char* DefaultTitle = "Default";
    static constexpr std::uint32_t DefaultMaxRange = 25;
    static constexpr ZunKit::LeaderboardType DefaultLeaderboardType = ZunKit::LeaderboardType::CurrentPlayer;
    static constexpr Engine::Sdk::TimeScope DefaultTimeScope = Engine::Sdk::TimeScope::AllTime;

    LeaderboardGpgs() = default;
    explicit LeaderboardGpgs(std::shared_ptr<ISocialGpgs> platform) : socialGpgs(std::move(platform)) {}

    void LoadScores(Engine::Sdk::SocialCallback callback) override;
    void LoadLocalUserScore(Engine::Sdk::SocialCallback callback) override;
    bool Loading() const override { return loading; }
    std::string Id() const override { return id; }
    void SetId(std::string value) override { id = std::move(value); }
    std::string Title() const override { return title; }
    std::uint32_t MaxRange() const override { return maxRange; }
    Engine::Sdk::TimeScope TimeScope() const override { return timeScope; }
    void SetTimeScope(Engine::Sdk::TimeScope scope) override { timeScope = scope; }
    ZunKit::LeaderboardType LeaderboardType() const override { return leaderboardType; }
    void SetLeaderboardType(ZunKit::LeaderboardType type) override { leaderboardType = type; }
    std::shared_ptr<Engine::Sdk::IScore> LocalUserScore() const override { return localUserScore; }
    std::vector<std::shared_ptr<Engine::Sdk::IScore>> Scores() const override { return scores; }
    // Not implemented (Corvel::NotImplementedException).
    Engine::Sdk::UserScope UserScope() const override;
    void SetUserScope(Engine::Sdk::UserScope scope) override;
    Engine::Sdk::Range Range() const override;
    void SetRange(Engine::Sdk::Range range) override;
    void SetUserFilter(const std::vector<std::string>& userIDs) override;

    std::shared_ptr<ISocialGpgs> socialGpgs;
    std::string id;
    std::string title = DefaultTitle;
    std::uint32_t maxRange = DefaultMaxRange;
    Engine::Sdk::TimeScope timeScope = DefaultTimeScope;
    ZunKit::LeaderboardType leaderboardType = DefaultLeaderboardType;
    bool loading = false;
    std::vector<std::shared_ptr<Engine::Sdk::IScore>> scores;
    std::shared_ptr<Engine::Sdk::IScore> localUserScore;

private:
    std::shared_ptr<LeaderboardGpgs> Self();
};

} // namespace ZunKit
