/*
 * Builds an achievement from a native record, working out its percentage once, and forwards
 * progress reports to the platform.
 */
#include "platform/games/AchievementGpgs.h"

#include "framework/common/BuildInfo.h"
#include "framework/common/CustomDebug.h"

namespace ZunKit {

AchievementGpgs::AchievementGpgs(std::shared_ptr<ISocialGpgs> platform, const NativeAchievement& record)
    : state(record.state), type(record.type), currentSteps(record.currentSteps), totalSteps(record.totalSteps),
      socialGpgs(std::move(platform)), id(record.id), title(record.name), lastReportedDate(record.LastReportedDate()),
      achievedDescription(record.description), unachievedDescription(record.description),
      points(static_cast<std::int32_t>(record.xpValue))
{
    // The 100.0 comes first to make the division floating-point: 3 of 8 steps gives 37.5, where 3
    // / 8 in integers would give 0. The test on totalSteps avoids dividing by zero.
    if (IsIncremental())
        percentCompleted = totalSteps > 0 ? 100.0 * currentSteps / totalSteps : 0.0;
    else
        percentCompleted = Completed() ? 100.0 : 0.0;
}

void AchievementGpgs::ReportProgress(Engine::Sdk::SocialCallback callback)
{
    // Thrown before the callback is touched, so the caller gets no answer through it.
    if (IsIncremental()) throw Corvel::NotImplementedException();
    if (!socialGpgs) {
        Corvel::CustomDebug::LogError("Can't report progress for achievement!");
        if (callback) callback(false);
        return;
    }
    socialGpgs->ReportProgress(id, percentCompleted, std::move(callback));
}

} // namespace ZunKit
