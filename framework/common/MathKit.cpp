/*
 * Turns control points into sampled curves and solves cubic and quartic equations in closed form.
 * The curve methods share one path: a point formula goes into Sample as a lambda, and Sample picks
 * the parameters; the cubic and curviness forms may first hand the work to a simpler curve. The
 * quartic solver relies on the cubic one for a root of its resolvent. No state is kept between
 * calls.
 */
#include "framework/common/MathKit.h"

#include "engine/core/NumberText.h"
#include "engine/math/Mathf.h"

#include <cmath>
#include <limits>

namespace Corvel {

using Engine::Vector3;

Vector3 Bezier::GetLinearPoint(const Vector3& start, const Vector3& end, float t) { return start + t * (end - start); }

Vector3 Bezier::GetQuadraticPoint(const Vector3& start, const Vector3& end, const Vector3& pivot, float t)
{
    const float u = 1.0f - t;
    return u * u * start + 2.0f * u * t * pivot + t * t * end;
}

Vector3 Bezier::GetCubicPoint(const Vector3& start, const Vector3& end, const Vector3& pivot1, const Vector3& pivot2, float t)
{
    const float u = 1.0f - t;
    return u * u * u * start + 3.0f * u * u * t * pivot1 + 3.0f * u * t * t * pivot2 + t * t * t * end;
}

namespace {

template <class F>
std::vector<Vector3> Sample(int n, F point)
{
    std::vector<Vector3> out;
    // Must come before the cast below, which would turn a negative count into a huge size.
    if (n <= 0) return out;
    out.reserve(static_cast<std::size_t>(n));
    // With n = 4 the parameters are 0.25, 0.5, 0.75 and 1. Dividing afresh for each point keeps
    // rounding errors from adding up and makes the last parameter exactly 1.
    for (int i = 0; i < n; ++i) out.push_back(point(static_cast<float>(i + 1) / static_cast<float>(n)));
    return out;
}

} // namespace

std::vector<Vector3> Bezier::GetLinearCurve(const Vector3& start, const Vector3& end, int pointsCount)
{
    return Sample(pointsCount, [&](float t) { return GetLinearPoint(start, end, t); });
}

std::vector<Vector3> Bezier::GetQuadraticCurve(const Vector3& start, const Vector3& end, const Vector3& pivot, int pointsCount)
{
    return Sample(pointsCount, [&](float t) { return GetQuadraticPoint(start, end, pivot, t); });
}

std::vector<Vector3> Bezier::GetCubicCurve(const Vector3& start, const Vector3& end, const Vector3& pivot1, const Vector3& pivot2, int points)
{
    // Pivots that compare equal select the quadratic form, which is not the same curve: at t = 0.5
    // the pivot weighs 0.5 here, against 0.75 for the two cubic pivots together.
    if (pivot1 == pivot2) return GetQuadraticCurve(start, end, pivot1, points);
    return Sample(points, [&](float t) { return GetCubicPoint(start, end, pivot1, pivot2, t); });
}

std::vector<Vector3> Bezier::GetQuadraticCurve(const Vector3& start, const Vector3& end, float curviness, int pointsCount)
{
    // No nonzero float is below the smallest positive one, so only a curviness of zero goes this
    // way. The straight curve also keeps the ends' z, which the pivot below would pull towards 0.
    if (std::fabs(curviness) < std::numeric_limits<float>::denorm_min()) return GetLinearCurve(start, end, pointsCount);
    const Vector3 mid = start + (end - start) / 2.0f;
    const float half = (end - start).Magnitude() / 2.0f;
    const float dx = mid.x - end.x;
    const float dy = mid.y - end.y;
    const float l = std::sqrt(dx * dx + dy * dy);
    // The x/y chord is turned by a quarter and scaled to half * curviness. From (0, 0, 0) to (4,
    // 0, 0) with curviness 1: mid is (2, 0, 0), half is 2, l is 2, and the pivot is (2, -2, 0). A
    // negative curviness bends to the other side.
    const Vector3 pivot(mid.x - half * curviness * (mid.y - end.y) / l, mid.y + half * curviness * (mid.x - end.x) / l, 0.0f);
    return GetQuadraticCurve(start, end, pivot, pointsCount);
}

std::vector<float> CubicFunction::Solutions(float a, float b, float c, float d)
{
    // Dividing by a makes the equation monic, so a must not be zero.
    const float bn = b / a, cn = c / a, dn = d / a;
    const float q = (bn * bn - 3.0f * cn) / 9.0f;
    const float r = (2.0f * bn * bn * bn - 9.0f * bn * cn + 27.0f * dn) / 54.0f;
    std::vector<float> roots;
    // Three distinct real roots. The test can hold only for a positive q, which the square roots
    // below need. For x^3 - 6x^2 + 11x - 6, q is 1/3 and r is 0, and the roots come out as 1, 3,
    // 2: smallest, largest, middle.
    if (r * r < q * q * q) {
        const float theta = std::acos(r / std::sqrt(q * q * q));
        const float m = -2.0f * std::sqrt(q);
        roots.push_back(m * std::cos(theta / 3.0f) - bn / 3.0f);
        roots.push_back(m * std::cos(theta / 3.0f + 2.0943952f) - bn / 3.0f);
        roots.push_back(m * std::cos(theta / 3.0f - 2.0943952f) - bn / 3.0f);
    } else {
        const float sign = r < 0.0f ? -1.0f : 1.0f;
        // The sign is kept outside pow, which gives NaN for a negative base with a fractional
        // exponent. For x^3 - 8, r is -4, s is -2, A is 2 and B is 0, so the root is 2.
        const float s = sign * std::pow(std::fabs(r) + std::sqrt(r * r - q * q * q), 1.0f / 3.0f);
        const float A = -s;
        // With s at zero, q / A would divide by zero.
        const float B = s == 0.0f ? 0.0f : q / A;
        roots.push_back(A + B - bn / 3.0f);
        if (A > 0.0f && B == A) roots.push_back(-A - bn / 3.0f);
    }
    return roots;
}

std::vector<float> QuadraticFunction::Solutions(float, float b, float c, float d, float e)
{
    const float q = b * b * b / 8.0f - b * c / 2.0f + d;
    if (q == 0.0f) {
        // No odd term left after x = u - b/4: u^4 + p u^2 + r = 0 is a quadratic in u^2.
        // (With b = 0 this is x^4 + c x^2 + e = 0 itself.)
        const float shift = b / 4.0f;
        const float p = c - 3.0f * b * b / 8.0f;
        const float r = e - b * d / 4.0f + b * b * c / 16.0f - 3.0f * b * b * b * b / 256.0f;
        // For x^4 - 5x^2 + 4, p is -5, r is 4 and s is 3, which gives 2, -2, 1, -1.
        const float s = std::sqrt(p * p - 4.0f * r);
        const float p1 = std::sqrt((s - p) / 2.0f);
        const float p2 = std::sqrt((-p - s) / 2.0f);
        return {p1 - shift, -p1 - shift, p2 - shift, -p2 - shift};
    }
    // A cubic has at least one real root, so front() has an entry to return. One root is enough to
    // split the quartic into two quadratics, solved with D and E.
    const float y = CubicFunction::Solutions(1.0f, -c, b * d - 4.0f * e, -(d * d + (b * b - 4.0f * c) * e)).front();
    const float R = std::sqrt(b * b / 4.0f - c + y);
    const float D = std::sqrt(b * b / 2.0f - c - y - 2.0f * q / R);
    const float E = std::sqrt(b * b / 2.0f - c - y + 2.0f * q / R);
    return {(-b / 2.0f + R + D) / 2.0f, (-b / 2.0f + R - D) / 2.0f, (-b / 2.0f - R + E) / 2.0f, (-b / 2.0f - R - E) / 2.0f};
}

Vector2i Vector2i::FromString(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ') ++j;
        // Blanks at the end of the text leave an empty piece, which must not count as a part.
        if (j > i) parts.push_back(text.substr(i, j - i));
        i = j;
    }
    if (parts.size() != 2) return {};
    std::int32_t x = 0, y = 0;
    if (!Engine::Invariant::TryParseInt32(parts[0], x)) x = 0;
    if (!Engine::Invariant::TryParseInt32(parts[1], y)) y = 0;
    return {x, y};
}

int Vector2i::Distance(const Vector2i& a, const Vector2i& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

bool VectorExtension::CompareTo(const V3& a, const V3& b, float epsilon)
{
    // Being strict, an epsilon of 0 makes even identical vectors differ, and a NaN component never
    // matches.
    return std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon && std::fabs(a.z - b.z) < epsilon;
}

bool VectorExtension::CompareTo(const V2& a, const V2& b, float epsilon)
{
    return std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon;
}

VectorExtension::V2 VectorExtension::Clamp(const V2& v, float a, float b)
{
    return {Engine::Mathf::Clamp(v.x, a, b), Engine::Mathf::Clamp(v.y, a, b)};
}

VectorExtension::V3 VectorExtension::Clamp(const V3& v, float a, float b)
{
    return {Engine::Mathf::Clamp(v.x, a, b), Engine::Mathf::Clamp(v.y, a, b), Engine::Mathf::Clamp(v.z, a, b)};
}

} // namespace Corvel
