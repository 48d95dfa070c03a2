/*
 * Drives the engine frame by frame: Step advances the clocks, then walks the phases in order and
 * runs the registered systems on either side of the component callbacks. The run's data sits in
 * one RuntimeState reached through State(), while the system list and its per-phase snapshots are
 * kept apart from it and so outlast Shutdown. Start calls, destroys and scene operations gather in
 * queues that are drained at set points of the frame. Initialize fills the state, Shutdown tears
 * it down and resets it, and Step initializes by itself when nobody has.
 */
#include "engine/core/Runtime.h"

#include "engine/core/Application.h"
#include "engine/core/BufferLender.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/core/internal/RuntimeState.h"
#include "engine/io/AppPaths.h"
#include "engine/log/Debug.h"
#include "engine/math/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/threading/FrameTimers.h"
#include "engine/threading/MainThread.h"

#include <algorithm>

namespace Engine {

namespace detail {

// Allocated on first use and never deleted. Initialize and Shutdown assign a fresh value into the
// same object, so a reference taken here stays valid across both, though its contents do not.
RuntimeState& State()
{
    static RuntimeState* state = new RuntimeState();
    return *state;
}

// Kept sorted by order. Whoever changes this list must also set g_phaseListsStale, or RunSystems
// goes on using the old snapshots.
std::vector<SystemEntry>& Systems()
{
    static std::vector<SystemEntry>* systems = new std::vector<SystemEntry>();
    return *systems;
}

// Logs what `fn` throws and returns normally, so one failing callback does not stop the rest of
// the frame. An empty function ends up here too, as std::bad_function_call. `what` is used only
// for exceptions not derived from std::exception.
void SafeCall(const char* what, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError(std::string("Unknown exception in ") + what);
    }
}

namespace {

// Incremented before use, so the first id is 1, and the id of a removed system is not handed out
// again.
Runtime::SystemId g_nextSystemId = 0;

// Per phase and side, the systems to run, rebuilt only when the system list changes, so
// a frame allocates nothing for them. A snapshot stays valid while a system adds or
// removes systems during its own tick.
using SystemList = std::shared_ptr<const std::vector<SystemEntry>>;
// The first index is the FramePhase value, the second is 0 for negative orders and 1 for the
// others. A new phase needs a larger array here and a higher bound in RebuildPhaseLists.
SystemList g_phaseLists[5][2];
bool g_phaseListsStale = true;

void RebuildPhaseLists()
{
    for (int p = 0; p < 5; ++p)
        for (int side = 0; side < 2; ++side) {
            // A new vector each time, because a RunSystems further up the stack may still be
            // walking the old one.
            auto list = std::make_shared<std::vector<SystemEntry>>();
            // Filtering a sorted list keeps it sorted: Update systems of order -10, 0 and 5 give
            // {-10} for side 0 and {0, 5} for side 1.
            for (const auto& s : Systems())
                if (static_cast<int>(s.phase) == p && (s.order < 0) == (side == 0)) list->push_back(s);
            g_phaseLists[p][side] = std::move(list);
        }
    g_phaseListsStale = false;
}

void RunSystems(FramePhase phase, bool beforeComponents)
{
    if (g_phaseListsStale) RebuildPhaseLists();
    // This copy of the shared pointer keeps the snapshot alive during the walk. A system removed
    // meanwhile still gets its tick in this walk, and an added one waits for the next walk of its
    // phase and side.
    SystemList list = g_phaseLists[static_cast<int>(phase)][beforeComponents ? 0 : 1];
    for (const auto& s : *list) SafeCall(s.name.c_str(), s.tick);
}

void CompactTicks()
{
    auto& st = State();
    for (int i = 0; i < 3; ++i) {
        st.ticks[i].Compact([i](Component* c) -> std::int32_t& { return ObjectLifecycle::TickIndex(c, i); });
    }
}

// Compaction comes last, after the destroys and scene operations, and at a point where the
// component walks of the frame have ended.
void ProcessEndOfFrame()
{
    auto& st = State();
    // Pooled objects come and go every frame: the lists are lent, not made.
    static BufferLender<std::vector<DelayedDestroy>> dueLists;
    static BufferLender<std::vector<SceneObject*>> queues;
    static BufferLender<std::vector<Handle<SceneObject>>> handleLists;
    // Delayed destroys whose time came.
    if (!st.delayedDestroys.empty()) {
        auto due = dueLists.Borrow();
        // Due entries are only copied out here; calling Destroy inside the predicate could touch
        // the vector while it is being erased from.
        std::erase_if(st.delayedDestroys, [&](const DelayedDestroy& d) {
            if (!d.target.IsAlive()) return true;
            // The tolerance absorbs rounding: a time summed from many small deltas can land a hair
            // below the due time, which would delay the destroy by a frame.
            if (d.dueTime <= st.time + 1e-9) {
                due->push_back(d);
                return true;
            }
            return false;
        });
        for (auto& d : *due)
            if (SceneObject* o = d.target.Get()) Destroy(o);
    }
    // Destroys requested this frame, including those requested by OnDestroy callbacks.
    for (int round = 0; round < 64 && !st.destroyQueue.empty(); ++round) {
        auto queue = queues.Borrow();
        queue->swap(st.destroyQueue);
        auto handles = handleLists.Borrow();
        // Destroying one entry may end another, such as a child queued along with its parent, so
        // each is looked up again through its handle just before use.
        handles->assign(queue->begin(), queue->end());
        for (auto& h : *handles)
            if (SceneObject* o = h.Get()) ObjectLifecycle::DestroyNow(o);
    }
    SceneManagerAccess::ProcessPending();
    CompactTicks();
}

} // namespace
} // namespace detail

