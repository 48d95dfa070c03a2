/*
 * Turns an installer's weak link into a usable container reference, passes signal bus setup to the
 * container, and registers the installer types.
 */
#include "engine/di/Installer.h"

#include "engine/di/DiContainer.h"

namespace Engine {

DiContainer& InstallerBase::Container() const
{
    // The lock fails both before any installation and after the container is destroyed.
    auto container = container_.lock();
    if (!container) throw DiException("The installer is not installed in a live container");
    return *container;
}

SignalBus& SignalBusInstaller::Install(DiContainer& container) { return container.EnsureSignalBus(); }

} // namespace Engine

BRIM_TYPE(Engine::Installer, "Engine")
BRIM_TYPE(Engine::ScriptableObjectInstaller, "Engine", .Base<Engine::ScriptableObject>())
BRIM_TYPE(Engine::MonoInstaller, "Engine", .Base<Engine::MonoBehaviour>())
