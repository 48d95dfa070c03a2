// Base of components that draw debug shapes. Each kind of component (its class's short
// name) has an on/off switch in the data hub's gizmo settings, so one kind can be
// silenced without touching the others; a kind not yet in the settings is added there
// switched on.
//
// Drawing runs in the engine's gizmo pass, after the components' LateUpdate, and only
// while the engine's debug drawing is on (Engine::Gizmos::enabled): when it is off the
// pass returns at once and no subclass is asked to draw. While it is on, a component
// calls CustomDrawGizmos() only when its own switch is on.
//
// Subclasses override OnFirstFrame (calling the base's) instead of Start.
#pragma once

#include "engine/core/Component.h"
#include "framework/common/Collections.h"

#include <string>

namespace Brimrock::Services::DebugTools {

class IGizmoComponent : public Engine::MonoBehaviour {
public:
    using GizmoSwitches = Corvel::SerializableDictionary<std::string, bool>;

    IGizmoComponent();
    ~IGizmoComponent() override;

    // The short name of the component's actual class ("LevelController"): its switch's key.
    virtual std::string GetGizmoName() const;
    // What the subclass draws, with Engine::Gizmos.
    virtual void CustomDrawGizmos() = 0;
    // Runs when the component starts, before its first frame: takes the switch for
    // GetGizmoName() and follows its changes.
    virtual void OnFirstFrame();

    // Takes the switch for `id` from the gizmo settings (adding it switched on when new)
    // and listens to the settings' change notification for as long as this component lives.
    void Register(const std::string& id);
    // The change listener: a map that holds this component's name sets its switch; other
    // keys are ignored.
    void GizmosDataEvents_OnValuesUpdated(const GizmoSwitches& gizmos);

    bool IsGizmosEnabled() const { return isGizmosEnabled; }

    // The engine's gizmo callback for this component.
    void OnDrawGizmos();

    // The gizmo pass over every live gizmo component that is active and enabled, in the
    // order they were made. Does nothing while Engine::Gizmos::enabled is false. The frame
    // loop runs it every frame; a debug view may run it itself.
    static void DrawAllGizmos();

    void Start() final { OnFirstFrame(); }

protected:
    bool isGizmosEnabled = false;
};

} // namespace Brimrock::Services::DebugTools