using namespace detail;

// Runs the Starts queued so far. Components queued by one of these Starts wait for the next call,
// of which Step makes two per frame.
void ObjectLifecycle::RunStartQueue()
{
    auto& st = State();
    if (st.startQueue.empty()) return;
    // Lent, and swapped so that the queue keeps a grown buffer for the components that
    // the Starts enable.
    static BufferLender<std::vector<MonoBehaviour*>> queues;
    auto running = queues.Borrow();
    std::vector<MonoBehaviour*>& queue = *running;
    queue.swap(st.startQueue);
    // Reset for the whole batch before any Start runs, as the stored positions no longer apply to
    // the swapped queue.
    for (MonoBehaviour* m : queue)
        if (m) m->startIndex_ = -1;
    // Entries of components destroyed or disabled by an earlier Start are cleared
    // through their flags; a destroyed component is never dereferenced after its
    // memory is gone because its object keeps it until the end of the frame.
    for (MonoBehaviour* m : queue) {
        if (!m || m->started_ || !m->enabledState_ || m->destroyed_) continue;
        // Set before the call, so a component queued again during its own Start is not started
        // twice.
        m->started_ = true;
        Guarded(m, [m] { m->Start(); });
    }
}

// Lists 0, 1 and 2 belong to FixedUpdate, Update and LateUpdate; the method passed must match the
// list.
void ObjectLifecycle::Tick(int list, void (MonoBehaviour::*method)())
{
    auto& st = State();
    TickList& tl = st.ticks[list];
    ++tl.walking;
    // The count is fixed up front, so components appended during the walk wait for the next one.
    // Items are read by index because an append may move the buffer.
    const std::size_t count = tl.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = tl.items[i];
        if (!c || !c->started_) continue;
        auto* m = static_cast<MonoBehaviour*>(c);
        Guarded(c, [m, method] { (m->*method)(); });
    }
    --tl.walking;
}

