/*
 * Keeps the started coroutines in one list and steps them once a frame. Start takes over the
 * coroutine handle and runs it to its first wait; each co_await passes through await_transform,
 * which only notes the kind of wait, the frame and the deadline in the promise. Tick compares
 * those notes with the current times through Due and resumes what is ready. Entries are looked up
 * again by id after a resume, because the list may move meanwhile, and Compact erases ended ones
 * only when no resume or tick is under way.
 */
#include "engine/core/Routines.h"

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Engine {

namespace {

// Floating sums of frame times may land a hair under a deadline they reached.
constexpr double kTimeSlack = 1e-9;

struct Entry {
    RoutineId id = 0;
    Handle<Component> owner;
    // Only compared, never dereferenced, so it may outlive the component.
    const Component* ownerPtr = nullptr;
    // Empty once the routine ended or was dropped; the entry goes at the next compaction.
    Routine::HandleType handle;
    // Dropped while it runs: destroyed once it returns to the scheduler.
    bool stopped = false;
    bool running = false;
};

struct State {
    std::vector<Entry> entries;
    RoutineId nextId = 0;
    int depth = 0; // resumes and ticks under way
    // Set when an entry lost its handle, so Compact has something to erase.
    bool dirty = false;
    bool hooked = false;
};

State& S()
{
    // Never freed, so it stays usable while other statics are destroyed at exit.
    static State* state = new State();
    return *state;
}

Entry* Find(RoutineId id)
{
    for (Entry& e : S().entries)
        if (e.id == id) return &e;
    return nullptr;
}

// Erasing moves later entries forward, which would upset the index Tick is walking with; hence the
// wait until depth is 0.
void Compact()
{
    State& s = S();
    if (s.depth > 0 || !s.dirty) return;
    std::erase_if(s.entries, [](const Entry& e) { return !e.handle; });
    s.dirty = false;
}

// Ends an entry: a resting routine at once, a running one when it next returns.
void Drop(Entry& e)
{
    if (!e.handle) return;
    if (e.running) {
        e.stopped = true;
        return;
    }
    // The entry is emptied before the frame is destroyed, because destructors of the routine's
    // locals may call back into Routines and must find it ended.
    Routine::HandleType handle = std::exchange(e.handle, {});
    S().dirty = true;
    handle.destroy();
}

void DropAll()
{
    State& s = S();
    std::vector<Entry> entries;
    // Taking the list away first lets destructors that call back in see no routines.
    entries.swap(s.entries);
    for (Entry& e : entries)
        if (e.handle) e.handle.destroy();
}

void EnsureHooked()
{
    State& s = S();
    if (s.hooked) return;
    s.hooked = true;
    // Order 50 is not negative, so Tick runs after the components' Update. The system list
    // survives a shutdown, so hooking once serves later runs too.
    Runtime::AddSystem(FramePhase::Update, 50, "core.routines", [] { Routines::Tick(); });
    Runtime::ShuttingDown().Connect([] { DropAll(); });
}

// Resumes the entry's routine once; afterwards it is kept, or destroyed when it ended or
// was dropped meanwhile.
void Resume(RoutineId id)
{
    State& s = S();
    Entry* e = Find(id);
    if (!e || !e->handle) return;
    // The handle is copied because the entry's address may change while the routine runs.
    Routine::HandleType handle = e->handle;
    e->running = true;
    ++s.depth;
    handle.resume();
    --s.depth;
    e = Find(id); // the list may have grown meanwhile
    if (!e) return; // the runtime shut down under it
    e->running = false;
    // A routine that threw also counts as done, since its exception was logged and it went on to
    // its final suspend.
    if (handle.done() || e->stopped) {
        e->handle = {};
        e->stopped = false;
        s.dirty = true;
        handle.destroy();
    }
    Compact();
}

// A wait of 0.5 seconds begun in frame 10 at scaled time 2.0 has deadline 2.5: it is due in the
// first frame after 10 whose time reaches 2.5, less the slack.
bool Due(const Routine::promise_type& p, std::int64_t frame, double scaled, double real)
{
    if (p.waitFrame >= frame) return false;
    switch (p.wait) {
    case RoutineWait::Scaled: return scaled + kTimeSlack >= p.deadline;
    case RoutineWait::Realtime: return real + kTimeSlack >= p.deadline;
    default: return true;
    }
}

} // namespace

void Routine::promise_type::unhandled_exception()
{
    try {
        // Rethrowing inside the handler recovers the exception's type for the log.
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogError("Unknown exception in a routine");
    }
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForNextFrame)
{
    wait = RoutineWait::Frame;
    waitFrame = Time::FrameCount();
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSeconds w)
{
    // Zero, negative and NaN seconds all fail this test and become a plain one-frame wait, for
    // which the deadline is not read.
    wait = w.seconds > 0 ? RoutineWait::Scaled : RoutineWait::Frame;
    waitFrame = Time::FrameCount();
    deadline = Time::ScaledTimeAsDouble() + w.seconds;
    return {};
}

Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForSecondsRealtime w)
{
    wait = w.seconds > 0 ? RoutineWait::Realtime : RoutineWait::Frame;
    waitFrame = Time::FrameCount();
    deadline = Time::RealtimeSinceStartupAsDouble() + w.seconds;
    return {};
}

