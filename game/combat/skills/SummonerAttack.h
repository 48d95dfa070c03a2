// What the summoner's attack does in the scene (its data is in
// game/combat/records/AttackSkills.h; this library gives it its attack when linked).
//
// An attack grows the circle halfway between the summoner and the squad; when it has grown,
// up to minionSpawnCount passes (fewer near the cap; the cap counts passes, so several mob
// ids can take the count past it) each make one minion of every mob id of the current
// location for minionTypes. A minion rises from under the ground and joins the fight
// (CharacterEvents.SpawnedEnemies) when its rise ends. An empty spawnVfx summons nothing.
//
// Every frame the skill tells its owner's attack controller whether the cap is reached,
// through the skill's own block (SetSkillAttackState): whatever else blocks the summoner
// (a freeze, a fall, its death) keeps blocking it.
//
// The summoner's death drops the pending summoning (minions already rising keep rising)
// and, with canDestroyMinions, kills its minions one by one later with a hit of each
// minion's base hit points. Those delayed hits hold handles: a minion gone or dead by then
// is skipped; without the summoner or its latest target the hit pushes the minion backward.
#pragma once

#include "engine/rx/Observable.h"
#include "game/combat/records/AttackSkills.h"

#include <cstdint>
#include <vector>

namespace Brimrock::Combat {

class SummonerAttack {
public:
    SummonerAttack() = delete;

    // The live minions of a bound copy, in creation order.
    static std::vector<Character::ICharacterManager*> Minions(const Skills::SummonerAttackSkill& skill);
    // Every minion made by any summoner, as it is made (before its rise).
    static const Engine::ObservablePtr<Character::ICharacterManager*>& MinionSummoned();
};

} // namespace Brimrock::Combat
