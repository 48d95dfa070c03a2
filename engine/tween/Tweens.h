// The tween engine's front door: value tweens by getter and setter, delayed calls and
// sequences, control of running tweens by id or target, and capacity.
//
// The frame loop steps every running tween once a frame, in the Update phase after the
// components (scaled tweens by Time::DeltaTime, unscaled ones by Time::UnscaledDeltaTime, so
// a time scale of 0 holds only the scaled ones). Runtime::Shutdown drops every tween without
// running its callbacks. Transform tweens are in TransformTweens.h.
//
// Targets and object ids are compared by address (never dereferenced: a destroyed object's
// pointer is safe to pass); string ids by text. Control by target or id affects running root tweens and sequences, not tweens inside
// sequences. Main thread only.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <string>
#include <vector>

namespace Engine {

class Tweens {
public:
    // --- value tweens (start value read from the getter when the tween starts) ---
    static TweenPtr To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                       float duration);
    static TweenPtr To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, const Vector2& endValue,
                       float duration);
    static TweenPtr To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, const Vector3& endValue,
                       float duration);
    static TweenPtr To(std::function<Color()> getter, std::function<void(Color)> setter, const Color& endValue,
                       float duration);
    // Types the end text out (see the typewriter notes in internal/ValueTweeners.h): rich-text
    // tags are not counted as characters when richText.
    static TweenPtr To(std::function<std::string()> getter, std::function<void(const std::string&)> setter,
                       std::string endValue, float duration, bool richText = true);
    // The alpha alone; the colour channels stay what the getter reports at each step.
    static TweenPtr ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter, float endAlpha,
                            float duration);

    // Calls `callback` after `delay` seconds: of unscaled time by default (a paused game does
    // not hold it), of scaled time when ignoreTimeScale is false. Elapsed() and Duration()
    // tell the time gone and the delay; Complete() calls it at once.
    static TweenPtr DelayedCall(float delay, TweenCallback callback, bool ignoreTimeScale = true);

    static std::shared_ptr<Engine::Sequence> Sequence();

    // --- control by target or object id (a pointer) or by string id; each returns how many
    // tweens it affected ---
    template <class T>
    static int Kill(const T* targetOrId, bool complete = false) { return KillByKey(detail::TweenKey(targetOrId), complete); }
    static int Kill(const std::string& id, bool complete = false);
    static int Kill(const char* id, bool complete = false) { return id ? Kill(std::string(id), complete) : 0; }
    template <class T>
    static int Complete(const T* targetOrId) { return CompleteByKey(detail::TweenKey(targetOrId)); }
    static int Complete(const std::string& id);
    static int Complete(const char* id) { return id ? Complete(std::string(id)) : 0; }
    template <class T>
    static int Pause(const T* targetOrId) { return PauseByKey(detail::TweenKey(targetOrId)); }
    static int Pause(const std::string& id);
    static int Pause(const char* id) { return id ? Pause(std::string(id)) : 0; }
    template <class T>
    static int Play(const T* targetOrId) { return PlayByKey(detail::TweenKey(targetOrId)); }
    static int Play(const std::string& id);
    static int Play(const char* id) { return id ? Play(std::string(id)) : 0; }
    template <class T>
    static int Restart(const T* targetOrId) { return RestartByKey(detail::TweenKey(targetOrId)); }
    static int Restart(const std::string& id);
    static int Restart(const char* id) { return id ? Restart(std::string(id)) : 0; }
    // An active tween with that target or id (and playing, when asked).
    template <class T>
    static bool IsTweening(const T* targetOrId, bool alsoCheckIfPlaying = false)
    {
        return IsTweeningByKey(detail::TweenKey(targetOrId), alsoCheckIfPlaying);
    }
    static bool IsTweening(const std::string& id, bool alsoCheckIfPlaying = false);
    static bool IsTweening(const char* id, bool alsoCheckIfPlaying = false)
    {
        return id && IsTweening(std::string(id), alsoCheckIfPlaying);
    }

    // --- every tween ---
    static int KillAll(bool complete = false);
    static int CompleteAll();
    static int PauseAll();
    static int PlayAll();
    // Pauses every playing root tween and sequence and returns them, so that exactly these
    // can be played again later (tweens paused before stay paused).
    static std::vector<TweenPtr> PausePlaying();
    // Running root tweens and sequences (tweens inside sequences are not counted).
    static int TotalActiveTweens();
    static int TotalPlayingTweens();

    // Room for this many tweens and sequences without heap allocation (lists and tween
    // blocks); more still work, the pool grows.
    static void SetTweensCapacity(int tweens, int sequences);

    // One tween step. The frame loop calls it; tools and benchmarks may drive tweens with it
    // directly. A call from inside a tween callback is ignored.
    static void Step(float deltaTime, float unscaledDeltaTime);

private:
    static int KillByKey(const void* key, bool complete);
    static int CompleteByKey(const void* key);
    static int PauseByKey(const void* key);
    static int PlayByKey(const void* key);
    static int RestartByKey(const void* key);
    static bool IsTweeningByKey(const void* key, bool alsoCheckIfPlaying);
};

} // namespace Engine
