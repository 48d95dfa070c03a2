// The card records of the meta game: the card base and the squad card that the card
// screens show, the upgrade row that every card's upgrade table is made of, and an owned
// card of the player's collection.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "game/combat/records/Cards.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Brimrock::Data {

class BaseCard : public ICard {
public:
    std::string id;
    CardRarity rarity = CardRarity::None;
    std::shared_ptr<Engine::Sprite> icon;
    std::string name;
    std::string description;

    BRIM_FIELDS(id, rarity, icon, name, description)

    std::string Id() const override { return id; }
    CardRarity Rarity() const override { return rarity; }
    std::shared_ptr<Engine::Sprite> Icon() const override { return icon; }
    std::string Name() const override { return name; }
    std::string Description() const override { return description; }
    int SortOrder() const override { return 0; }
};

class SquadCard : public BaseCard {
public:
    int unitsCount = 0;
    std::shared_ptr<Engine::Sprite> smallIcon;

    BRIM_FIELDS_DERIVED(BaseCard, unitsCount, smallIcon)

    int UnitsCount() const { return unitsCount; }
    std::shared_ptr<Engine::Sprite> SmallIcon() const { return smallIcon; }
};

// One row of a card's upgrade table: what raising the card from this level costs.
class BaseCardUpgrade : public ICardUpgrade {
public:
    int money = 0;  // soft currency
    int shards = 0; // card shards
    int power = 0;

    BRIM_FIELDS(money, shards, power)

    int Money() const override { return money; }
    void SetMoney(int value) override { money = value; }
    int Shards() const override { return shards; }
    void SetShards(int value) override { shards = value; }
    int Power() const override { return power; }
    void SetPower(int value) override { power = value; }
};

// One card the player owns, as the saved collection keeps it: `Id` is unique within the
// collection, `CardId` names the squad card or spell it is, `Level` starts at 1.
struct CardVo {
    std::uint32_t Id = 0;
    std::string CardId;
    int Level = 1;

    BRIM_FIELDS(Id, CardId, Level)
};

} // namespace Brimrock::Data
