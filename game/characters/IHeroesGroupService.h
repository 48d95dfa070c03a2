// The squad of the current level, a game service of the services hub: its heroes, their
// centre and formation slots, the leaders of each attack skill, the cards it spawns from.
// The slots below are in the contract's order. The defaults let doubles in tests answer
// only what they stand in for; HeroesGroupService (game/characters/squad) is the game's.
//
// Query operations return lists the service owns and refills on the next call of the same
// query: callers use them at once and never change them.
#pragma once

#include "engine/math/Vector3.h"
#include "game/services/data/CardRecords.h"
#include "game/services/events/CardPopupType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Brimrock::Skills {
class IAttackSkill;
}

namespace Brimrock::Character {

class ICharacterManager;

class IHeroesGroupService {
public:
    using HeroList = std::vector<ICharacterManager*>;
    using CardIds = std::vector<std::uint32_t>;

    virtual ~IHeroesGroupService() = default;

    // 0: the squad's centre of the current frame, a world position.
    virtual Engine::Vector3 AveragePosition() const { return Engine::Vector3::zero; }
    // 1: the formation's pack radius plus HeroesGroupData.emptyZone, world units.
    virtual float GroupRadius() const { return 0.0f; }
    // 2, 3: true from the last hero's death until the next spawn.
    virtual bool IsEveryoneDead() const { return false; }
    virtual void SetIsEveryoneDead(bool /*value*/) {}
    // 4: the live heroes in spawn order: the service's own list (no copy), possibly empty.
    virtual const HeroList& Heroes() const
    {
        static const HeroList none;
        return none;
    }
    // 5: the owned-card ids whose heroes were spawned in this run, in spawn order.
    virtual const CardIds& SelectedCards() const
    {
        static const CardIds none;
        return none;
    }
    // 6: the deck as last handed over.
    virtual const CardIds& Deck() const
    {
        static const CardIds none;
        return none;
    }
    // 7: the collection as last handed over, by owned-card id.
    virtual const std::map<std::uint32_t, Data::CardVo>& Cards() const
    {
        static const std::map<std::uint32_t, Data::CardVo> none;
        return none;
    }
    // 8: HeroesGroupData.useGroupTarget as taken at the last spawn.
    virtual bool UseGroupTarget() const { return false; }
    // 9: where the hero should stand: the centre plus its rotated formation slot plus the
    // squad's stretch along the joystick; the centre for a hero that has no slot.
    virtual Engine::Vector3 GetHeroTargetPosition(ICharacterManager* /*hero*/) const { return AveragePosition(); }
    // 10: hands over the collection and the deck (the deck list is shared, not copied).
    virtual void SetCardsData(const std::vector<Data::CardVo>& /*cards*/, std::shared_ptr<const CardIds> /*deck*/) {}
    // 11: spawns the squad of the level just created; the level service calls it right
    // after publishing the level-started event.
    virtual void Spawn() {}
    // Loads what the next Spawn copies from content (the heroes' skin templates), so that
    // the level's start does not read it; spawns nothing.
    virtual void PreloadAssets() {}
    // 12: revives the squad.
    virtual void Restore() {}
    // 13: removes the squad; `saveSelected` keeps the list of cards spawned in this run.
    virtual void Dispose(bool /*saveSelected*/) {}
    // 14: true for the earliest-spawned living hero whose attack skill has this id.
    virtual bool IsLeader(ICharacterManager* /*characterManager*/, const Skills::IAttackSkill* /*attackSkill*/)
    {
        return false;
    }
    // 15: the living heroes whose attack skill has this id, in spawn order.
    virtual const HeroList& GetHeroesByAttackSkill(const Skills::IAttackSkill* /*attackSkill*/)
    {
        static const HeroList none;
        return none;
    }
    // 16: shows or hides every living hero's health bar.
    virtual void ShowHealthBar(bool /*isShow*/) {}
    // 17: the heroes spawned by the most recent card.
    virtual const HeroList& GetLastSpawnedSquad() const
    {
        static const HeroList none;
        return none;
    }
    // 18: true while the player's finger is down (the squad is being steered).
    virtual bool IsMovingGroup() const { return false; }
    // 19, 20: the kind of in-run card choice now shown; the game flow writes it.
    virtual Ui::CardPopupType CardPopupType() const { return Ui::CardPopupType::Spells; }
    virtual void SetCardPopupType(Ui::CardPopupType /*type*/) {}
    // The next battles' squad grows by picked hero cards even when the content spawns the
    // whole deck (the gameplay tutorial hands its squads out one by one).
    virtual void SetGrowsByPicks(bool /*value*/) {}
};

} // namespace Brimrock::Character
