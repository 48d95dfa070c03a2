// Filters that may change the damage of a hit before a stats handler applies it. Heroes
// carry the last-chance filter: a hero with at least minHpToFilterDamage health never dies
// from one hit but drops to lastChanceHp, and the next lethal hit kills it.
#pragma once

#include <memory>

namespace Brimrock::Data {
class HeroesData;
}

namespace Brimrock::Character {

class IDamageFilter {
public:
    virtual ~IDamageFilter() = default;
    // May lower or raise `damage` of a hit on a character at `currentHealth`.
    virtual void FilterDamage(int currentHealth, int& damage) const = 0;
};

class LastChanceDamageFilter final : public IDamageFilter {
public:
    // Without the heroes data the record's defaults (50 and 20) apply.
    explicit LastChanceDamageFilter(std::shared_ptr<Data::HeroesData> heroes) : heroes_(std::move(heroes)) {}

    // A lethal hit (damage >= health) on a hero at or above minHpToFilterDamage leaves it
    // lastChanceHp. The damage never turns negative: content whose lastChanceHp reaches
    // minHpToFilterDamage gets a hit of 0, never a heal.
    void FilterDamage(int currentHealth, int& damage) const override;

private:
    std::shared_ptr<Data::HeroesData> heroes_;
};

} // namespace Brimrock::Character
