// Vector2Int and Vector3Int: integer grid coordinates (cells, tiles, pixel sizes).
//
// == is exact. They widen to the float vectors implicitly; the float vectors come back
// through the RoundToInt / FloorToInt / CeilToInt statics. Hashable for unordered containers.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace Engine {

// Keeps grid positions in exact integers and moves between them and the float vectors. Widening to
// floats is implicit, while the way back goes through a named rounding choice, so a fraction is
// not lost by accident. Arithmetic stays in int while both operands are integers and switches to a
// float vector when one operand is a float. Exact equality and the hashes at the end work together
// to make both types usable as keys in unordered containers.
struct Vector3Int;

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}
    // A float holds integers exactly up to 16777216; beyond that neighbouring coordinates can
    // become the same value.
    constexpr operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    // Can only be declared here, since Vector3Int is still incomplete; the body follows that
    // struct.
    constexpr operator Vector3Int() const;

    static const Vector2Int zero;
    static const Vector2Int one;
    static const Vector2Int up;
    static const Vector2Int down;
    static const Vector2Int left;
    static const Vector2Int right;

    int& operator[](int index)
    {
        if (index == 0) return x;
        if (index == 1) return y;
        // The const accessor calls this one, so bad reads throw as well.
        throw std::out_of_range("Invalid Vector2Int index!");
    }
    int operator[](int index) const { return const_cast<Vector2Int&>(*this)[index]; }

    void Set(int newX, int newY) { x = newX; y = newY; }
    // Computed in int, so the sum must fit: with y = 0, x may be 46340 (2147395600) but not 46341.
    // Use Magnitude for larger values.
    constexpr int SqrMagnitude() const { return x * x + y * y; }
    // In floats, so that no int square overflows.
    float Magnitude() const
    {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        return std::sqrt(fx * fx + fy * fy);
    }
    void Scale(const Vector2Int& s) { x *= s.x; y *= s.y; }
    // Works in place on separate ranges, so min and max are opposite corners of a box: (5, -1)
    // clamped to (0, 0) and (3, 3) becomes (3, 0). Each min component must not exceed its max.
    void Clamp(const Vector2Int& min, const Vector2Int& max)
    {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
    }

    // "(1, 2)".
    std::string ToString() const;

    friend constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vector2Int operator-(const Vector2Int& a) { return {-a.x, -a.y}; }
    // The type of d picks the overload: (3, 5) * 2 stays an integer vector, while * 2.0f returns a
    // Vector2.
    friend constexpr Vector2Int operator*(const Vector2Int& a, int d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2Int operator*(int d, const Vector2Int& a) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2Int operator*(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
    // Scaling by a float leaves the grid, so it gives a float vector rather than truncating.
    friend constexpr Vector2 operator*(const Vector2Int& a, float d) { return Vector2(a) * d; }
    friend constexpr Vector2 operator*(float d, const Vector2Int& a) { return Vector2(a) * d; }
    // Keeps the fraction: (3, 5) / 2.0f is (1.5, 2.5), where dividing by the int 2 gives (1, 2).
    friend constexpr Vector2 operator/(const Vector2Int& a, float d) { return Vector2(a) / d; }
    // Integer division, truncating towards zero.
    friend constexpr Vector2Int operator/(const Vector2Int& a, int d) { return {a.x / d, a.y / d}; }
    Vector2Int& operator+=(const Vector2Int& b) { x += b.x; y += b.y; return *this; }
    Vector2Int& operator-=(const Vector2Int& b) { x -= b.x; y -= b.y; return *this; }
    Vector2Int& operator*=(int d) { x *= d; y *= d; return *this; }
    // Exact comparison is what the hash below relies on: equal keys have equal components and so
    // equal hashes.
    friend constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) = default;

    // The subtraction is done in int and must fit; only the squares are taken in floats.
    static float Distance(const Vector2Int& a, const Vector2Int& b) { return (a - b).Magnitude(); }
    static constexpr Vector2Int Min(const Vector2Int& a, const Vector2Int& b) { return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)}; }
    static constexpr Vector2Int Max(const Vector2Int& a, const Vector2Int& b) { return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)}; }
    static constexpr Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
    // Rounding is half to even, like Mathf::RoundToInt.
    static Vector2Int RoundToInt(const Vector2& v) { return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)}; }
    // Gives the cell that contains a point, also below zero: -0.5 goes to -1, where a cast to int
    // would give 0 and merge two cells around the origin.
    static Vector2Int FloorToInt(const Vector2& v) { return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)}; }
    // Rounds up, so a size of 2.1 by 3 needs 3 by 3 cells; -0.5 becomes 0.
    static Vector2Int CeilToInt(const Vector2& v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }
};

