// The six stats of a character kind, a weapon or an upgrade, as the content stores them.
// A plain value: copied on assignment. The arithmetic of stats belongs to the stats
// handler and arrives with it.
#pragma once

#include "engine/core/Reflect.h"

#include <cstdint>

namespace Brimrock::Character {

struct Stats {
    int32_t hp = 0;           // health: the maximum in base stats
    int32_t atk = 0;          // attack damage
    int32_t critAtk = 0;      // critical attack value
    float critChance = 0.0f;  // critical chance
    float atkSpeed = 0.0f;    // attacks per second
    float movementSpeed = 0.0f;

    BRIM_FIELDS(hp, atk, critAtk, critChance, atkSpeed, movementSpeed)

    bool operator==(const Stats&) const = default;
};

} // namespace Brimrock::Character
