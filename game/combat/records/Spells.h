// Spell cards as the content sets them: the common card fields, the kinds the default
// content uses, and the spell list. Casting arrives with the spell code.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "framework/common/OrderedMap.h"
#include "engine/math/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/types/Object.h"
#include "game/combat/records/Cards.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Brimrock::Data::Spell {

class ISpell {
public:
    virtual ~ISpell() = default;
    virtual float CastTime() const = 0;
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

protected:
    SpellBase() = default;
};

using SpellPtr = std::shared_ptr<SpellBase>;

class HealSpell : public SpellBase {
public:
    enum class ApplyType { Additive = 0, Multiply = 1 };

    ApplyType applyType = ApplyType::Additive;
    int healthAmount = 0;
    float healthPercentage = 0.0f; // 0..1
    std::string vfxOnEachCharacter;

    BRIM_FIELDS_DERIVED(SpellBase, applyType, healthAmount, healthPercentage, vfxOnEachCharacter)
};

class ProjectileSpell : public SpellBase {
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
