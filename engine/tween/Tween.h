// Tween: the base of everything the tween engine runs (value and transform tweens, delayed
// calls, sequences). Tweens are made by the factories of Tweens.h and TransformTweens.h,
// start playing at once, are driven by the frame loop and are held as TweenPtr.
//
// Chaining: every option returns the tween's own TweenPtr, so options chain with ->:
//     Tweens::To(get, set, 1.0f, 0.5f)->SetEase(Ease::OutQuad)->SetDelay(0.2f)->OnComplete(done);
//
// Time: a tween waits Delay() seconds once, then plays Duration(false) seconds per loop for
// Loops() loops (-1 = endless). Each frame advances it by the frame's scaled delta
// (SetUpdate(true): the unscaled delta). A tween made before the tween step of a frame (in a
// component's Update, say) already advances in that frame; tweens made by tween callbacks
// start with the next frame. Several loops ended by one long frame each get their end
// value applied and their OnStepComplete.
//
// Start values are read when the tween starts (after its delay), not when it is made.
//
// Callbacks, in this order within a step: OnStart (first start, after the delay), OnPlay
// (first start, and every resume from Pause), OnUpdate (after the value is applied),
// OnStepComplete (per loop ended), OnComplete, OnKill. OnPause fires on Pause. Callbacks may
// make, kill, complete or restart any tween, this one included; the step stops using a tween
// that a callback killed or moved. A callback that throws is logged and the step goes on.
//
// Nesting: a tween added to a Sequence belongs to it. Its delay, loops (endless counts as
// one), ease and callbacks still work, but it is controlled through its sequence: Kill,
// Complete, Pause, Play, Restart and Goto on it are ignored (with a warning), and its update
// type, link, auto-kill and playing state do not apply. Set its options before adding it.
//
// Lifetime: SetLink(object) kills the tween when that object is destroyed (deactivation
// does not). SetGuard(object) makes the tween stop touching anything once that object is
// destroyed: a root tween is then killed, a nested one stops applying values while its
// sequence goes on. Transform tweens guard their transform themselves.
//
// Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSettings.h"
#include "engine/types/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Engine {

class AnimationCurve;
class GameObject;
class SceneObject;
class Sequence;
class Tween;

using TweenPtr = std::shared_ptr<Tween>;
using SequencePtr = std::shared_ptr<Sequence>;
using TweenCallback = std::function<void()>;

namespace detail {

class TweenManager;

// The identity used for targets and object ids: the pointer's address. It is never
// dereferenced, so the pointer of an object that was destroyed meanwhile is safe to pass.
// Pass the same pointer type that was set (a pointer to a second base of a class with
// several bases is a different address).
template <class T>
const void* TweenKey(const T* object)
{
    return static_cast<const void*>(object);
}

} // namespace detail

class Tween : public Object {
public:
    ~Tween() override;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // --- options (set before the tween starts unless noted) ---
    // Seconds before the first start; played once, not per loop.
    TweenPtr SetDelay(float seconds);
    // Any time; Unset takes the project default.
    TweenPtr SetEase(Ease ease);
    TweenPtr SetEase(Ease ease, float overshootOrAmplitude);
    TweenPtr SetEase(Ease ease, float amplitude, float period);
    // The curve is copied; its value at time / duration (scaled to the curve's length) is the fraction.
    TweenPtr SetEase(const AnimationCurve& curve);
    // loops: -1 endless, 0 and 1 play once.
    TweenPtr SetLoops(int loops);
    TweenPtr SetLoops(int loops, LoopType loopType);
    // Run on unscaled time (ignores Time::TimeScale) when true.
    TweenPtr SetUpdate(bool unscaled);
    TweenPtr SetId(std::string id);
    TweenPtr SetId(const char* id) { return SetId(std::string(id ? id : "")); }
    template <class T>
    TweenPtr SetId(const T* object) { return SetObjectId(detail::TweenKey(object)); }
    // An object the tween is about, for Tweens::Kill(target) and friends. Identity only.
    template <class T>
    TweenPtr SetTarget(const T* target) { return SetTargetKey(detail::TweenKey(target)); }
    TweenPtr SetTarget(std::nullptr_t) { return SetTargetKey(nullptr); }
    // Killed (OnKill runs) at the first tween step after `object` was destroyed.
    TweenPtr SetLink(GameObject* object);
    // See the banner: no more setter calls once `object` is destroyed.
    TweenPtr SetGuard(const SceneObject* object);
    TweenPtr SetAutoKill(bool autoKill = true);
    // The end value is added to the start value read when the tween starts.
    TweenPtr SetRelative(bool relative = true);

