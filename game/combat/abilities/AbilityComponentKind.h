// The common body of the ability component kinds: the per-holder copy and the reach of
// the services every kind uses. A kind keeps its editor-set settings as fields and its
// run-time state in a `State` member, which a copy starts afresh.
#pragma once

#include "engine/core/Handle.h"
#include "game/combat/records/Abilities.h"

#include <functional>
#include <memory>
#include <string>

namespace Engine {
class GameObject;
class Transform;
} // namespace Engine
namespace Brimrock::Character {
class ICharacterManager;
class IStatsHandler;
} // namespace Brimrock::Character
namespace Brimrock::Services::Events {
class CharacterDamagedInfo;
}

namespace Brimrock::Combat::Abilities {

// Plays the effect `id` under `parent`; an empty id or a missing parent plays nothing.
Engine::GameObject* PlayVfx(const std::string& id, Engine::Transform* parent);
// Takes every copy of the effect `id` under `parent` back to the pool.
void StopVfx(const std::string& id, Engine::Transform* parent);
// The holder's root transform, or none.
Engine::Transform* RootOf(const Character::ICharacterManager* holder);
Character::IStatsHandler* StatsOf(const Character::ICharacterManager* holder);

template <class Kind>
class AbilityComponentKind : public Data::IAbilityComponent {
public:
    std::shared_ptr<Data::IAbilityComponent> Copy() const override
    {
        auto copy = std::make_shared<Kind>(static_cast<const Kind&>(*this));
        copy->state = typename Kind::State{};
        return copy;
    }

protected:
    // A callback bound to this copy that does nothing once the copy is gone.
    template <class F>
    auto Guarded(F body)
    {
        std::weak_ptr<Engine::Object> weak = weak_from_this();
        return [weak, body](auto&&... args) {
            auto self = weak.lock();
            if (!self) return;
            body(static_cast<Kind&>(*self), std::forward<decltype(args)>(args)...);
        };
    }
};

// A kind whose only run-time state is its holder.
template <class Kind>
class HolderBoundKind : public AbilityComponentKind<Kind> {
public:
    struct State {
        Character::ICharacterManager* characterManager = nullptr;
    } state;

    void Initialize(Character::ICharacterManager* manager) override { state.characterManager = manager; }
};

// Hands every hit published on the character family to `onHit` until the holder's root
// object goes away; nothing for a holder without a root.
void ListenToHits(const Character::ICharacterManager* holder,
                  std::function<void(const std::shared_ptr<Services::Events::CharacterDamagedInfo>&)> onHit);

} // namespace Brimrock::Combat::Abilities
