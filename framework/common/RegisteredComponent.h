// Components listed by type: each live RegisteredComponent is listed under its runtime
// type and every base type up to its registry base (by default RegisteredComponent
// itself), so "all sound objects" or "all single sound objects" is one look-up, without
// walking the scene. Listed when created (Awake), unlisted when destroyed; lists keep
// the order of registration. The relations come from the type registry (declare
// `.Base<...>()` on each registered subclass); a class whose chain the registry does not
// know is listed under its own type and its registry base. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/types/TypeRegistry.h"

#include <cstdint>
#include <vector>

namespace Corvel {

class RegisteredComponent : public Engine::MonoBehaviour {
public:
    // The last type of the chain that lists this component.
    virtual Engine::TypeId RegistryBaseType() const;

    // Subclasses that extend these call the base: it keeps the registry.
    void Awake() override;
    void OnDestroy() override;

    bool IsRegistered() const { return !registeredUnder_.empty(); }

private:
    friend class RegisteredComponentController;
    std::vector<Engine::TypeId> registeredUnder_;
};

class RegisteredComponentController {
public:
    // The live components listed under the type, in registration order (empty when none).
    static std::vector<RegisteredComponent*> GetAllOfType(Engine::TypeId type);
    template <class T>
    static std::vector<T*> GetAllOfType()
    {
        std::vector<T*> out;
        for (RegisteredComponent* c : ListOf(Engine::TypeOf<T>())) out.push_back(static_cast<T*>(c));
        return out;
    }
    // The registry's own list: no copy, for per-frame readers that do not change it.
    static const std::vector<RegisteredComponent*>& ListOf(Engine::TypeId type);

    static void Register(RegisteredComponent* component);
    static void Unregister(RegisteredComponent* component);
    // Components listed, over all types (each once per type it is listed under).
    static std::size_t EntryCount();
};

} // namespace Corvel
