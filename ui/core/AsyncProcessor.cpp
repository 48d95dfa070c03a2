/*
 * Runs callbacks for plain objects after a delay or at the end of the frame, and forwards object
 * creation and destruction behind null checks. Delayed calls are tweens held by each component and
 * killed when it is destroyed. End-of-frame calls from all components share one unlocked queue,
 * drained by a system that is registered on first use.
 */
#include "ui/core/AsyncProcessor.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <utility>

namespace Pellik {

namespace {

struct EndOfFrameCall {
    Engine::Handle<AsyncProcessor> owner;
    AsyncProcessor::Callback callback;
};

std::vector<EndOfFrameCall>& EndOfFrameCalls()
{
    static std::vector<EndOfFrameCall> calls;
    return calls;
}

// After the frame's destroys; calls queued by a call wait for the next frame.
void RunEndOfFrameCalls()
{
    if (EndOfFrameCalls().empty()) return;
    std::vector<EndOfFrameCall> due;
    // The swap leaves the shared queue empty, so a callback can add to it without disturbing this
    // loop.
    due.swap(EndOfFrameCalls());
    for (EndOfFrameCall& call : due) {
        // Calls whose component has been destroyed meanwhile are dropped.
        if (!call.owner) continue;
        // A throwing callback is logged and the remaining ones still run.
        try {
            if (call.callback) call.callback();
        } catch (const std::exception& e) {
            Engine::Debug::LogException(e);
        }
    }
}

void EnsureEndOfFrameSystem()
{
    // The static initialiser runs once, however often this is called, so the system is not added
    // twice.
    static const bool registered = [] {
        Engine::Runtime::AddSystem(Engine::FramePhase::EndOfFrame, 100, "ui.async-processor", &RunEndOfFrameCalls);
        Engine::Runtime::ShuttingDown().Connect([] { EndOfFrameCalls().clear(); });
        return true;
    }();
    (void)registered;
}

} // namespace

void AsyncProcessor::Delay(float time, Callback success)
{
    // Finished tweens are removed here, so the list does not grow with every delay ever asked for.
    std::erase_if(routines_, [](const Engine::TweenPtr& t) { return !t->IsActive(); });
    Engine::TweenPtr routine = Engine::Tweens::DelayedCall(
        time,
        [success = std::move(success)] {
            if (success) success();
        },
        false);
    routine->SetLink(GetGameObject());
    routines_.push_back(std::move(routine));
}

void AsyncProcessor::WaitForEndOfFrame(Callback success)
{
    EnsureEndOfFrameSystem();
    EndOfFrameCalls().push_back({Engine::Handle<AsyncProcessor>(this), std::move(success)});
}

Engine::GameObject* AsyncProcessor::InstantiateSceneObject(const Engine::GameObject* original)
{
    return original ? Engine::Instantiate(original) : nullptr;
}

void AsyncProcessor::DestroySceneObject(Engine::GameObject* object)
{
    if (object) Engine::Destroy(object);
}

void AsyncProcessor::DestroySceneObject(Engine::GameObject* object, float time)
{
    if (object) Engine::Destroy(object, time);
}

void AsyncProcessor::DestroyImmediateSceneObject(Engine::GameObject* object)
{
    if (object) Engine::DestroyImmediate(object);
}

void AsyncProcessor::OnDestroy()
{
    // Tweens that ended since the last Delay are still listed, hence the test.
    for (const Engine::TweenPtr& routine : routines_)
        if (routine->IsActive()) routine->Kill();
    routines_.clear();
}

void AsyncProcessor::OnApplicationQuit() { Engine::Debug::Log("[AsyncProcessor] OnApplicationQuit"); }

} // namespace Pellik

BRIM_COMPONENT(Pellik::AsyncProcessor, "Pellik")
