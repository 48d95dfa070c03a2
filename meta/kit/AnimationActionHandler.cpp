/*
 * Filters a skeleton's animation events by name and invokes a listener list on a match. Initialize
 * connects to the current animation state and keeps a weak reference and a token, which
 * Unsubscribe later uses to disconnect.
 */
#include "meta/kit/AnimationActionHandler.h"

#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"

namespace Modules::Quillon {

using namespace Engine;
using Corvel::CustomDebug;

// The listener list exists from here on, so listeners can be added before Initialize.
AnimationActionHandler::AnimationActionHandler(UiSkeleton* skeletonGraphic, std::string eventName)
    : skeletonGraphic_(skeletonGraphic), monitoredEventName_(std::move(eventName)),
      onEventHappened_(std::make_shared<UiEvent<>>())
{
}

AnimationActionHandler::~AnimationActionHandler() { Unsubscribe(); }

void AnimationActionHandler::Initialize()
{
    UiSkeleton* skeleton = skeletonGraphic_.Get();
    const std::shared_ptr<AnimationState>* state = skeleton ? &skeleton->AnimationStatePtr() : nullptr;
    if (!state || !*state) {
        CustomDebug::LogFormat("Can't start {0} for skeletonGraphic {1}", ToString(),
                               skeleton ? skeleton->ToString() : std::string());
        return;
    }
    // Without this, a second Initialize would overwrite the token while the old connection stayed,
    // and one event could be reported twice.
    Unsubscribe();
    state_ = *state;
    token_ = (*state)->Event.Connect(
        [this](TrackEntry& entry, const SkeletonEventData& event) { AnimationState_Event(entry, event); });
}

void AnimationActionHandler::Deinitialize()
{
    Unsubscribe();
    if (onEventHappened_) onEventHappened_->RemoveAllListeners();
}

void AnimationActionHandler::Unsubscribe()
{
    // If the state is already gone there is nothing to disconnect, and only the fields are
    // cleared.
    if (auto state = state_.lock()) state->Event.Disconnect(token_);
    state_.reset();
    token_ = 0;
}

void AnimationActionHandler::AnimationState_Event(TrackEntry&, const SkeletonEventData& event)
{
    if (event.name == monitoredEventName_) OnMonitorEventHappened();
}

void AnimationActionHandler::OnMonitorEventHappened()
{
    // Held for the call: a listener may replace the list.
    if (std::shared_ptr<UiEvent<>> listeners = onEventHappened_) listeners->Invoke();
}

BRIM_TYPE(AnimationActionHandler, "Modules.Quillon")

} // namespace Modules::Quillon
