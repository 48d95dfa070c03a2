// The games services platform over com.zunkit.ZuSocialGPGS.ZuSocialGPGS: sign-in set-up
// and server auth codes, permissions, achievements, leaderboards and scores. Every
// request is a static Java call; every answer comes back through a callback proxy
// with delay 0, so callers' callbacks run on the main thread on a later frame. A
// request whose answer does not come within 30 s, or whose answer text is not valid,
// answers false or none. Main thread.
//
// ReportProgress unlocks only at a progress of exactly 100; any other answers false at
// once. Loads answer none for an empty text; achievements also for an empty array.
// Authenticate, LoadFriends and LoadUsers of the platform do nothing: sign-in goes
// through the local user.
#pragma once

#include "engine/types/Object.h"
#include "platform/games/GpgsInterfaces.h"
#include "platform/games/GpgsSettings.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZunKit {

class AchievementGpgs;

class SocialGpgs final : public Engine::Object, public ISocialGpgs {
public:
    // The type argument of the class facade: com.zunkit.ZuSocialGPGS.ZuSocialGPGS.
    class ZuSocialGPGS {
    public:
        static constexpr std::string_view TypeName = "ZuSocialGPGS";
    };

    static constexpr const char* MethodInit = "ZuSocialGPGSInit";
    static constexpr const char* MethodSignOut = "ZuSocialGPGSSignOut";
    static constexpr const char* MethodGetServerAuthCode = "ZuSocialGPGSGetServerAuthCode";
    static constexpr const char* MethodHasPermission = "ZuSocialGPGSHasPermission";
    static constexpr const char* MethodRequestPermission = "ZuSocialGPGSRequestPermission";
    static constexpr const char* MethodUnlockAchievement = "ZuSocialGPGSUnlockAchievement";
    static constexpr const char* MethodSubmitScore = "ZuSocialGPGSSubmitScore";
    static constexpr const char* MethodLoadAchievements = "ZuSocialGPGSLoadAchievements";
    static constexpr const char* MethodLoadScores = "ZuSocialGPGSLoadScores";
    static constexpr const char* MethodShowAchievementsUI = "ZuSocialGPGSShowAchievementsUI";
    static constexpr const char* MethodShowLeaderboardUI = "ZuSocialGPGSShowLeaderboardUI";

    // settings may be null; its web client id, when not empty, is asked for auth codes.
    SocialGpgs(std::shared_ptr<ILocalUserGpgs> localUser, const std::shared_ptr<IGpgsSettings>& settings);

    // ---- ISocialGpgs
    bool IsRequestedAuthCode() const override { return webClientId.has_value(); }
    ZunKit::LeaderboardConfiguration LeaderboardConfiguration() const override { return leaderboardConfiguration; }
    void SetLeaderboardConfiguration(ZunKit::LeaderboardConfiguration configuration) override
    {
        leaderboardConfiguration = configuration;
    }
    void Activate() override;
    void SignOut() override;
    // "" without a Java call when no web client id is set.
    std::string GetServerAuthCode() override;
    bool HasPermission(GooglePermission permission) override;
    void RequestPermission(GooglePermission permission, Engine::Sdk::SocialCallback callback) override;
    void LoadScores(const std::string& leaderboardID, ZunKit::LeaderboardType leaderboardType, Engine::Sdk::TimeScope timeScope,
                    std::int32_t rowCount, std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IScore>)> callback) override;

    // ---- ISocialPlatform
    std::shared_ptr<Engine::Sdk::ILocalUser> LocalUser() override { return localUser; }
    void LoadUsers(const std::vector<std::string>&, std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IUserProfile>)>) override {}
    void ReportProgress(const std::string& achievementID, double progress, Engine::Sdk::SocialCallback callback) override;
    void LoadAchievementDescriptions(
        std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IAchievementDescription>)> callback) override;
    void LoadAchievements(std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IAchievement>)> callback) override;
    std::shared_ptr<Engine::Sdk::IAchievement> CreateAchievement() override;
    void ReportScore(std::int64_t score, const std::string& board, Engine::Sdk::SocialCallback callback) override;
    // With the configuration's type, time scope and row count.
    void LoadScores(const std::string& leaderboardID,
                    std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IScore>)> callback) override;
    // A new board with the configuration's type and time scope.
    std::shared_ptr<Engine::Sdk::ILeaderboard> CreateLeaderboard() override;
    void ShowAchievementsUI() override;
    void ShowLeaderboardUI() override;
    void Authenticate(Engine::Sdk::ILocalUser&, Engine::Sdk::SocialCallback) override {}
    void Authenticate(Engine::Sdk::ILocalUser&, std::function<void(bool, std::string)>) override {}
    void LoadFriends(Engine::Sdk::ILocalUser&, Engine::Sdk::SocialCallback) override {}
    void LoadScores(Engine::Sdk::ILeaderboard& board, Engine::Sdk::SocialCallback callback) override { board.LoadScores(std::move(callback)); }
    bool GetLoading(Engine::Sdk::ILeaderboard& board) override { return board.Loading(); }

    std::optional<std::string> webClientId;
    ZunKit::LeaderboardConfiguration leaderboardConfiguration;
    std::shared_ptr<ILocalUserGpgs> localUser;

