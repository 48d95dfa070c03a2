/*
 * Turns the activity's visibility reports into a background event with its own subscriber list.
 * The first subscription attaches ApplicationChangedState to ZuActivity, and that handler raises
 * the event. Shutdown drops the subscribers and the flag, so the first subscription afterwards
 * attaches again.
 */
#include "platform/native/ZuApplicationStateRegister.h"

#include "engine/core/Runtime.h"
#include "platform/native/ZuActivity.h"
#include "platform/native/internal/SharedEvent.h"

#include <mutex>

namespace ZunKit {

namespace {

struct Register {
    std::mutex eventSubscriberLock;
    bool isInitialized = false;
    Internal::SharedEvent<bool> onApplicationEnteredBackground;
};

Register& TheRegister()
{
    static auto* r = new Register();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
        auto& reg = TheRegister();
        std::lock_guard lock(reg.eventSubscriberLock);
        reg.isInitialized = false;
        reg.onApplicationEnteredBackground.Clear();
    }), true);
    (void)hooked;
    return *r;
}

} // namespace

Engine::SignalToken ZuApplicationStateRegister::AddOnApplicationEnteredBackground(std::function<void(bool)> subscriber)
{
    auto& r = TheRegister();
    std::lock_guard lock(r.eventSubscriberLock);
    if (!r.isInitialized) {
        // The flag is set after the hook succeeds, so a throw here lets the next subscription try
        // again. The held lock keeps two first subscribers from both hooking.
        ZuActivity::AddOnChangeVisibleState(&ApplicationChangedState);
        r.isInitialized = true;
    }
    return r.onApplicationEnteredBackground.Add(std::move(subscriber));
}

bool ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(Engine::SignalToken token)
{
    auto& r = TheRegister();
    std::lock_guard lock(r.eventSubscriberLock);
    return r.onApplicationEnteredBackground.Remove(token);
}

bool ZuApplicationStateRegister::IsInitialized()
{
    auto& r = TheRegister();
    std::lock_guard lock(r.eventSubscriberLock);
    return r.isInitialized;
}

void ZuApplicationStateRegister::ApplicationChangedState(bool visible)
{
    // Visible false raises true. eventSubscriberLock is not taken here, so a subscriber may add or
    // remove subscriptions from inside its call.
    TheRegister().onApplicationEnteredBackground.Raise(!visible);
}

} // namespace ZunKit
