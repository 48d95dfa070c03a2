// The games services' contracts: the engine's social-platform interfaces as the bridge
// to the makers' native library implements them, with the operations it adds.
#pragma once

#include "engine/sdk/SocialPlatform.h"
#include "platform/games/GpgsRecords.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ZunKit {

class IUserProfileGpgs : public virtual Engine::Sdk::IUserProfile {};

class ILocalUserGpgs : public virtual Engine::Sdk::ILocalUser, public virtual IUserProfileGpgs {};

class IAchievementGpgs : public Engine::Sdk::IAchievement, public Engine::Sdk::IAchievementDescription {
public:
    // Both interfaces name these; one answer serves them.
    using Engine::Sdk::IAchievement::Hidden;
    using Engine::Sdk::IAchievement::Id;
    using Engine::Sdk::IAchievement::SetId;
    virtual bool IsIncremental() const = 0;
};

class IScoreGpgs : public Engine::Sdk::IScore {};

class ILeaderboardGpgs : public Engine::Sdk::ILeaderboard {
public:
    virtual ZunKit::LeaderboardType LeaderboardType() const = 0;
    virtual void SetLeaderboardType(ZunKit::LeaderboardType type) = 0;
    // Loads the local player's own score into LocalUserScore; true when the board
    // already held its scores and the answer held a score.
    virtual void LoadLocalUserScore(Engine::Sdk::SocialCallback callback) = 0;
};

class ISocialGpgs : public Engine::Sdk::ISocialPlatform {
public:
    using Engine::Sdk::ISocialPlatform::LoadScores;

    // A web client id is set: sign-in asks for a server auth code.
    virtual bool IsRequestedAuthCode() const = 0;
    virtual ZunKit::LeaderboardConfiguration LeaderboardConfiguration() const = 0;
    virtual void SetLeaderboardConfiguration(ZunKit::LeaderboardConfiguration configuration) = 0;
    // Makes this the engine's active platform and starts the native side.
    virtual void Activate() = 0;
    virtual void SignOut() = 0;
    virtual std::string GetServerAuthCode() = 0;
    virtual bool HasPermission(GooglePermission permission) = 0;
    virtual void RequestPermission(GooglePermission permission, Engine::Sdk::SocialCallback callback) = 0;
    virtual void LoadScores(const std::string& leaderboardID, ZunKit::LeaderboardType leaderboardType,
                            Engine::Sdk::TimeScope timeScope, std::int32_t rowCount,
                            std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IScore>)> callback) = 0;
};

} // namespace ZunKit
