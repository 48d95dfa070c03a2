#include "game/services/debug/IGizmoComponent.h"

#include "engine/core/Handle.h"
#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/render/Gizmos.h"
#include "engine/types/TypeRegistry.h"
#include "game/services/data/DataHub.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace Brimrock::Services::DebugTools {

namespace {

// Every gizmo component that exists, in the order they were made; kept by the
// constructor and destructor so no subclass override can forget it.
std::vector<IGizmoComponent*>& LiveComponents()
{
    static auto* live = new std::vector<IGizmoComponent*>();
    return *live;
}

void EnsureGizmoPass()
{
    static const bool registered = (Engine::Runtime::AddSystem(Engine::FramePhase::LateUpdate, 1000, "gizmo-components",
                                                               [] { IGizmoComponent::DrawAllGizmos(); }),
                                    true);
    (void)registered;
}

} // namespace

IGizmoComponent::IGizmoComponent()
{
    EnsureGizmoPass();
    LiveComponents().push_back(this);
}

IGizmoComponent::~IGizmoComponent()
{
    auto& live = LiveComponents();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::string IGizmoComponent::GetGizmoName() const { return GetType()->Name(); }

void IGizmoComponent::OnFirstFrame() { Register(GetGizmoName()); }

void IGizmoComponent::Register(const std::string& id)
{
    auto gizmos = Data::DataHub::Instance().Gizmos();
    if (!gizmos) {
        // Without settings every kind draws, as a new kind would.
        isGizmosEnabled = true;
        return;
    }
    isGizmosEnabled = gizmos->AddGizmoDrawler(id);
    // The settings outlive components: the listener stays, and does nothing once this
    // component is gone.
    gizmos->OnValuesUpdated.push_back([self = Engine::Handle<IGizmoComponent>(this)](const GizmoSwitches& switches) {
        if (IGizmoComponent* component = self.Get()) component->GizmosDataEvents_OnValuesUpdated(switches);
    });
}

void IGizmoComponent::GizmosDataEvents_OnValuesUpdated(const GizmoSwitches& gizmos)
{
    bool value = false;
    if (gizmos.TryGetValue(GetGizmoName(), value)) isGizmosEnabled = value;
}

void IGizmoComponent::OnDrawGizmos()
{
    if (isGizmosEnabled) CustomDrawGizmos();
}

void IGizmoComponent::DrawAllGizmos()
{
    if (!Engine::Gizmos::enabled) return;
    // By index: a component destroyed while drawing leaves the list, never a stale entry.
    auto& live = LiveComponents();
    for (std::size_t i = 0; i < live.size(); ++i) {
        IGizmoComponent* component = live[i];
        if (!component->IsActiveAndEnabled()) continue;
        try {
            component->OnDrawGizmos();
        } catch (const std::exception& e) {
            Engine::Debug::LogException(e, component);
        }
    }
}

} // namespace Brimrock::Services::DebugTools

using Brimrock::Services::DebugTools::IGizmoComponent;
BRIM_TYPE(IGizmoComponent, "Brimrock.Services.DebugTools", .Base<Engine::MonoBehaviour>())
