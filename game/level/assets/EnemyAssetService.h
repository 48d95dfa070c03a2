// Enemies assembled from their record, a skin template (found by the mob id) and the
// game's components (the parts of CharacterAssembly.h), in this order:
//   1 the record from "Data/Enemies/Infos/..."       2 root "Enemy_<id>" on the enemy layer
//   3 the skin copy under the root                   4 manager (then the skin's initialize)
//   5 animations   6 effects   7 aim marker   8 push (pushable records)   9 hit shake
//  10 health bar and messages (not bosses, developer switch on)   11 loot drop   12 boss marker
#pragma once

#include "engine/math/Vector3.h"
#include "game/level/assets/AssetServiceBase.h"
#include "game/level/assets/CharacterAssembly.h"

#include <memory>
#include <string>

namespace Brimrock::Level {

class EnemyAssetService final : public AssetServiceBase {
public:
    EnemyAssetService(IAssetServices* owner, std::shared_ptr<Services::Events::IEventsService> events)
        : owner_(owner), events_(std::move(events))
    {
    }

    // The new enemy's manager (nullptr while no manager part is registered). A missing
    // skin template is logged and gives nullptr, leaving nothing behind.
    Character::ICharacterManager* InstantiateEnemy(const std::string& id, Engine::Transform* parent,
                                                   const Engine::Vector3& position);
    // The health-bar handler and the floating-message handler on the enemy's root;
    // returns the handler (nullptr while no health-bar part is registered).
    Engine::Component* AddHealthBar(Character::ICharacterManager* manager, Engine::GameObject* skin,
                                    const std::shared_ptr<Data::EnemyInfo>& characterInfo);

private:
    Engine::Component* AddHealthBar(EnemyAssembly& assembly);

    IAssetServices* owner_;
    std::shared_ptr<Services::Events::IEventsService> events_;
};

} // namespace Brimrock::Level
