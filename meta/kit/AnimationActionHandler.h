// Turns one named event of a UI skeleton's animations, on any track, into a callback list.
#pragma once

#include "engine/anim/Skeleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Signal.h"
#include "engine/types/Object.h"
#include "engine/ui/UiEvent.h"

#include <memory>
#include <string>

namespace Modules::Quillon {

class AnimationActionHandler : public Engine::Object {
public:
    AnimationActionHandler(Engine::UiSkeleton* skeletonGraphic, std::string eventName);
    // Stops listening: the handler never outlives its subscription.
    ~AnimationActionHandler() override;
    AnimationActionHandler(const AnimationActionHandler&) = delete;
    AnimationActionHandler& operator=(const AnimationActionHandler&) = delete;

    // Made at construction; may be replaced, or cleared (then nothing is called).
    const std::shared_ptr<Engine::UiEvent<>>& OnEventHappened() const { return onEventHappened_; }
    void SetOnEventHappened(std::shared_ptr<Engine::UiEvent<>> value) { onEventHappened_ = std::move(value); }

    const std::string& MonitoredEventName() const { return monitoredEventName_; }

    // Listens to the skeleton's animation events; without a skeleton or its animation state
    // logs "Can't start {0} for skeletonGraphic {1}".
    virtual void Initialize();
    // Stops listening and removes every listener of OnEventHappened.
    virtual void Deinitialize();

protected:
    virtual void OnMonitorEventHappened();
    virtual void AnimationState_Event(Engine::TrackEntry& trackEntry, const Engine::SkeletonEventData& event);

private:
    void Unsubscribe();

    Engine::Handle<Engine::UiSkeleton> skeletonGraphic_;
    std::string monitoredEventName_;
    std::shared_ptr<Engine::UiEvent<>> onEventHappened_;
    // The state listened to (a re-initialized skeleton has a new one).
    std::weak_ptr<Engine::AnimationState> state_;
    Engine::SignalToken token_ = 0;
};

} // namespace Modules::Quillon
