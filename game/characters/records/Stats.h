// The six stats of a character kind, a weapon or an upgrade, as the content stores them.
// A plain value: copied on assignment.
//
// Arithmetic:
//   a + b, a - b   field by field; integers clamped to 0 .. 2147483647, floats to
//                  0 .. 2^31, so a difference never goes below zero
//   a * b          field by field, unclamped (percentages times base values)
//   a * f          integers become the nearest integer to field x f (single precision,
//                  halves to the even neighbour); floats are multiplied by f
// Integer results that would leave the 32-bit range saturate at its ends instead of
// wrapping; a NaN converts to 0.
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

Stats operator+(const Stats& a, const Stats& b);
Stats operator-(const Stats& a, const Stats& b);
Stats operator*(const Stats& a, const Stats& b);
Stats operator*(const Stats& a, float f);

// Saturating integer helpers of the stat and damage arithmetic.
int32_t SaturatingAdd(int32_t a, int32_t b);
int32_t SaturateToInt32(int64_t value);
// The nearest integer, halves to even.
int32_t RoundToInt32(float value);
// The integer part (toward zero).
int32_t TruncateToInt32(float value);

} // namespace Brimrock::Character