private:
    std::shared_ptr<ISocialGpgs> Self();
    // One load for both achievement answers.
    void LoadAchievementList(std::function<void(std::optional<std::vector<std::shared_ptr<AchievementGpgs>>>)> callback);
};

// For builds outside the Google Play store: no local user, no auth code, no
// permissions; every callback gets false or none at once, and nothing is made.
class SocialGpgsDummy final : public Engine::Object, public ISocialGpgs {
public:
    bool IsRequestedAuthCode() const override { return false; }
    ZunKit::LeaderboardConfiguration LeaderboardConfiguration() const override { return leaderboardConfiguration_; }
    void SetLeaderboardConfiguration(ZunKit::LeaderboardConfiguration configuration) override
    {
        leaderboardConfiguration_ = configuration;
    }
    void Activate() override {}
    void SignOut() override {}
    std::string GetServerAuthCode() override { return {}; }
    bool HasPermission(GooglePermission) override { return false; }
    void RequestPermission(GooglePermission, Engine::Sdk::SocialCallback callback) override;
    void LoadScores(const std::string&, ZunKit::LeaderboardType, Engine::Sdk::TimeScope, std::int32_t,
                    std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IScore>)> callback) override;

    std::shared_ptr<Engine::Sdk::ILocalUser> LocalUser() override { return nullptr; }
    void LoadUsers(const std::vector<std::string>&,
                   std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IUserProfile>)> callback) override;
    void ReportProgress(const std::string&, double, Engine::Sdk::SocialCallback callback) override;
    void LoadAchievementDescriptions(
        std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IAchievementDescription>)> callback) override;
    void LoadAchievements(std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IAchievement>)> callback) override;
    std::shared_ptr<Engine::Sdk::IAchievement> CreateAchievement() override { return nullptr; }
    void ReportScore(std::int64_t, const std::string&, Engine::Sdk::SocialCallback callback) override;
    void LoadScores(const std::string&, std::function<void(Engine::Sdk::SocialList<Engine::Sdk::IScore>)> callback) override;
    std::shared_ptr<Engine::Sdk::ILeaderboard> CreateLeaderboard() override { return nullptr; }
    void ShowAchievementsUI() override {}
    void ShowLeaderboardUI() override {}
    void Authenticate(Engine::Sdk::ILocalUser&, Engine::Sdk::SocialCallback callback) override;
    void Authenticate(Engine::Sdk::ILocalUser&, std::function<void(bool, std::string)> callback) override;
    void LoadFriends(Engine::Sdk::ILocalUser&, Engine::Sdk::SocialCallback callback) override;
    void LoadScores(Engine::Sdk::ILeaderboard&, Engine::Sdk::SocialCallback callback) override;
    bool GetLoading(Engine::Sdk::ILeaderboard&) override { return false; }

private:
    ZunKit::LeaderboardConfiguration leaderboardConfiguration_;
};

} // namespace ZunKit
