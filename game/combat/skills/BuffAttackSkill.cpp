/*
 * Strikes through a wrapped attack skill, then hands one shared buff to another hero of the squad
 * found through the services hub. Initialize has to run before TryAttack, because the stored
 * sender keeps the attacker out of the choice, is named as the buff's giver and supplies the
 * transform for the effect. TryAttack goes strike, choice, buff, effect, and a missing buff, ally,
 * root or effect service ends the sequence there without undoing the earlier steps.
 */
#include "game/combat/skills/BuffAttackSkill.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/math/Random.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/buffs/IBuffsHandler.h"
#include "game/level/IVfxService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <vector>

namespace Brimrock {

Skills::AttackSkillPtr BuffAttackSkill::Copy() const
{
    auto copy = std::make_shared<BuffAttackSkill>();
    copy->buff = buff;
    copy->attackSkill = attackSkill ? attackSkill->Copy() : nullptr;
    copy->activeBuffVfxType = activeBuffVfxType;
    return copy;
}

void BuffAttackSkill::Initialize(const std::shared_ptr<Data::CharacterInfo>& info, Character::ICharacterManager* sender)
{
    characterManager = sender;
    if (attackSkill) attackSkill->Initialize(info, sender);
    if (!buff) Corvel::CustomDebug::LogError("[BuffAttackSkill] no buff is set: the attack gives none");
}

Character::ICharacterManager* BuffAttackSkill::ChooseAlly() const
{
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    if (!squad) return nullptr;
    // A hero without a buffs handler cannot take a buff.
    std::vector<Character::ICharacterManager*> others;
    // Testing the buffs handler here lets the filter below and TryAttack use it without another
    // check.
    for (Character::ICharacterManager* hero : squad->Heroes())
        if (hero && hero != characterManager && hero->BuffsHandler()) others.push_back(hero);
    if (others.empty()) return nullptr;
    std::vector<Character::ICharacterManager*> candidates;
    std::copy_if(others.begin(), others.end(), std::back_inserter(candidates),
                 [this](Character::ICharacterManager* hero) { return !hero->BuffsHandler()->HasBuff(buff->BuffId()); });
    // With three eligible heroes of whom one holds the buff, the pool is the other two; when all
    // three hold it, the pool is all three. It is never empty at this point, so the draw has
    // something to pick.
    const auto& pool = candidates.empty() ? others : candidates;
    return pool[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<std::int32_t>(pool.size())))];
}

void BuffAttackSkill::TryAttack(Character::ICharacterManager* enemy, const Engine::Vector3& myPosition,
                                const Engine::Vector3& targetPosition, int damage, bool isCritical, int layer,
                                const std::string& destroyVfxName)
{
    if (attackSkill) attackSkill->TryAttack(enemy, myPosition, targetPosition, damage, isCritical, layer, destroyVfxName);
    // ChooseAlly dereferences the buff, so this test has to come before that call.
    if (!buff) return;
    Character::ICharacterManager* ally = ChooseAlly();
    if (!ally) return;
    ally->BuffsHandler()->AddBuff(characterManager, buff);
    Engine::GameObject* root = characterManager ? characterManager->Root() : nullptr;
    auto vfx = Services::ServicesHub::Instance().VfxService();
    if (!root || !vfx) return;
    Engine::Vector3 feet = root->GetTransform()->Position();
    // The effect point keeps the root's x and z but takes height 0, whatever height the root
    // stands at.
    feet.y = 0.0f;
    vfx->PlayVFX(activeBuffVfxType, root->GetTransform(), feet);
}

void BuffAttackSkill::Dispose()
{
    if (attackSkill) attackSkill->Dispose();
}

} // namespace Brimrock

BRIM_RECORD(Brimrock::BuffAttackSkill, "Brimrock", .Base<Brimrock::Skills::IAttackSkill>())
