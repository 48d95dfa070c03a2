// Heroes assembled from their record, a skin template (found by the hero id) and the
// game's components (the parts of CharacterAssembly.h), in this order: root "Hero" on the
// player layer (the caller places it), the skin copy, manager (skin initialize, then the
// manager's), push, hit shake, invincibility, animations, effects, health bar, messages,
// attack-radius view, final walk. Also the squad's target and slot markers.
#pragma once

#include "game/characters/records/Stats.h"
#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/AssetServiceBase.h"
#include "game/level/assets/CharacterAssembly.h"

#include <memory>

namespace Brimrock::Level {

class HeroAssetService final : public AssetServiceBase {
public:
    HeroAssetService(IAssetServices* owner, std::shared_ptr<Services::Events::IEventsService> events)
        : owner_(owner), events_(std::move(events))
    {
    }

    // The new hero's manager. A missing skin template is logged and gives nullptr, and so
    // does a hero that the manager part does not build (or no manager part); either way
    // nothing is left behind.
    Character::ICharacterManager* InstantiateCurrentHero(Engine::Transform* parent, const Character::Stats& heroStats,
                                                         const std::shared_ptr<Data::HeroInfo>& info);
    // A copy of the common "HeroesTargetPoint".
    Engine::GameObject* InstantiateTargetPoint(Engine::Transform* parent)
    {
        return Instantiate(AssetPaths::Common::GetCommonObjectPath(AssetPaths::Common::HeroesTargetPoint), parent);
    }
    // A copy of the common "HeroSlotPoint"; T is its slot-point component.
    template <class T>
    T* InstantiateHeroPoint(Engine::Transform* parent)
    {
        return Instantiate<T>(AssetPaths::Common::GetCommonObjectPath(AssetPaths::Common::HeroSlotPoint), parent);
    }

private:
    IAssetServices* owner_;
    std::shared_ptr<Services::Events::IEventsService> events_;
};

} // namespace Brimrock::Level