    TweenPtr OnStart(TweenCallback callback);
    TweenPtr OnPlay(TweenCallback callback);
    TweenPtr OnPause(TweenCallback callback);
    TweenPtr OnUpdate(TweenCallback callback);
    TweenPtr OnStepComplete(TweenCallback callback);
    TweenPtr OnComplete(TweenCallback callback);
    TweenPtr OnKill(TweenCallback callback);

    // --- control (root tweens only) ---
    // Stops the tween for good (OnKill runs); with complete, Complete() first.
    void Kill(bool complete = false);
    // Jumps to the end with every callback on the way (an endless tween ends with its current
    // loop); then kills it unless auto-kill is off.
    void Complete();
    void Pause();
    void Play();
    void TogglePause();
    // Back to the start (silently) and playing; the delay plays again when includeDelay.
    void Restart(bool includeDelay = true);
    // Back to the start (silently) and paused.
    void Rewind(bool includeDelay = true);
    // Moves to `seconds` past the delay (loops included) without callbacks; paused unless
    // andPlay. A tween moved to its end counts as complete (auto-kill then kills it at the
    // next step without OnComplete; Complete() is the way to end with callbacks).
    void Goto(float seconds, bool andPlay = false);

    // --- state ---
    // False once killed.
    bool IsActive() const { return active_; }
    // Active, not paused and not complete (a waiting delay counts as playing).
    bool IsPlaying() const;
    bool IsComplete() const { return complete_; }
    // Inside a sequence.
    bool IsNested() const { return parent_ != nullptr; }
    // True once the tween started (its delay is over).
    bool HasStarted() const { return started_; }
    // Seconds played past the delay: of all loops, or of the current loop.
    float Elapsed(bool includeLoops = true) const;
    // Seconds of all loops (infinity when endless), or of one loop.
    float Duration(bool includeLoops = true) const;
    // Elapsed / Duration, 0..1 (one loop's for endless tweens).
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const { return completedLoops_; }
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    float Delay() const { return static_cast<float>(delay_); }
    float ElapsedDelay() const { return static_cast<float>(delayElapsed_); }
    Ease GetEase() const { return ease_; }
    bool IsUnscaled() const { return unscaled_; }
    bool IsRelative() const { return relative_; }
    bool AutoKill() const { return autoKill_; }
    bool HasStringId() const { return hasStringId_; }
    const std::string& StringId() const { return stringId_; }
    const void* ObjectId() const { return objectId_; }
    const void* Target() const { return target_; }

protected:
    enum class Mode { Update, Silent };

    // Taken by a move of a root tween: a callback that kills, completes, restarts or moves the
    // root changes its generation, and every level of the move stops.
    struct StepToken {
        const Tween* root;
        std::uint32_t generation;
        bool Broken() const { return root->generation_ != generation; }
    };

    explicit Tween(Ease ease);

    // Reads start values; called once, before the first application.
    virtual void Startup() {}
    // Applies the state of `loop` at `position` seconds into it.
    virtual bool ApplyAt(int loop, double position, Mode mode, bool freshLoop, const StepToken& token) = 0;
    // Work of the tween at the end of each loop, before OnStepComplete (delayed calls).
    virtual void LoopEnded() {}
    // Drops closures (getters, setters, callbacks) of a tween that is gone.
    virtual void ReleaseResources();
    // Marks this tween (and a sequence's children) killed.
    virtual void MarkKilled();

