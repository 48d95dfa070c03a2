// Tolerant comparisons for the maths tests, with readable failure messages.
#pragma once

#include "engine/math/Math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Failure messages print values in their text form rather than as raw bytes.
namespace Engine {
// Gives the maths types readable output in gtest messages and adds two tolerant checks for vectors
// and rotations. gtest finds PrintTo by argument-dependent lookup, so the overloads must stay in
// the namespace of the types they print. Near and SameRotation return an AssertionResult, so a
// test wraps them in EXPECT_TRUE and still sees both values when the check fails.
inline void PrintTo(const Vector2& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector3& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector4& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector2Int& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Vector3Int& v, std::ostream* os) { *os << v.ToString(); }
inline void PrintTo(const Quaternion& q, std::ostream* os) { *os << q.ToString(); }
inline void PrintTo(const Matrix4x4& m, std::ostream* os) { *os << "\n" << m.ToString(); }
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.ToString(); }
inline void PrintTo(const Color32& c, std::ostream* os) { *os << c.ToString(); }
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.ToString(); }
inline void PrintTo(const Bounds& b, std::ostream* os) { *os << b.ToString(); }
inline void PrintTo(const Guid& g, std::ostream* os) { *os << g.ToString(); }
} // namespace Engine

namespace Engine::Testing {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    // Each axis is compared on its own with an absolute tolerance, so this is a box and not a
    // distance. A NaN in either vector makes a comparison false and so counts as a failure.
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " is not " << expected.ToString() << " within "
                                         << tolerance;
}

// Same rotation: q and -q count as equal here, unlike Quaternion ==.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDegrees = 0.01f)
{
    const float angle = Quaternion::Angle(actual, expected);
    // A NaN angle also fails this comparison and is reported as a difference.
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString() << " differs from " << expected.ToString() << " by "
                                         << angle << " degrees";
}

} // namespace Engine::Testing
