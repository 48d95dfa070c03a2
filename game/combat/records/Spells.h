// Spell cards as the content sets them: the common card fields, the nine kinds and the
// spell list.
//
// The records are data only: what a spell does in the scene (buffs, projectiles, slow
// motion) lives in the combat library (game/combat/spells), which hands each kind its
// operations through the kind's Runtime when it is linked. A kind without a runtime does
// what the base does: nothing, and CanUse is true.
//
// A definition object is shared by every cast in every level; the run-time fields of the
// shotgun and the bomber belong to the cast in progress (one cast at a time).
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "framework/common/OrderedMap.h"
#include "engine/math/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/types/Object.h"
#include "game/characters/records/Stats.h"
#include "game/combat/IBuff.h"
#include "game/combat/records/AttackSkills.h"
#include "game/combat/records/Cards.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Data::Spell {

// In the contract's slot order.
class ISpell {
public:
    virtual ~ISpell() = default;
    virtual float CastTime() const = 0;
    virtual bool CanUse() = 0;
    virtual void Initialize() = 0;
    // A one-shot cast.
    virtual void Use() = 0;
    // A permanent spell's application to one hero.
    virtual void Use(Character::ICharacterManager* character) = 0;
    virtual void Dispose() = 0;
};

class SpellBase : public Engine::Object, public ISpell, public ICard {
public:
    std::string id;
    std::shared_ptr<Engine::Sprite> icon;
    std::string vfxOnUse;  // effect id
    float castTime = 0.0f; // seconds between the pick and the cast
    CardRarity rarity = CardRarity::None;
    std::string name;
    std::string description;
    int sortOrder = 0;
    bool isPermanent = false; // applied to every hero instead of cast once

    BRIM_FIELDS(id, icon, vfxOnUse, castTime, rarity, name, description, sortOrder, isPermanent)

    float CastTime() const override { return castTime; }
    bool IsPermanent() const { return isPermanent; }
    std::string Id() const override { return id; }
    CardRarity Rarity() const override { return rarity; }
    std::shared_ptr<Engine::Sprite> Icon() const override { return icon; }
    std::string Name() const override { return name; }
    std::string Description() const override { return description; }
    int SortOrder() const override { return sortOrder; }

    // The base does nothing and can always be used.
    void Initialize() override {}
    void Use() override {}
    void Use(Character::ICharacterManager* /*characterManager*/) override {}
    bool CanUse() override { return true; }
    void Dispose() override {}

protected:
    SpellBase() = default;
};

using SpellPtr = std::shared_ptr<SpellBase>;

// What the combat library gives a kind. `spell` is the shared definition. An empty
// function keeps the base's behaviour.
template <class Spell>
struct SpellRuntime {
    std::function<void(Spell& spell)> initialize;
    std::function<void(Spell& spell)> use;
    std::function<void(Spell& spell, Character::ICharacterManager* character)> useOn;
    std::function<bool(Spell& spell)> canUse;
    std::function<void(Spell& spell)> dispose;
};

// The common body of the kinds: their operations come from the runtime.
template <class Spell>
class SpellKind : public SpellBase {
public:
    static SpellRuntime<Spell>& Runtime()
    {
        static SpellRuntime<Spell> runtime;
        return runtime;
    }

    void Initialize() override
    {
        if (Runtime().initialize) Runtime().initialize(Self());
    }
    void Use() override
    {
        if (Runtime().use) Runtime().use(Self());
    }
    void Use(Character::ICharacterManager* character) override
    {
        if (Runtime().useOn) Runtime().useOn(Self(), character);
    }
    bool CanUse() override { return Runtime().canUse ? Runtime().canUse(Self()) : true; }
    void Dispose() override
    {
        if (Runtime().dispose) Runtime().dispose(Self());
    }

private:
    Spell& Self() { return static_cast<Spell&>(*this); }
};

// Permanent in content: each hero gets the attack-speed buff.
class AttackSpeedSpell : public SpellKind<AttackSpeedSpell> {
public:
    Combat::BuffPtr attackSpeedBuff;
    BRIM_FIELDS_DERIVED(SpellBase, attackSpeedBuff)
};

// Permanent in content: each hero gets the move-speed buff.
class MoveSpeedSpell : public SpellKind<MoveSpeedSpell> {
public:
    Combat::BuffPtr moveSpeedBuff;
    BRIM_FIELDS_DERIVED(SpellBase, moveSpeedBuff)
};

// Every hero of the squad gets the buff.
class BuffSpell : public SpellKind<BuffSpell> {
public:
    Combat::BuffPtr buff;
    BRIM_FIELDS_DERIVED(SpellBase, buff)
};