// The 3D counterpart, with the same rules for conversion, overflow and rounding. Unlike Vector2Int
// it narrows only on request.
struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
    // Places the cell in the z = 0 layer, like the conversion from Vector2Int.
    constexpr Vector3Int(int x_, int y_) : x(x_), y(y_), z(0) {}
    constexpr operator Vector3() const
    {
        // The casts are explicit because brace initialisation rejects a narrowing conversion from
        // int to float.
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    // Dropping z is lossy, so it must be asked for.
    explicit constexpr operator Vector2Int() const { return {x, y}; }

    static const Vector3Int zero;
    static const Vector3Int one;
    static const Vector3Int up;
    static const Vector3Int down;
    static const Vector3Int left;
    static const Vector3Int right;
    static const Vector3Int forward;
    static const Vector3Int back;

    int& operator[](int index)
    {
        switch (index) {
        case 0: return x;
        case 1: return y;
        case 2: return z;
        // Stops an index outside 0 to 2 before a reference is formed.
        default: throw std::out_of_range("Invalid Vector3Int index!");
        }
    }
    // Shares the range check with the accessor above and returns the component by value.
    int operator[](int index) const { return const_cast<Vector3Int&>(*this)[index]; }

    void Set(int newX, int newY, int newZ) { x = newX; y = newY; z = newZ; }
    // The int sum of three squares must fit: (30000, 30000, 30000) would need 2700000000, above
    // the limit of 2147483647.
    constexpr int SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const
    {
        // Converted before squaring, so 50000 gives 2.5e9 as a float, a value that an int square
        // could not hold.
        const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
        return std::sqrt(fx * fx + fy * fy + fz * fz);
    }
    void Scale(const Vector3Int& s) { x *= s.x; y *= s.y; z *= s.z; }
    // Limits the position to the box from min to max, one axis at a time; min must not be above
    // max on an axis.
    void Clamp(const Vector3Int& min, const Vector3Int& max)
    {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
        z = Mathf::Clamp(z, min.z, max.z);
    }

    // "(1, 2, 3)".
    std::string ToString() const;

    friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vector3Int operator-(const Vector3Int& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3Int operator*(const Vector3Int& a, int d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3Int operator*(int d, const Vector3Int& a) { return {a.x * d, a.y * d, a.z * d}; }
    // Component-wise, not a dot product: (1, 2, 3) * (2, 2, 2) is (2, 4, 6).
    friend constexpr Vector3Int operator*(const Vector3Int& a, const Vector3Int& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Widens first and multiplies in floats, so (1, 2, 3) * 0.5f is (0.5, 1, 1.5) and not zeros
    // and ones.
    friend constexpr Vector3 operator*(const Vector3Int& a, float d) { return Vector3(a) * d; }
    friend constexpr Vector3 operator*(float d, const Vector3Int& a) { return Vector3(a) * d; }
    friend constexpr Vector3 operator/(const Vector3Int& a, float d) { return Vector3(a) / d; }
    // Truncation differs from flooring for negative values: -3 / 2 is -1, while FloorToInt of -1.5
    // is -2. Use the float form with FloorToInt to map cells to larger blocks. d must not be zero,
    // which is undefined for integers.
    friend constexpr Vector3Int operator/(const Vector3Int& a, int d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3Int& operator+=(const Vector3Int& b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3Int& operator-=(const Vector3Int& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3Int& operator*=(int d) { x *= d; y *= d; z *= d; return *this; }
    friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) = default;

    // Straight-line distance, not a count of grid steps: (0, 0, 0) to (1, 1, 0) is 1.41.
    static float Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).Magnitude(); }
    // Together with Max this gives the corners of the box around two cells, whichever way round
    // they are passed.
    static constexpr Vector3Int Min(const Vector3Int& a, const Vector3Int& b)
    {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static constexpr Vector3Int Max(const Vector3Int& a, const Vector3Int& b)
    {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static constexpr Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, so a point midway between
    // cells does not always move up.
    static Vector3Int RoundToInt(const Vector3& v)
    {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
    // Rounds towards negative infinity on each axis, which keeps cells the same size on both sides
    // of zero.
    static Vector3Int FloorToInt(const Vector3& v)
    {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    // Useful for the upper corner of a range of cells, with FloorToInt for the lower one: 1.2 to
    // 3.4 is covered from 1 to 4.
    static Vector3Int CeilToInt(const Vector3& v)
    {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }
};

// Needs the complete Vector3Int, hence its place after both structs. The result lies in the z = 0
// layer.
constexpr Vector2Int::operator Vector3Int() const { return {x, y, 0}; }

// Defined outside the struct, where the type is complete, and inline so that several source files
// can include them.
inline constexpr Vector2Int Vector2Int::zero{0, 0};
inline constexpr Vector2Int Vector2Int::one{1, 1};
inline constexpr Vector2Int Vector2Int::up{0, 1};
inline constexpr Vector2Int Vector2Int::down{0, -1};
inline constexpr Vector2Int Vector2Int::left{-1, 0};
inline constexpr Vector2Int Vector2Int::right{1, 0};

inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
// The axes match those of Vector3, so converting this gives Vector3::forward.
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

} // namespace Engine

// Specialised outside the Engine namespace so that std::unordered_map and std::unordered_set find
// it without a hash argument.
template <>
struct std::hash<Engine::Vector2Int> {
    std::size_t operator()(const Engine::Vector2Int& v) const noexcept
    {
        std::size_t h = std::hash<int>{}(v.x);
        // Mixing in shifted copies of h makes the order of the components count. A plain XOR of
        // the two hashes would give (1, 2) and (2, 1) the same value, and 0 whenever x equals y.
        return h ^ (std::hash<int>{}(v.y) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};

// Follows the same scheme with one more round. The hash of (x, y, 0) need not match that of the
// Vector2Int (x, y), so the two must not be mixed as lookup keys.
template <>
struct std::hash<Engine::Vector3Int> {
    std::size_t operator()(const Engine::Vector3Int& v) const noexcept
    {
        std::size_t h = std::hash<int>{}(v.x);
        h ^= std::hash<int>{}(v.y) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        // Starts from the h that already contains x and y, so the order of these steps is part of
        // the result.
        h ^= std::hash<int>{}(v.z) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
};