    // The eased fraction of `loop` at `position` (yoyo loops mirrored); `incrementLoops`
    // receives the loops to add for incremental loops.
    float Progress(int loop, double position, int& incrementLoops) const;
    // The eased fraction at `position` of one loop.
    float EasedAt(double position) const;
    // Calls a user callback, logging what it throws; false when the step must stop.
    bool Fire(const TweenCallback& callback, const StepToken& token) const;
    static void Invoke(const TweenCallback& callback);
    // Logs the exception being handled (a getter or setter threw).
    static void LogCurrentException();
    // Marks the tween broken after its getter or setter threw: it is killed like one whose
    // guard object died.
    void MarkBroken() { broken_ = true; }
    bool IsBroken() const { return broken_; }
    TweenPtr Self();

private:
    // Read by a tween still in its delay, and by moves: below the step's members, beside the
    // base's, so that those start a cache line (see below).
    double delay_ = 0.0;
    double delayElapsed_ = 0.0;
    std::uint32_t generation_ = 0;
    int completedLoops_ = 0;

protected:
    // What the step reads of a waiting tween in every frame, 62 bytes, fills one cache line
    // and nothing else does: a crowded fight has thousands of root tweens (delayed calls
    // waiting, mostly), spread over the heap, and each line the step reads of one is a miss
    // of its own. The block pool's blocks start lines, the shared control block takes their
    // first 16 bytes, and the base and the members above take the next 48. The members are
    // laid out in the order they are declared, across access sections;
    // TweenManager::FetchAhead asks for this line.
    double duration_ = 0.0;

private:
    double position_ = 0.0;
    // Making order among root tweens (the order of the step), and whether the step visits it.
    std::uint64_t order_ = 0;
    Sequence* parent_ = nullptr;
    // The release count of the handle table when the link and the guard were last seen
    // alive: a handle only stops resolving when an object is released, so while the count
    // stands the answer does too, and the step need not look in the table.
    mutable std::uint64_t lifeSeenAt_ = kLifeUnseen;
    int loopIndex_ = 0;
    int loops_ = 1;
    std::uint8_t walkState_ = 0;
    bool active_ = true;
    bool playing_ = true;
    bool complete_ = false;
    bool started_ = false;
    bool startupDone_ = false;
    bool delayDone_ = true;
    bool playPending_ = true;
    bool broken_ = false;
    bool autoKill_;
    bool unscaled_;
    // A link or a guard is set (either handle is not empty).
    bool watchesLife_ = false;
    // onUpdate_ holds a callback: the fast step asks without reading the callback.
    bool hasOnUpdate_ = false;

protected:
    // Set by a kind that applies nothing as its time passes (a delayed call): until its end,
    // its step only adds the time, which the step then does without the full move.
    bool timeOnly_ = false;

    // --- the step's members end here ---
    bool relative_ = false;
    Ease ease_;

private:
    static constexpr std::uint64_t kLifeUnseen = ~std::uint64_t{0};

    Handle<SceneObject> link_;
    Handle<SceneObject> guard_;
    TweenCallback onUpdate_;

    friend class Sequence;
    friend class detail::TweenManager;

    TweenPtr SetObjectId(const void* id);
    TweenPtr SetTargetKey(const void* target);
    bool RefuseNested(const char* what) const;
    // After the link or the guard changed.
    void WatchLife();
    // Inline: the step asks it of every root tween in every frame.
    bool LifetimeLost() const
    {
        if (broken_) return true;
        if (!watchesLife_) return false;
        const std::uint64_t releases = detail::HandleTable::ReleaseCount();
        if (lifeSeenAt_ == releases) return false;
        if (!link_.IsEmpty() && !link_.IsAlive()) return true;
        if (!guard_.IsEmpty() && !guard_.IsAlive()) return true;
        lifeSeenAt_ = releases;
        return false;
    }
    double FullPosition() const;
    double FullDuration() const;
    // Moves to `to` seconds past the delay (loops included).
    bool MoveTo(double to, Mode mode, const StepToken& token);
    bool MoveZeroLength(Mode mode, const StepToken& token);
    bool JumpBack(double to, Mode mode, const StepToken& token);
    bool EndLoop(Mode mode, const StepToken& token);
    void RootStep(double delta);
    void KillNow(bool fireOnKill);
    StepToken Interrupt();
    // Tells the step to visit this root tween again (it may have work now); see TweenManager.
    void Wake();
    // Restart and Rewind: silently back to the start, not complete, the delay to run again
    // when asked.
    void BackToStart(bool includeDelay);

    // timing, past the step's members
    LoopType loopType_ = LoopType::Restart;
    float overshootOrAmplitude_;
    float period_;
    std::unique_ptr<AnimationCurve> curve_;

    // identity
    bool hasStringId_ = false;
    std::string stringId_;
    const void* objectId_ = nullptr;
    const void* target_ = nullptr;

    TweenCallback onStart_, onPlay_, onPause_, onStepComplete_, onComplete_, onKill_;
};

} // namespace Engine
