// The framework's small mathematics kit: Bézier points and curves, real roots of
// cubic and quartic equations, an integer grid vector and vector copies with one
// component replaced. Pure functions.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class Bezier {
public:
    static Engine::Vector3 GetLinearPoint(const Engine::Vector3& start, const Engine::Vector3& end, float t);
    static Engine::Vector3 GetQuadraticPoint(const Engine::Vector3& start, const Engine::Vector3& end, const Engine::Vector3& pivot, float t);
    static Engine::Vector3 GetCubicPoint(const Engine::Vector3& start, const Engine::Vector3& end, const Engine::Vector3& pivot1,
                                         const Engine::Vector3& pivot2, float t);
    // n points at t = (i + 1) / n: the start is left out, the end is the last point.
    static std::vector<Engine::Vector3> GetLinearCurve(const Engine::Vector3& start, const Engine::Vector3& end, int pointsCount);
    static std::vector<Engine::Vector3> GetQuadraticCurve(const Engine::Vector3& start, const Engine::Vector3& end,
                                                          const Engine::Vector3& pivot, int pointsCount);
    static std::vector<Engine::Vector3> GetCubicCurve(const Engine::Vector3& start, const Engine::Vector3& end,
                                                      const Engine::Vector3& pivot1, const Engine::Vector3& pivot2, int points);
    // The pivot sits half the chord times the curviness off the chord's middle, in x/y, at z = 0.
    static std::vector<Engine::Vector3> GetQuadraticCurve(const Engine::Vector3& start, const Engine::Vector3& end,
                                                          float curviness, int pointsCount);
};

class CubicFunction {
public:
    static std::vector<float> Solutions(float a, float b, float c, float d);
};

// Roots of the monic quartic x^4 + b x^3 + c x^2 + d x + e (`a` is not used); complex
// roots come back as NaN; always four entries.
class QuadraticFunction {
public:
    static std::vector<float> Solutions(float a, float b, float c, float d, float e);
};

struct Vector2i {
    int x = 0;
    int y = 0;

    constexpr Vector2i() = default;
    constexpr Vector2i(int x_, int y_) : x(x_), y(y_) {}
    // "3 4" -> (3, 4); anything but two blank-separated parts -> (0, 0); a part that
    // does not parse gives 0.
    static Vector2i FromString(std::string_view text);

    static const Vector2i zero, one, left, right, up, down;

    // The grid distance |dx| + |dy|.
    static int Distance(const Vector2i& a, const Vector2i& b);
    Engine::Vector3 ConvertToV3() const { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }
    bool operator==(const Vector2i&) const = default;
    Vector2i operator+(const Vector2i& o) const { return {x + o.x, y + o.y}; }
    int GetHashCode() const { return x ^ y; }
    std::string ToString() const { return std::to_string(x) + "  " + std::to_string(y); }
};

inline constexpr Vector2i Vector2i::zero{0, 0};
inline constexpr Vector2i Vector2i::one{1, 1};
inline constexpr Vector2i Vector2i::left{-1, 0};
inline constexpr Vector2i Vector2i::right{1, 0};
inline constexpr Vector2i Vector2i::up{0, 1};
inline constexpr Vector2i Vector2i::down{0, -1};

class VectorExtension {
public:
    using V2 = Engine::Vector2;
    using V3 = Engine::Vector3;

    static V2 ToVector2(const V3& v) { return {v.x, v.y}; }
    static V3 ToVector3(const V2& v) { return {v.x, v.y, 0.0f}; }
    static V3 Add(const V3& a, const V2& b) { return {a.x + b.x, a.y + b.y, a.z}; }
    static V2 Add(const V2& a, const V3& b) { return {a.x + b.x, a.y + b.y}; }
    static V3 Sub(const V3& a, const V2& b) { return {a.x - b.x, a.y - b.y, a.z}; }
    static V2 Sub(const V2& a, const V3& b) { return {a.x - b.x, a.y - b.y}; }
    static V3 Translate(const V3& v, float dx, float dy, float dz) { return {v.x + dx, v.y + dy, v.z + dz}; }
    static V3 Translate(const V3& v, const V3& o) { return {v.x + o.x, v.y + o.y, v.z + o.z}; }
    static V3 Translate(const V3& v, const V2& o) { return {v.x + o.x, v.y + o.y, v.z}; }
    static V2 Translate(const V2& v, float dx, float dy) { return {v.x + dx, v.y + dy}; }
    static V2 Translate(const V2& v, const V2& o) { return {v.x + o.x, v.y + o.y}; }
    static V3 Translate(const V2& v, float dx, float dy, float dz) { return {v.x + dx, v.y + dy, dz}; }
    static V3 SetX(V3 v, float x) { v.x = x; return v; }
    static V3 SetY(V3 v, float y) { v.y = y; return v; }
    static V3 SetZ(V3 v, float z) { v.z = z; return v; }
    static V2 SetX(V2 v, float x) { v.x = x; return v; }
    static V2 SetY(V2 v, float y) { v.y = y; return v; }
    static V3 FlipX(V3 v) { v.x = -v.x; return v; }
    static V3 FlipY(V3 v) { v.y = -v.y; return v; }
    static V3 FlipZ(V3 v) { v.z = -v.z; return v; }
    static V2 FlipX(V2 v) { v.x = -v.x; return v; }
    static V2 FlipY(V2 v) { v.y = -v.y; return v; }
    // Every component differs by less than epsilon (strictly).
    static bool CompareTo(const V3& a, const V3& b, float epsilon);
    static bool CompareTo(const V2& a, const V2& b, float epsilon);
    static V2 Clamp(const V2& v, float a, float b);
    static V3 Clamp(const V3& v, float a, float b);
};

} // namespace Corvel
