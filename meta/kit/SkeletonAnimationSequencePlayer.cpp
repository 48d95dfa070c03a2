/*
 * Hands a whole sequence to SkeletonAnimationUtility in one pass: the first name is set, the rest
 * are queued. An empty list leaves the skeleton untouched.
 */
#include "meta/kit/SkeletonAnimationSequencePlayer.h"

#include "meta/kit/SkeletonAnimationUtility.h"

namespace Modules::Quillon {

using namespace Engine;

void SkeletonAnimationSequencePlayer::Play(const Data& data, int trackIndex, bool shouldLoopEnd)
{
    UiSkeleton* skeleton = data.skeletonGraphic.Get();
    const auto& names = data.animationsSequence;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Only the last name can loop; a single name is both first and last, so it may loop at
        // once.
        const bool loop = shouldLoopEnd && i + 1 == names.size();
        if (i == 0) {
            SkeletonAnimationUtility::InitializeSkeletonAnimation(skeleton, true);
            SkeletonAnimationUtility::SafeSetAnimation(skeleton, names[i], trackIndex, loop);
            continue;
        }
        const SkeletonData* skeletonData = skeleton ? skeleton->GetSkeletonData() : nullptr;
        const SkeletonAnimationData* previous = skeletonData ? skeletonData->FindAnimation(names[i - 1]) : nullptr;
        // With A lasting 1 s and B 0.5 s, B gets delay 1 and C gets 0.5, so C starts 1.5 s in.
        const float delay = previous ? previous->duration : 0.0f;
        SkeletonAnimationUtility::SafeAddAnimation(skeleton, names[i], trackIndex, loop, nullptr, delay);
    }
}

} // namespace Modules::Quillon
