// An achievement of the games services: its description and the local player's
// progress, as a load answered them or as made by the platform. Main thread.
#pragma once

#include "engine/types/Object.h"
#include "platform/games/GpgsInterfaces.h"

#include <memory>
#include <string>

namespace ZunKit {

class AchievementGpgs final : public Engine::Object, public IAchievementGpgs {
public:
    AchievementGpgs() = default;
    explicit AchievementGpgs(std::shared_ptr<ISocialGpgs> platform) : socialGpgs(std::move(platform)) {}
    // The record of a load answer: percentCompleted is the share of steps done for an
    // incremental one (0 without steps), else 100 when unlocked and 0 when not.
    AchievementGpgs(std::shared_ptr<ISocialGpgs> platform, const NativeAchievement& record);

    // An incremental achievement throws Corvel::NotImplementedException; one without
    // platform logs "Can't report progress for achievement!" and answers false.
    void ReportProgress(Engine::Sdk::SocialCallback callback) override;

    std::string Id() const override { return id; }
    void SetId(std::string value) override { id = std::move(value); }
    double PercentCompleted() const override { return percentCompleted; }
    void SetPercentCompleted(double value) override { percentCompleted = value; }
    bool Completed() const override { return state == AchievementState::Unlocked; }
    bool Hidden() const override { return state == AchievementState::Hidden; }
    Engine::DateTime LastReportedDate() const override { return lastReportedDate; }
    std::string Title() const override { return title; }
    std::shared_ptr<Engine::Texture2D> Image() const override { return nullptr; }
    std::string AchievedDescription() const override { return achievedDescription; }
    std::string UnachievedDescription() const override { return unachievedDescription; }
    std::int32_t Points() const override { return points; }
    bool IsIncremental() const override { return type == AchievementType::Incremental; }

    AchievementState state = AchievementState::Unlocked;
    AchievementType type = AchievementType::Standart;
    std::int32_t currentSteps = 0;
    std::int32_t totalSteps = 0;
    std::shared_ptr<ISocialGpgs> socialGpgs;
    std::string id;
    std::string title;
    double percentCompleted = 0;
    Engine::DateTime lastReportedDate;
    std::string achievedDescription;
    std::string unachievedDescription;
    std::int32_t points = 0;
};

} // namespace ZunKit
