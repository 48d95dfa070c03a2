// A two-sided card: one side active at a time, turned by the flips of UiViewExtensions.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/RectTransform.h"

namespace Pellik {

class FlipRoot : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::RectTransform> RootFront;
    Engine::Handle<Engine::RectTransform> RootBack;
    // Run-time state, not content: a flip is running; the back is showing.
    bool IsInFlipAnimationProcess = false;
    bool IsFlipBackAnimationFlag = false;

    BRIM_FIELDS(RootFront, RootBack)
};

} // namespace Pellik
