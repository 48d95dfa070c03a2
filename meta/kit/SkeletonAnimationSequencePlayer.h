// Plays an ordered list of a UI skeleton's animations on one track, each queued to start
// when the one before it has played its whole duration, the last one optionally looping.
#pragma once

#include "engine/anim/Skeleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"

#include <string>
#include <vector>

namespace Modules::Quillon {

class SkeletonAnimationSequencePlayer {
public:
    struct Data {
        Engine::Handle<Engine::UiSkeleton> skeletonGraphic;
        // Names among the skeleton's animations, in playing order.
        std::vector<std::string> animationsSequence;
        BRIM_FIELDS(skeletonGraphic, animationsSequence)
    };

    // The first name re-initializes the skeleton and is set on the track; each later one is
    // queued with the duration of the animation named before it as its delay (0 when the
    // data has no animation of that name). A name the skeleton cannot play is logged and
    // skipped (see SkeletonAnimationUtility).
    static void Play(const Data& data, int trackIndex, bool shouldLoopEnd);
};

} // namespace Modules::Quillon
