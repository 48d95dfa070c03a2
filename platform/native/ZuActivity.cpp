/*
 * Forwards calls to the native activity's static Java methods through ZuAndroidJavaSingletone and
 * brings its visibility reports back to C++ subscribers. The visibility part shares one state: the
 * subscriber list, a lock for registration and a counter of returns to the front. A report enters
 * at InvokeOnChangeVisibleState, which waits for the main thread when the application is hidden
 * and defers to the next frame when it is shown. ShowPopup sorts its buttons into fixed slots
 * before its call.
 */
#include "platform/native/ZuActivity.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "platform/native/ZuAndroidJavaCallback.h"
#include "platform/native/ZuAndroidJavaSingletone.h"
#include "platform/native/internal/MainThreadHandOff.h"
#include "platform/native/internal/SharedEvent.h"

#include <atomic>
#include <mutex>

namespace ZunKit {

namespace {

using Facade = ZuAndroidJavaSingletone<ZuActivity>;
using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaValue;

struct Visibility {
    // Held while a subscription decides whether to register the native callback.
    std::mutex subscribing;
    Internal::SharedEvent<bool> subscribers;
    // Returns to the front handed to the next frame and not delivered yet.
    std::atomic<int> pendingReturns{0};
};

Visibility& TheVisibility()
{
    // Not freed, so a report from a native thread late in the process still finds it. Shutdown
    // empties the list, and such a report then returns at the emptiness check.
    static auto* v = new Visibility();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
        TheVisibility().subscribers.Clear();
        TheVisibility().pendingReturns = 0;
    }), true);
    (void)hooked;
    return *v;
}

} // namespace

bool ZuActivity::IsNeedUpdate() { return Facade::CallStatic<bool>(MethodIsNeedToUpdate); }

Engine::SignalToken ZuActivity::AddOnChangeVisibleState(std::function<void(bool)> subscriber)
{
    auto& v = TheVisibility();
    std::lock_guard lock(v.subscribing);
    // Check and Add share one lock, so two threads subscribing at once cannot both register.
    // Registration comes first: if the Java call throws, the list stays empty and the next attempt
    // registers again. The delay of -1 keeps the report on the native caller's thread, which is
    // what lets a switch to the background hold that thread.
    if (v.subscribers.Empty())
        Facade::CallStatic(MethodSetCallbackChangeVisibleState,
                           {ZuAndroidJavaCallback::ProxyCallback<bool>(&ZuActivity::InvokeOnChangeVisibleState, -1)});
    return v.subscribers.Add(std::move(subscriber));
}

bool ZuActivity::RemoveOnChangeVisibleState(Engine::SignalToken token)
{
    auto& v = TheVisibility();
    // The same lock as in adding, so a removal cannot fall between the emptiness check there and
    // the insertion.
    std::lock_guard lock(v.subscribing);
    return v.subscribers.Remove(token);
}

std::size_t ZuActivity::OnChangeVisibleStateCount() { return TheVisibility().subscribers.Count(); }

void ZuActivity::InvokeOnChangeVisibleState(bool isVisible)
{
    auto& v = TheVisibility();
    if (v.subscribers.Empty()) return;
    if (!isVisible) {
        // The subscribers change game state (notifications read and rebuild chest data),
        // which belongs to the main thread; the report still returns only after them.
        Internal::RunOnMainThreadAndWait([&v] { v.subscribers.Raise(false); }, BackgroundSwitchWaitSeconds,
                                         "The switch to the background");
        return;
    }
    // Counted before the hand-off, because the main thread may run the next frame before
    // CallOnNextFrame returns here. Two reports before one frame give 2, then 1 and 0 as they are
    // delivered.
    ++v.pendingReturns;
    struct Delivered {
        ~Delivered()
        {
            auto& v = TheVisibility();
            // Shutdown may have reset the count while a frame call was still queued; the check
            // keeps it from then going to -1.
            if (v.pendingReturns > 0) --v.pendingReturns;
        }
    };
    try {
        Internal::CallOnNextFrame(
            [] {
                // Lives until Raise is done, so the report counts as pending while its subscribers
                // run and is counted off even if one throws.
                Delivered delivered;
                TheVisibility().subscribers.Raise(true);
            },
            false);
    } catch (...) {
        // The hand-off failed, so the lambda will not count the report off; this takes the
        // increment back before the error goes on.
        Delivered undo;
        throw;
    }
}

int ZuActivity::PendingVisibleReports() { return TheVisibility().pendingReturns.load(); }

void ZuActivity::SetDebugEnable(bool value) { Facade::CallStatic(MethodSetDebugEnable, {value}); }

void ZuActivity::ShowToast(const std::string& text) { Facade::CallStatic(MethodShowToast, {text}); }

void ZuActivity::ShowPopup(const std::string& title, const std::string& message, bool isCancelable,
                           const std::vector<ZuAndroidButtonOnPopup>& buttons, bool isBoldAcceptButton)
{
    Engine::Debug::Log("ShowPopup " + title + ": " + message);
    Engine::Sdk::JavaStringArray labels(ButtonIndexCount);
    std::vector<JavaValue> proxies(ButtonIndexCount);
    for (const auto& button : buttons) {
        const auto slot = static_cast<std::int32_t>(button.index);
        // An enum value made by a cast can lie outside the named ones; an index of 3 would
        // otherwise write past the end of both three-element arrays.
        if (slot < 0 || slot >= ButtonIndexCount) continue;
        labels[static_cast<std::size_t>(slot)] = button.label;
        // A button with an empty clickCallback still gets a proxy; its click then does nothing,
        // since the invocation skips an empty function.
        proxies[static_cast<std::size_t>(slot)] = ZuAndroidJavaCallback::ProxyCallback<>(button.clickCallback, -1);
    }
    Facade::CallStatic(MethodShowPopup, {title, message, isCancelable, labels, proxies[0], proxies[1], proxies[2], isBoldAcceptButton});
}

bool ZuActivity::IsReferrerInfoValid() { return Facade::CallStatic<bool>(MethodGetIsReferrerInfoValid); }
std::string ZuActivity::ReferrerScheme() { return Facade::CallStatic<std::string>(MethodGetReferrerScheme); }
std::string ZuActivity::ReferrerInfo() { return Facade::CallStatic<std::string>(MethodGetReferrerInfo); }
std::string ZuActivity::ReferrerString() { return Facade::CallStatic<std::string>(MethodGetReferrerString); }
void ZuActivity::ProcessReferrer() { Facade::CallStatic(MethodProcessReferrer); }

} // namespace ZunKit
