// Installers: the code that fills a context's container with bindings.
//
// Three kinds share one contract (InstallBindings) and run in the order their context
// lists them: plain installer objects, installer assets (data records that carry
// settings, loadable from content) and installer components (on a scene object,
// with editor-set fields such as templates and transforms). An installer that is
// also IInjectable is injected from the container (and so its parents) first.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Component.h"

#include <memory>

namespace Engine {

class DiContainer;
class SignalBus;

class InstallerBase {
public:
    virtual ~InstallerBase() = default;
    virtual void InstallBindings() = 0;

    // The container being installed (or last installed) into.
    DiContainer& Container() const;

private:
    friend class DiContainer;
    std::weak_ptr<DiContainer> container_;
};

class Installer : public Object, public InstallerBase {};

class ScriptableObjectInstaller : public ScriptableObject, public InstallerBase {};

class MonoInstaller : public MonoBehaviour, public InstallerBase {};

// Puts a signal bus in the container (once); its parent is the nearest ancestor's bus.
class SignalBusInstaller {
public:
    static SignalBus& Install(DiContainer& container);
};

} // namespace Engine
