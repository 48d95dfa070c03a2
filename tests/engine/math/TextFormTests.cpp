// Default text forms of the value types, as logs and saved text expect them.
#include "engine/math/Math.h"

#include "MathTestUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace Engine {
namespace {

// The strings are compared character by character, so a change in precision, spacing or labels
// fails here even if the values are right.
TEST(TextForm, EveryValueTypePrintsTheEngineForm)
{
    struct Case { std::string actual, expected; };
    // Precision differs by type: two decimals for float vectors, rects and bounds, three for
    // Color, five for quaternions and matrices, none for integer types. Values are rounded, not
    // cut, so -0.126 prints as -0.13. Bounds prints half sizes, so a size of one shows 0.50. The
    // matrix puts tabs between columns and ends its last row with a newline too.
    const Case cases[] = {
        {Vector2(1, 2).ToString(), "(1.00, 2.00)"},
        {Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)"},
        {Vector3(-0.126f, 1.004f, 1234.5f).ToString(), "(-0.13, 1.00, 1234.50)"},
        {Vector4(1, 2, 3, 4).ToString(), "(1.00, 2.00, 3.00, 4.00)"},
        {Vector2Int(1, 2).ToString(), "(1, 2)"},
        {Vector3Int(1, -2, 3).ToString(), "(1, -2, 3)"},
        {Quaternion::identity.ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)"},
        {Color::red.ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)"},
        {Color32(255, 0, 10, 255).ToString(), "RGBA(255, 0, 10, 255)"},
        {Rect(0, 0, 1, 1).ToString(), "(x:0.00, y:0.00, width:1.00, height:1.00)"},
        {Bounds(Vector3::zero, Vector3::one).ToString(), "Center: (0.00, 0.00, 0.00), Extents: (0.50, 0.50, 0.50)"},
        {Matrix4x4::identity.ToString(),
         "1.00000\t0.00000\t0.00000\t0.00000\n0.00000\t1.00000\t0.00000\t0.00000\n"
         "0.00000\t0.00000\t1.00000\t0.00000\n0.00000\t0.00000\t0.00000\t1.00000\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

} // namespace
} // namespace Engine
