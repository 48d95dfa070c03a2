// The card contracts shared by squad cards and spell cards: what the card screens show and
// what an upgrade row costs.
#pragma once

#include "engine/render/Sprite.h"

#include <memory>
#include <string>

namespace Brimrock::Data {

enum class CardRarity { None = 0, Common = 1, Good = 2, Rare = 3, Epic = 4, Legendary = 5 };

class ICard {
public:
    virtual ~ICard() = default;
    virtual std::string Id() const = 0;
    virtual CardRarity Rarity() const = 0;
    virtual std::shared_ptr<Engine::Sprite> Icon() const = 0;
    virtual std::string Name() const = 0;
    virtual std::string Description() const = 0;
    virtual int SortOrder() const = 0;
};

class ICardUpgrade {
public:
    virtual ~ICardUpgrade() = default;
    virtual int Money() const = 0;
    virtual void SetMoney(int value) = 0;
    virtual int Shards() const = 0;
    virtual void SetShards(int value) = 0;
    virtual int Power() const = 0;
    virtual void SetPower(int value) = 0;
};

} // namespace Brimrock::Data