// Every enemy of the room gets the debuff, sent by the squad's first hero.
class DebuffSpell : public SpellKind<DebuffSpell> {
public:
    Combat::BuffPtr debuff;
    BRIM_FIELDS_DERIVED(SpellBase, debuff)
};

// Every enemy of the room gets `buffStacks` freezes, `delayBetweenStacks` apart.
class FreezeSpell : public SpellKind<FreezeSpell> {
public:
    Combat::BuffPtr freezeBuff;
    int buffStacks = 0;
    float delayBetweenStacks = 0.0f; // seconds
    BRIM_FIELDS_DERIVED(SpellBase, freezeBuff, buffStacks, delayBetweenStacks)
};

class HealSpell : public SpellKind<HealSpell> {
public:
    enum class ApplyType { Additive = 0, Multiply = 1 };

    ApplyType applyType = ApplyType::Additive;
    int healthAmount = 0;
    float healthPercentage = 0.0f; // 0..1
    std::string vfxOnEachCharacter;

    BRIM_FIELDS_DERIVED(SpellBase, applyType, healthAmount, healthPercentage, vfxOnEachCharacter)
};

class ProjectileSpell : public SpellKind<ProjectileSpell> {
public:
    int projectilesCount = 1;
    float projectileSpeed = 0.0f;
    int projectileDamage = 0;
    float delayBetween = 0.0f; // seconds
    bool aimAtTarget = false;
    Engine::Vector3 initOffset;
    std::string projectileType; // a key of the projectile table

    BRIM_FIELDS_DERIVED(SpellBase, projectilesCount, projectileSpeed, projectileDamage, delayBetween, aimAtTarget,
                        initOffset, projectileType)
};

// One strong shot at the squad's target in slow motion.
class ShotgunUltimate : public SpellKind<ShotgunUltimate> {
public:
    Character::Stats ultimateStats;
    Skills::AttackSkillPtr attackSkill;
    int damageMultiplier = 2;
    std::string destroyVfxName;
    BRIM_FIELDS_DERIVED(SpellBase, ultimateStats, attackSkill, damageMultiplier, destroyVfxName)

    // --- run-time, of the cast in progress ---
    std::shared_ptr<Engine::Object> slowMotionHelper;
    Engine::Handle<Engine::Transform> target;
    // The copy of attackSkill that took the last shot, made again from it for the next.
    Skills::AttackSkillPtr shot;
};

// Raises one hero's attack speed by `attackSpeedCoefficient` times for `lifeTime` seconds;
// each enemy death meanwhile plays the effect on it. The hero is the squad's first living
// hero at the moment of use.
class BomberUltimate : public SpellKind<BomberUltimate> {
public:
    float attackSpeedCoefficient = 1.0f; // at least 0
    float lifeTime = 5.0f;               // seconds, at least 0
    BRIM_FIELDS_DERIVED(SpellBase, attackSpeedCoefficient, lifeTime)

    // --- run-time, of the cast in progress ---
    Character::ICharacterManager* characterManager = nullptr;
    // The increase in force, kept by the combat library with its subscriptions.
    std::optional<float> newAttackSpeed;
    std::shared_ptr<void> runtimeState;
};

// "Data/Spells/Data_Spells".
class SpellsData : public Engine::ScriptableObject {
public:
    std::vector<SpellPtr> spellsList;
    BRIM_FIELDS(spellsList)

    const std::vector<SpellPtr>& SpellsList() const { return spellsList; }

    // Spell id to spell in list order; a later spell with the same id replaces the earlier
    // one in its place.
    Corvel::OrderedMap<std::string, SpellPtr> GetCardsInfoAsDictionary() const
    {
        Corvel::OrderedMap<std::string, SpellPtr> out;
        for (const auto& spell : spellsList)
            if (spell) out.InsertOrAssign(spell->id, spell);
        return out;
    }
    // The first spell with the id, or nothing.
    SpellPtr GetSpellById(const std::string& spellId) const
    {
        for (const auto& spell : spellsList)
            if (spell && spell->id == spellId) return spell;
        return nullptr;
    }
    // Every spell id in list order; nothing for an empty list.
    std::optional<std::vector<std::string>> HeroUltimateNames() const
    {
        if (spellsList.empty()) return std::nullopt;
        std::vector<std::string> out;
        for (const auto& spell : spellsList) out.push_back(spell ? spell->id : std::string());
        return out;
    }
};

} // namespace Brimrock::Data::Spell
