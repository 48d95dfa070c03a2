// The loot drop of one enemy: at the moment its record's drop rule names, a ContainerLoot
// is left in the level at the enemy's place.
//
//   DropOnDeath       the enemy's death
//   DropOnOverkilled  the end of its overkill phase, only when hits completed it
//   any other rule    nothing is dropped
//
// While the developer switch IsManaDisabled is on, nothing is dropped at all (no coins,
// experience, progress or crystals). The asset services add the component to every
// enemy and initialize it with the enemy record as the loot.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/data/Loot.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
}
namespace Brimrock::Ua {
class IUaService;
}

namespace Brimrock::Level {

class ContainerLoot;

class DropLoot final : public Engine::MonoBehaviour {
public:
    // The container's name is this followed by the enemy root's name.
    static constexpr const char* ContainerNamePrefix = "ContainerLoot";

    // Subscribes by the loot's drop rule; the subscriptions live as long as the enemy's object.
    void Initialize(Character::ICharacterManager* characterManager, std::shared_ptr<const Data::ILoot> loot,
                    std::shared_ptr<Services::Events::IEventsService> eventsService);

    // The container of `character`'s loot under the live level, at the enemy root's
    // position and rotation; nullptr while IsManaDisabled is on.
    ContainerLoot* DropContainerLoot(Character::ICharacterManager* character, const Data::ILoot& loot);

    void OnDestroy() override;

private:
    void MakeSpareContainer(Character::ICharacterManager* character);

    std::shared_ptr<Ua::IUaService> uaService_;
    // The container of the drop, made switched off with the enemy; gone with the enemy when
    // no drop took it.
    Engine::Handle<Engine::GameObject> spare_;
};

} // namespace Brimrock::Level
