/*
 * Does the stat arithmetic without integer wrap-around. Integer sums, differences and products are
 * computed in 64 bits and then narrowed by a clamp, while float results pass through Saturate
 * before they become integers. Sums and differences also stop at zero; products keep their sign.
 */
#include "game/characters/records/Stats.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brimrock::Character {

namespace {

constexpr int64_t IntMax = std::numeric_limits<int32_t>::max();
constexpr int64_t IntMin = std::numeric_limits<int32_t>::min();
// A float cannot hold 2147483647; the nearest value is 2^31, so the float limit lies one above the
// integer one.
constexpr float FloatMax = 2147483648.0f; // 2^31

int32_t ClampSum(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, 0, IntMax)); }
float ClampSum(float value) { return std::clamp(value, 0.0f, FloatMax); }

// A float already rounded to an integer value, saturated into the 32-bit range.
int32_t Saturate(float integral)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(integral)) return 0;
    // Uses >= because 2^31 itself no longer fits an int32_t.
    if (integral >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (integral <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(integral);
}

} // namespace

int32_t SaturateToInt32(int64_t value) { return static_cast<int32_t>(std::clamp(value, IntMin, IntMax)); }

// Widened before adding: 2147483647 + 1 gives 2147483647, not a negative number.
int32_t SaturatingAdd(int32_t a, int32_t b) { return SaturateToInt32(static_cast<int64_t>(a) + b); }

// Relies on the default rounding mode: 2.5 becomes 2 and 3.5 becomes 4.
int32_t RoundToInt32(float value) { return Saturate(std::nearbyint(value)); }

int32_t TruncateToInt32(float value) { return Saturate(std::trunc(value)); }

Stats operator+(const Stats& a, const Stats& b)
{
    return Stats{ClampSum(static_cast<int64_t>(a.hp) + b.hp),
                 ClampSum(static_cast<int64_t>(a.atk) + b.atk),
                 ClampSum(static_cast<int64_t>(a.critAtk) + b.critAtk),
                 ClampSum(a.critChance + b.critChance),
                 ClampSum(a.atkSpeed + b.atkSpeed),
                 ClampSum(a.movementSpeed + b.movementSpeed)};
}

Stats operator-(const Stats& a, const Stats& b)
{
    // With hp 50 and 80 the difference of -30 is stored as 0.
    return Stats{ClampSum(static_cast<int64_t>(a.hp) - b.hp),
                 ClampSum(static_cast<int64_t>(a.atk) - b.atk),
                 ClampSum(static_cast<int64_t>(a.critAtk) - b.critAtk),
                 ClampSum(a.critChance - b.critChance),
                 ClampSum(a.atkSpeed - b.atkSpeed),
                 ClampSum(a.movementSpeed - b.movementSpeed)};
}

Stats operator*(const Stats& a, const Stats& b)
{
    // The product of two 32-bit values always fits 64 bits: 100000 x 100000 is 10^10 and saturates
    // to 2147483647.
    return Stats{SaturateToInt32(static_cast<int64_t>(a.hp) * b.hp),
                 SaturateToInt32(static_cast<int64_t>(a.atk) * b.atk),
                 SaturateToInt32(static_cast<int64_t>(a.critAtk) * b.critAtk),
                 a.critChance * b.critChance,
                 a.atkSpeed * b.atkSpeed,
                 a.movementSpeed * b.movementSpeed};
}

Stats operator*(const Stats& a, float f)
{
    // Single precision holds integers exactly up to 16777216, so a larger field may change
    // slightly even when f is 1.
    return Stats{RoundToInt32(static_cast<float>(a.hp) * f),
                 RoundToInt32(static_cast<float>(a.atk) * f),
                 RoundToInt32(static_cast<float>(a.critAtk) * f),
                 a.critChance * f,
                 a.atkSpeed * f,
                 a.movementSpeed * f};
}

} // namespace Brimrock::Character