RoutineId Routines::Start(Component* owner, Routine routine)
{
    // From here the handle no longer belongs to the Routine, so each way out must destroy it or
    // store it.
    Routine::HandleType handle = routine.Release();
    if (!handle) return 0;
    if (!IsAlive(owner) || !owner->IsActiveAndEnabled()) {
        Debug::LogWarning(std::string("A routine cannot start on '") + (IsAlive(owner) ? owner->Name() : "<missing>") +
                          "': it is not active and enabled");
        handle.destroy();
        return 0;
    }
    EnsureHooked();
    State& s = S();
    Entry e;
    e.id = ++s.nextId;
    e.owner = owner;
    e.ownerPtr = owner;
    e.handle = handle;
    s.entries.push_back(e);
    const RoutineId id = e.id;
    // The routine may finish right here; its id is still returned, and IsRunning then says false.
    Resume(id);
    return id;
}

// A running routine is only marked here, yet this returns true; a second Stop returns false.
bool Routines::Stop(RoutineId id)
{
    Entry* e = Find(id);
    if (!e || !e->handle || e->stopped) return false;
    Drop(*e);
    Compact();
    return true;
}

int Routines::StopAll(const Component* owner)
{
    if (!owner) return 0;
    State& s = S();
    int dropped = 0;
    for (Entry& e : s.entries) {
        if (e.ownerPtr != owner || !e.handle || e.stopped) continue;
        Drop(e);
        ++dropped;
    }
    Compact();
    return dropped;
}

bool Routines::IsRunning(RoutineId id)
{
    const Entry* e = Find(id);
    return e && e->handle && !e->stopped;
}

int Routines::CountOf(const Component* owner)
{
    int count = 0;
    for (const Entry& e : S().entries)
        if (e.ownerPtr == owner && e.handle && !e.stopped) ++count;
    return count;
}

std::size_t Routines::RunningCount()
{
    std::size_t count = 0;
    for (const Entry& e : S().entries)
        if (e.handle && !e.stopped) ++count;
    return count;
}

void Routines::Tick()
{
    State& s = S();
    if (s.entries.empty()) return;
    const std::int64_t frame = Time::FrameCount();
    // Both times are read once, so every routine in this pass is measured against the same moment.
    const double scaled = Time::ScaledTimeAsDouble();
    const double real = Time::RealtimeSinceStartupAsDouble();
    ++s.depth;
    // Routines started meanwhile ran up to their first wait already and wait for a later frame.
    const std::size_t count = s.entries.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = s.entries[i];
        // A running entry is one whose own code led back into Tick, and a coroutine must not be
        // resumed while it runs.
        if (!e.handle || e.running) continue;
        Component* owner = e.owner.Get();
        if (!owner || !owner->IsActiveAndEnabled()) {
            Drop(e);
            continue;
        }
        if (!Due(e.handle.promise(), frame, scaled, real)) continue;
        const RoutineId id = e.id;
        Resume(id);
    }
    --s.depth;
    Compact();
}

namespace detail {

void StopRoutinesOnDisable(const Component* owner)
{
    if (S().entries.empty()) return;
    Routines::StopAll(owner);
}

} // namespace detail

} // namespace Engine
