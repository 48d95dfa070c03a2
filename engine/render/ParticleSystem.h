// Particle systems as state: playing, emitting, paused, stopped, and the time and
// particle count a real simulation would have. No particles are simulated.
//
// Time advances in the frame loop (Update, after the components) by the scaled frame time
// (unscaled when main.useUnscaledTime) times main.simulationSpeed. A system emits for
// main.duration seconds (for ever when main.loop), and its particles live
// main.startLifetime seconds, so a non-looping system stops by itself at
// duration + startLifetime. Stop with StopEmitting lets the particles die out (IsAlive
// stays true meanwhile); StopEmittingAndClear removes them at once.
//
// "With children" covers the particle systems on active objects below this one.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace Engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
enum class ParticleSystemSimulationSpace { Local = 0, World = 1, Custom = 2 };
enum class ParticleSystemStopAction { None = 0, Disable = 1, Destroy = 2, Callback = 3 };

class ParticleSystem : public Component {
public:
    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        float startLifetime = 5.0f;
        float startSpeed = 5.0f;
        float startSize = 1.0f;
        Color startColor = Color::white;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        // Disable or Destroy act on the object when the system stops by itself.
        ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;

        BRIM_FIELDS(duration, loop, startDelay, startLifetime, startSpeed, startSize, startColor, simulationSpeed,
                    useUnscaledTime, playOnAwake, maxParticles, simulationSpace, stopAction)
    };
    struct EmissionModule {
        bool enabled = true;
        // Particles per second while emitting.
        float rateOverTime = 10.0f;

        BRIM_FIELDS(enabled, rateOverTime)
    };

    MainModule main;
    EmissionModule emission;

    BRIM_FIELDS(main, emission)

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    // Removes the particles; a playing system goes on emitting.
    void Clear(bool withChildren = true);
    // Adds particles at once (they live startLifetime seconds).
    void Emit(int count);
    // Moves the system on by `seconds` (as if that much time had passed), starting it when
    // restart or when it was stopped.
    void Simulate(float seconds, bool withChildren = true, bool restart = true);

    bool IsPlaying() const { return state_ == State::Playing; }
    bool IsStopped() const { return state_ == State::Stopped; }
    bool IsPaused() const { return state_ == State::Paused; }
    bool IsEmitting() const;
    // Particles left, or still playing (children too when asked).
    bool IsAlive(bool withChildren = true) const;
    // Seconds into the current cycle (0..duration).
    float Time() const;
    void SetTime(float seconds);
    // The number of live particles a simulation would have (rate x lifetime, capped by
    // maxParticles, plus emitted ones).
    int ParticleCount() const;
    // Number of times the system started playing from stopped (for tests).
    int PlayCount() const { return playCount_; }

    void OnEnable() override;
    void OnDisable() override;
    // One frame of the system (called by the frame loop).
    void Advance(float deltaTime);

private:
    enum class State { Stopped, Playing, Paused };
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void ClearSelf();
    template <class F>
    void ForEach(bool withChildren, F&& f);
    // When emission ends, for good (a loop never ends by itself).
    double EmissionEnd() const;
    bool HasParticles() const;
    void FinishedByItself();

    State state_ = State::Stopped;
    // Simulation seconds since the system started playing (startDelay included).
    double elapsed_ = 0.0;
    // When Stop cut the emission short; infinity from Play until a Stop.
    double stoppedEmittingAt_ = 0.0;
    // Particles born before this time were cleared.
    double clearedAt_ = -1.0;
    // Particles added by Emit and when they die.
    int emitted_ = 0;
    double emittedUntil_ = -1.0;
    int playCount_ = 0;
};

} // namespace Engine