void Runtime::Initialize(const RuntimeConfig& config)
{
    auto& st = State();
    if (st.initialized) Shutdown();
    st = RuntimeState{};
    st.config = config;
    MainThread::Initialize();
    // Configure receives a full set of paths, so the present ones are read first and only the
    // configured ones replaced. A contentDir of "data" sets streaming assets to
    // "data/StreamingAssets" and leaves the persistent folder as it was.
    if (!config.contentDir.empty() || !config.persistentDataDir.empty()) {
        AppPathsConfig paths;
        paths.contentPath = AppPaths::ContentPath();
        paths.dataPath = AppPaths::DataPath();
        paths.streamingAssetsPath = AppPaths::StreamingAssetsPath();
        paths.persistentDataPath = AppPaths::PersistentDataPath();
        paths.temporaryCachePath = AppPaths::TemporaryCachePath();
        if (!config.contentDir.empty()) {
            paths.contentPath = config.contentDir;
            paths.dataPath = config.contentDir;
            paths.streamingAssetsPath = config.contentDir + "/StreamingAssets";
        }
        if (!config.persistentDataDir.empty()) paths.persistentDataPath = config.persistentDataDir;
        AppPaths::Configure(paths);
    }
    AppPaths::EnsurePersistentDataPath();
    // The preferences follow the persistent folder of this run.
    PlayerPrefs::Open();
    if (config.deterministicClock) {
        st.fakeClock = std::make_shared<FakeClock>();
        // Read from the clock still installed: the fake one starts at the present date and from
        // then on advances by the frame deltas.
        st.fakeClock->SetUtcNowTicks(Clock::Current()->UtcNowTicks());
        Clock::Install(st.fakeClock);
    }
    st.realtimeAtStart = Clock::Current()->MonotonicSeconds();
    Random::InitState(static_cast<int>(config.seed));
    Random::Presentation().InitState(Random::PresentationSeed(static_cast<int>(config.seed)));
    SceneManagerAccess::CreateBuiltInScenes();
    // Set before the signal, because LoadScene returns nullptr until then and handlers may want to
    // load a scene.
    st.initialized = true;
    Initialized().Emit();
}

// The quit and shutdown handlers run while scenes and objects still exist. Timers and main-thread
// work are cleared after the objects, so anything their teardown adds is dropped too. A second
// call returns at the check, since the reset also clears `initialized`.
void Runtime::Shutdown()
{
    auto& st = State();
    if (!st.initialized) return;
    SafeCall("Quitting", [] { ApplicationAccess::SendQuit(); });
    ShuttingDown().Emit();
    SceneManagerAccess::DestroyAllScenes();
    FrameTimers::Clear();
    MainThread::Clear();
    PlayerPrefs::Close(); // saved by the quit above
    // Only a run that installed the fake clock replaces it; otherwise the installed clock stays.
    if (st.fakeClock) Clock::Install(std::make_shared<SystemClock>());
    st = RuntimeState{};
    ApplicationAccess::Reset();
}

bool Runtime::IsInitialized() { return State().initialized; }
const RuntimeConfig& Runtime::Config() { return State().config; }

void Runtime::Step() { Step(State().config.frameDelta); }

