// Ways of spending a full bar other than the card choice, one per UltimateActivationType.
// The game offers none of them (nothing creates a handler); they are kept for a mode the
// developer menu may select later. A handler calls OnUse when its trigger arrives while
// the progress it was last given is at least 1, and OnDiscard where its kind says; what
// those then do with the bar is the caller's.
#pragma once

#include "engine/rx/Disposables.h"
#include "game/services/events/EventKinds.h"
#include "game/services/events/ProgressEvents.h"

#include <functional>
#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

class UltimateUseHandler {
public:
    using Callback = std::function<void()>;

    virtual ~UltimateUseHandler() = default;

    Callback OnUse;
    Callback OnDiscard;

    virtual Services::Events::UltimateActivationType Type() const = 0;
    virtual void UpdateProgress(float value) { progress = value; }
    virtual void Deinitialize() {}
    float LastProgress() const { return progress; }

protected:
    bool IsFull() const { return progress >= 1.0f; }
    void Use() const
    {
        if (OnUse) OnUse();
    }

    float progress = 0.0f;
};

// Uses the bar as soon as an update brings it to 1.
class UltimateUseAutoInstant final : public UltimateUseHandler {
public:
    Services::Events::UltimateActivationType Type() const override
    {
        return Services::Events::UltimateActivationType::AutoInstant;
    }
    void UpdateProgress(float value) override;
};

// Uses the full bar when the finger leaves the play area; every drag discards.
class UltimateUseAutoOnStop final : public UltimateUseHandler {
public:
    explicit UltimateUseAutoOnStop(std::shared_ptr<Services::Events::IEventsService> events);
    ~UltimateUseAutoOnStop() override;
    Services::Events::UltimateActivationType Type() const override
    {
        return Services::Events::UltimateActivationType::AutoOnStop;
    }
    void Deinitialize() override;

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    bool subscribed = false;
};

// Uses the full bar on each click of the ultimate button.
class UltimateUseButton final : public UltimateUseHandler {
public:
    explicit UltimateUseButton(std::shared_ptr<Services::Events::IEventsService> events);
    ~UltimateUseButton() override;
    Services::Events::UltimateActivationType Type() const override
    {
        return Services::Events::UltimateActivationType::Button;
    }
    void Deinitialize() override;

private:
    Engine::DisposablePtr clicks;
};

} // namespace Brimrock::Combat
