#include "engine/render/internal/RenderSystems.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/render/Gizmos.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"

namespace Engine::Internal {

LiveList<ParticleSystem>& ParticleSystems()
{
    static auto* list = new LiveList<ParticleSystem>();
    return *list;
}

LiveList<TrailRenderer>& Trails()
{
    static auto* list = new LiveList<TrailRenderer>();
    return *list;
}

namespace {

bool RegisterSystems()
{
    // Gizmo calls live for one frame: from the frame that made them until the next begins.
    Runtime::AddSystem(FramePhase::Initialization, -1000, "render.gizmos", [] { Gizmos::Clear(); });
    // After the components' Update, so a Play in Update counts from this frame.
    Runtime::AddSystem(FramePhase::Update, 100, "render.particles", [] {
        ParticleSystems().ForEach([](ParticleSystem& ps) {
            ps.Advance(ps.main.useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
        });
    });
    // After LateUpdate, where cameras and followers have moved their objects.
    Runtime::AddSystem(FramePhase::LateUpdate, 100, "render.trails", [] {
        const float now = Time::ScaledTime();
        Trails().ForEachSelfContained([now](TrailRenderer& trail) { trail.Advance(now); });
    });
    Runtime::ShuttingDown().Connect([] {
        ParticleSystems().Clear();
        Trails().Clear();
        RenderSettings::Reset();
        Gizmos::Reset();
    });
    return true;
}

const bool g_registered = RegisterSystems();

} // namespace

} // namespace Engine::Internal
