/*
 * Works out the state of a particle system from a clock and a few time marks instead of tracking
 * particles. Play, Stop, Pause, Clear and Simulate go through ForEach to per-system helpers that
 * change the state and the marks. Advance moves the clock, and the queries derive emission and
 * particle counts from the window of birth times still alive. Enabling adds the system to a shared
 * list, and disabling removes it and resets it to stopped and empty.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/internal/RenderSystems.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Engine {

BRIM_COMPONENT(ParticleSystem, "Engine")

namespace {
constexpr double kForever = std::numeric_limits<double>::infinity();
}

// Runs f on this system first, then on the child systems. The list of children can contain this
// system too, so it is skipped there to keep f from running twice on it.
template <class F>
void ParticleSystem::ForEach(bool withChildren, F&& f)
{
    f(*this);
    if (!withChildren) return;
    for (ParticleSystem* child : GetGameObject()->GetComponentsInChildren<ParticleSystem>())
        if (child != this) f(*child);
}

void ParticleSystem::Play(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior)
{
    ForEach(withChildren, [stopBehavior](ParticleSystem& ps) { ps.StopSelf(stopBehavior); });
}

void ParticleSystem::Pause(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren)
{
    ForEach(withChildren, [](ParticleSystem& ps) { ps.ClearSelf(); });
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart)
{
    ForEach(withChildren, [seconds, restart](ParticleSystem& ps) {
        if (restart) ps.StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear);
        // A paused system only resumes here and keeps its clock. With restart it was just stopped,
        // so PlaySelf starts it from zero.
        if (ps.state_ != State::Playing) ps.PlaySelf();
        ps.Advance(seconds);
        // Simulating fast-forwards and then holds the system, as the engine does.
        if (ps.state_ == State::Playing) ps.state_ = State::Paused;
    });
}

void ParticleSystem::PlaySelf()
{
    if (state_ == State::Playing) return;
    // Resuming keeps the clock and the marks and does not count as a new play; only a start from
    // Stopped resets them.
    if (state_ == State::Paused) {
        state_ = State::Playing;
        return;
    }
    state_ = State::Playing;
    elapsed_ = 0.0;
    stoppedEmittingAt_ = kForever;
    clearedAt_ = -1.0;
    emitted_ = 0;
    emittedUntil_ = -1.0;
    ++playCount_;
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior)
{
    if (state_ != State::Stopped) {
        // min keeps the earliest end of emission. The clock goes on in Advance after this, so
        // particles already born can still die out.
        stoppedEmittingAt_ = std::min(stoppedEmittingAt_, elapsed_);
        state_ = State::Stopped;
    }
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ClearSelf();
}

void ParticleSystem::ClearSelf()
{
    // Moving the start of the birth window up to now drops the older particles while later births
    // still count.
    clearedAt_ = elapsed_;
    emitted_ = 0;
    emittedUntil_ = -1.0;
}

void ParticleSystem::Emit(int count)
{
    if (count <= 0) return;
    // The cap applies to the running total of emitted particles, and a negative maxParticles
    // counts as 0.
    emitted_ = std::min(emitted_ + count, std::max(0, main.maxParticles));
    emittedUntil_ = elapsed_ + main.startLifetime;
}

double ParticleSystem::EmissionEnd() const
{
    const double natural = main.loop ? kForever : static_cast<double>(main.startDelay) + main.duration;
    // Before the first Play stoppedEmittingAt_ is 0, so a system that never played has an empty
    // emission window.
    return std::min(natural, stoppedEmittingAt_);
}

bool ParticleSystem::HasParticles() const
{
    if (emitted_ > 0 && emittedUntil_ > elapsed_) return true;
    if (!emission.enabled || emission.rateOverTime <= 0.0f) return false;
    // Particles alive now were born in [lo, hi]: after the delay, after the last clear and no
    // longer than one lifetime ago, but before emission ended.
    const double lo = std::max({static_cast<double>(main.startDelay), clearedAt_, elapsed_ - main.startLifetime});
    const double hi = std::min(EmissionEnd(), elapsed_);
    return hi > lo;
}

bool ParticleSystem::IsEmitting() const { return state_ == State::Playing && elapsed_ < EmissionEnd(); }

bool ParticleSystem::IsAlive(bool withChildren) const
{
    if (state_ != State::Stopped || HasParticles()) return true;
    if (!withChildren) return false;
    for (ParticleSystem* child : GetGameObject()->GetComponentsInChildren<ParticleSystem>())
        if (child != this && child->IsAlive(false)) return true;
    return false;
}

float ParticleSystem::Time() const
{
    if (state_ == State::Stopped) return 0.0f;
    const double t = std::max(0.0, elapsed_ - main.startDelay);
    if (main.duration <= 0.0f) return 0.0f;
    // With duration 5, delay 1 and elapsed 13, t is 12 and a loop gives 2; without a loop the
    // result stays at 5.
    if (main.loop) return static_cast<float>(std::fmod(t, static_cast<double>(main.duration)));
    return static_cast<float>(std::min(t, static_cast<double>(main.duration)));
}

// Adds the delay that Time() takes off, so SetTime(2) with a delay of 1 sets the clock to 3.
void ParticleSystem::SetTime(float seconds) { elapsed_ = std::max(0.0, static_cast<double>(main.startDelay) + seconds); }

int ParticleSystem::ParticleCount() const
{
    double count = 0.0;
    if (emission.enabled && emission.rateOverTime > 0.0f) {
        const double lo = std::max({static_cast<double>(main.startDelay), clearedAt_, elapsed_ - main.startLifetime});
        const double hi = std::min(EmissionEnd(), elapsed_);
        // With rate 10, lifetime 5, no delay and a loop at elapsed 7, the window is 2 to 7 and
        // holds 50 particles.
        if (hi > lo) count = std::floor((hi - lo) * emission.rateOverTime);
    }
    if (emitted_ > 0 && emittedUntil_ > elapsed_) count += emitted_;
    return static_cast<int>(std::min(count, static_cast<double>(std::max(0, main.maxParticles))));
}

void ParticleSystem::Advance(float deltaTime)
{
    if (state_ == State::Paused) return;
    // A stopped system keeps ageing while particles are left.
    if (state_ == State::Stopped && !HasParticles()) return;
    elapsed_ += static_cast<double>(deltaTime) * main.simulationSpeed;
    if (state_ == State::Playing && elapsed_ >= EmissionEnd() && !HasParticles()) {
        // The state changes before the stop action, so code run by that action already sees a
        // stopped system.
        state_ = State::Stopped;
        FinishedByItself();
    }
}

void ParticleSystem::FinishedByItself()
{
    switch (main.stopAction) {
    case ParticleSystemStopAction::Disable: GetGameObject()->SetActive(false); break;
    case ParticleSystemStopAction::Destroy: Destroy(GetGameObject()); break;
    default: break;
    }
}

void ParticleSystem::OnEnable()
{
    Internal::ParticleSystems().Add(this);
    if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable()
{
    Internal::ParticleSystems().Remove(this);
    // Without this reset a paused system would resume at its old time when enabled again.
    StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear);
}

} // namespace Engine
