/*
 * Steps small polling routines on one hidden host component and reads streaming-asset files by
 * URL. StartRoutine makes sure the host exists, records the routine, takes its first step at once
 * and queues it only if it is unfinished; the host's Update then steps the queue. The shared state
 * keeps two lists: one of started routines, which finished ones stay in, and one of those still to
 * be stepped.
 */
#include "framework/common/AsyncOperationExtension.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/io/File.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>

namespace Corvel {

// Either flag turns further steps into no-ops. StopRoutine and an exception caught in Update set
// stopped; finished is set when moveNext returns false or is empty.
struct AsyncRoutine {
    std::function<bool()> moveNext;
    std::function<void()> finish;
    bool finished = false;
    bool stopped = false;

    // One step; finishing calls the callback at once.
    void Step()
    {
        if (finished || stopped) return;
        if (moveNext && moveNext()) return;
        // Set before the callback, so IsRunning is already false inside it and a callback that
        // throws is not called a second time.
        finished = true;
        if (finish) finish();
    }
};

// ---------------------------------------------------------------- streaming-asset request

StreamingAssetRequest::StreamingAssetRequest(std::string url) : url_(std::move(url))
{
    const std::string path = FilePathOf(url_);
    if (auto text = Engine::File::TryReadAllText(path)) text_ = std::move(*text);
    else error_ = "Cannot open file " + path;
    // Also set after a failed read, so waiting routines end; callers tell failure by Error().
    done_ = true;
}

std::string StreamingAssetRequest::FilePathOf(std::string_view url)
{
    if (url.rfind("jar:", 0) == 0) url.remove_prefix(4);
    if (url.rfind("file://", 0) == 0) url.remove_prefix(7);
    return std::string(url);
}

void StreamingAssetRequest::Dispose()
{
    disposed_ = true;
    text_.clear();
    text_.shrink_to_fit();
}

// ---------------------------------------------------------------- routines

namespace {

struct RoutineState {
    Engine::Handle<AsyncOperationBehaviour> host;
    std::vector<RoutineHandle> all;
    std::vector<RoutineHandle> running;
};

RoutineState& State()
{
    static RoutineState state;
    // The static makes the shutdown hook connect once, however often State() is called.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { State() = RoutineState{}; }), true);
    (void)hooked;
    return state;
}

AsyncOperationBehaviour* EnsureHost()
{
    auto& s = State();
    if (AsyncOperationBehaviour* host = s.host.Get()) return host;
    // Routines queued under a host that has gone are not carried over to the new one, though they
    // stay in the full list.
    s.running.clear();
    Engine::GameObject* go = Engine::GameObject::Create(AsyncOperationExtension::HostName);
    Engine::DontDestroyOnLoad(go);
    go->SetHideFlags(Engine::HideFlags::HideAndDontSave);
    AsyncOperationBehaviour* host = go->AddComponent<AsyncOperationBehaviour>();
    s.host = host;
    return host;
}

RoutineHandle Start(std::function<bool()> moveNext, std::function<void()> finishCallback)
{
    EnsureHost();
    auto routine = std::make_shared<AsyncRoutine>();
    routine->moveNext = std::move(moveNext);
    routine->finish = std::move(finishCallback);
    auto& s = State();
    s.all.push_back(routine);
    routine->Step();
    // A routine that ended in its first step, or was stopped from within it, never enters the
    // queue.
    if (!routine->finished && !routine->stopped) State().running.push_back(routine);
    return routine;
}

} // namespace

void AsyncOperationBehaviour::Update()
{
    auto& s = State();
    if (s.host.Get() != this) return;
    // Steps may start or stop routines and so change the queue; the copy keeps the loop valid and
    // the routines alive. One started here waits for the next Update for its second step.
    const std::vector<RoutineHandle> walk = s.running;
    for (const RoutineHandle& routine : walk) {
        try {
            routine->Step();
        } catch (const std::exception& e) {
            // One failing routine ends itself, not the others of this frame.
            routine->stopped = true;
            CustomDebug::LogError(std::string("[AsyncOperationExtension] a routine failed: ") + e.what());
        }
    }
    auto& running = State().running;
    running.erase(std::remove_if(running.begin(), running.end(), [](const RoutineHandle& r) { return r->finished || r->stopped; }),
                  running.end());
}

RoutineHandle AsyncOperationExtension::StartRoutine(std::function<bool()> moveNext, std::function<void()> finishCallback)
{
    return Start(std::move(moveNext), std::move(finishCallback));
}

RoutineHandle AsyncOperationExtension::StartRoutine(std::shared_ptr<Engine::ResourceRequest> operation,
                                                    std::function<void()> finishCallback)
{
    // A null operation counts as done, so the callback runs inside StartRoutine. The lambda shares
    // ownership of the operation, which lives at least as long as the routine.
    return Start([operation] { return operation && !operation->IsDone(); }, std::move(finishCallback));
}

RoutineHandle AsyncOperationExtension::StartRoutine(std::shared_ptr<StreamingAssetRequest> request, std::function<void()> finishCallback)
{
    return Start([request] { return request && !request->IsDone(); }, std::move(finishCallback));
}

void AsyncOperationExtension::StopRoutine(const RoutineHandle& handle)
{
    auto& s = State();
    if (!s.host.IsAlive() || !handle) return;
    auto it = std::find(s.all.begin(), s.all.end(), handle);
    if (it == s.all.end()) return;
    s.all.erase(it);
    // Needed besides the removal, because Update may still hold this routine in its copy of the
    // queue.
    handle->stopped = true;
    std::erase(s.running, handle);
}

AsyncOperationBehaviour* AsyncOperationExtension::Host() { return State().host.Get(); }

const std::vector<RoutineHandle>& AsyncOperationExtension::AllRoutines() { return State().all; }

bool AsyncOperationExtension::IsRunning(const RoutineHandle& handle)
{
    return handle && !handle->finished && !handle->stopped && State().host.IsAlive();
}

} // namespace Corvel

BRIM_COMPONENT(Corvel::AsyncOperationBehaviour, "Modules.Corvel")
