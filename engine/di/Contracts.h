// Lifecycle contracts that a context runs on the objects bound to them.
//
// A context collects the objects of its own container that are bound to one of
// these contracts when it starts (binding them is what opts in; BindInterfacesTo
// does it for every contract a class derives from). Initialize runs once at start,
// the ticks every frame while the context lives, and Engine::IDisposable::Dispose
// once when the context ends. Order: BindExecutionOrder<T>(order), lower first,
// equal orders in binding order; disposal runs in the reverse of that order.
#pragma once

#include "engine/types/Disposable.h"

namespace Engine {

class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

// Every frame, in the Update phase, before the scene's components.
class ITickable {
public:
    virtual ~ITickable() = default;
    virtual void Tick() = 0;
};

// Every frame, in the LateUpdate phase, before the scene's components.
class ILateTickable {
public:
    virtual ~ILateTickable() = default;
    virtual void LateTick() = 0;
};

// Every physics step, in the FixedUpdate phase, before the scene's components.
class IFixedTickable {
public:
    virtual ~IFixedTickable() = default;
    virtual void FixedTick() = 0;
};

} // namespace Engine