void Runtime::Step(double unscaledDelta)
{
    auto& st = State();
    if (!st.initialized) Initialize();
    if (unscaledDelta < 0) unscaledDelta = 0;
    st.inFrame = true;
    ++st.frameCount;
    if (st.fakeClock) st.fakeClock->Advance(unscaledDelta);
    st.unscaledDeltaTime = unscaledDelta;
    // The cap applies after scaling: with timeScale 2 and a maximum of 0.1, a step of 0.08 becomes
    // 0.16 and then 0.1, while unscaledTime still grows by 0.08.
    st.deltaTime = std::min(unscaledDelta * st.timeScale, st.maximumDeltaTime);
    st.time += st.deltaTime;
    st.unscaledTime += unscaledDelta;

    st.phase = FramePhase::Initialization;
    RunSystems(FramePhase::Initialization, true);
    MainThread::Pump();
    RunSystems(FramePhase::Initialization, false);
    ObjectLifecycle::RunStartQueue();

    // Fixed steps: as many as the scaled time of this frame holds.
    st.accumulator += st.deltaTime;
    const double fixedTimeBefore = st.fixedTime;
    (void)fixedTimeBefore;
    // With a fixed step of 0.02 and 0.05 accumulated, two steps run and 0.01 carries over to the
    // next frame. A fixed step of zero or less skips the loop, which could not end otherwise.
    while (st.fixedDeltaTime > 0 && st.accumulator + 1e-9 >= st.fixedDeltaTime) {
        st.phase = FramePhase::FixedUpdate;
        st.inFixedStep = true;
        st.fixedTime += st.fixedDeltaTime;
        st.accumulator -= st.fixedDeltaTime;
        RunSystems(FramePhase::FixedUpdate, true);
        ObjectLifecycle::Tick(0, &MonoBehaviour::FixedUpdate);
        RunSystems(FramePhase::FixedUpdate, false);
        st.inFixedStep = false;
    }
    ObjectLifecycle::RunStartQueue();

    st.phase = FramePhase::Update;
    RunSystems(FramePhase::Update, true);
    ObjectLifecycle::Tick(1, &MonoBehaviour::Update);
    FrameTimers::Tick(st.deltaTime, st.unscaledDeltaTime);
    RunSystems(FramePhase::Update, false);

    st.phase = FramePhase::LateUpdate;
    RunSystems(FramePhase::LateUpdate, true);
    ObjectLifecycle::Tick(2, &MonoBehaviour::LateUpdate);
    RunSystems(FramePhase::LateUpdate, false);

    st.phase = FramePhase::EndOfFrame;
    RunSystems(FramePhase::EndOfFrame, true);
    ProcessEndOfFrame();
    // Scene operations asked for by these systems wait for the end of the next frame: the pending
    // ones have been processed, yet inFrame is still true.
    RunSystems(FramePhase::EndOfFrame, false);
    st.inFrame = false;
}

std::int64_t Runtime::Run(std::int64_t frames)
{
    std::int64_t ran = 0;
    while (ran < frames && !Application::QuitRequested()) {
        Step();
        ++ran;
    }
    return ran;
}

// The predicate is tested before each frame and once after the last, so maxFrames 0 tests it once
// without stepping. It is also tested ahead of the quit request, so a run that meets both returns
// true.
bool Runtime::RunUntil(const std::function<bool()>& done, std::int64_t maxFrames)
{
    for (std::int64_t i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (Application::QuitRequested()) return false;
        Step();
    }
    return done();
}

bool Runtime::InFrame() { return State().inFrame; }
FramePhase Runtime::CurrentPhase() { return State().phase; }

Runtime::SystemId Runtime::AddSystem(FramePhase phase, int order, std::string name, std::function<void()> tick)
{
    auto& systems = Systems();
    SystemEntry entry{++g_nextSystemId, phase, order, std::move(name), std::move(tick)};
    // upper_bound places a new system after those of equal order, so ties run in the order they
    // were added.
    auto at = std::upper_bound(systems.begin(), systems.end(), entry,
                               [](const SystemEntry& a, const SystemEntry& b) { return a.order < b.order; });
    systems.insert(at, std::move(entry));
    g_phaseListsStale = true;
    return g_nextSystemId;
}

// An unknown id removes nothing.
void Runtime::RemoveSystem(SystemId id)
{
    std::erase_if(Systems(), [id](const SystemEntry& s) { return s.id == id; });
    g_phaseListsStale = true;
}

// Never freed and not part of RuntimeState, so handlers stay connected from one run to the next.
Signal<>& Runtime::Initialized()
{
    static Signal<>* s = new Signal<>();
    return *s;
}

Signal<>& Runtime::ShuttingDown()
{
    static Signal<>* s = new Signal<>();
    return *s;
}

std::size_t Runtime::LiveObjectCount() { return State().objects.size(); }

} // namespace Engine
