/*
 * Follows values from typed storage to text and back. Single values are held by kind, a list
 * travels as JSON together with its type, and a diff turns the differing marked fields of two
 * objects into name and text pairs that can be applied to another object. The diff relies on the
 * field descriptions registered at program start, which name the fields and their markers.
 */
#include "engine/log/LogCapture.h"
#include "engine/types/Exceptions.h"
#include "framework/common/SerializedValues.h"

#include <gtest/gtest.h>

using namespace Corvel;
using Engine::TypeOf;

namespace SerializedTest {

struct Tuned {}; // the marker of the fields a diff looks at
struct Tuning : Engine::Object {
    float speed = 1.0f;
    std::string label = "a";
    int untracked = 0;
};
// Adds a second level to the class chain, so that a diff has to collect the fields of the base
// class as well.
struct FastTuning : Tuning {
    std::vector<int> steps{1, 2};
};
enum class Mode { Off = 0, On = 1 };

} // namespace SerializedTest

using namespace SerializedTest;

BRIM_TYPE(Tuning, "SerializedTest")
BRIM_TYPE(FastTuning, "SerializedTest", .Base<Tuning>())

namespace {
// The initialiser runs at program start, so the descriptions exist before the test asks for them.
// "label" is marked but not public, and "untracked" is described without the marker; the checks
// below depend on both.
const bool g_described = [] {
    SerializeUtility::Describe<Tuning>()
        .Field("speed", &Tuning::speed, {.markers = {TypeOf<Tuned>()}})
        .Field("label", &Tuning::label, {.isPublic = false, .markers = {TypeOf<Tuned>()}})
        .Field("untracked", &Tuning::untracked);
    SerializeUtility::Describe<FastTuning>().Field("steps", &FastTuning::steps, {.markers = {TypeOf<Tuned>()}});
    return true;
}();
} // namespace

TEST(SerializedValues, KindsValuesDiffsAndRoundTrips)
{
    // A value's kind comes from its exact type; kinds without a field hold nothing.
    SerializedValue three(3, "count");
    EXPECT_EQ(three.parameterType, SerializedType::Integer);
    EXPECT_EQ(std::get<int>(three.Value()), 3);
    // Built from a type instead of a value, so it starts at that kind's zero.
    SerializedValue ratio(TypeOf<float>(), "ratio");
    EXPECT_EQ(ratio.parameterType, SerializedType::Float);
    EXPECT_EQ(std::get<float>(ratio.Value()), 0.0f);
    EXPECT_THROW(three.SetValue(SerializedVariant(std::string("x"))), InvalidCastException);
    three.SetValue(Mode::On);
    EXPECT_EQ(three.intValue, 1) << "an integer takes an enumeration by its number";
    EXPECT_THROW(SerializedValue(Mode::On, "mode"), Engine::KeyNotFoundException) << "a specific enumeration type is not in the table";
    EXPECT_EQ(SerializedValue(TypeOf<EnumType>(), "any").parameterType, SerializedType::Integer);
    SerializedValue rect;
    rect.parameterType = SerializedType::Rect;
    // The Rect kind has no field to store into, so the write is dropped without an exception and
    // intValue stays 0.
    rect.SetValue(SerializedVariant(5));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(rect.Value()));
    EXPECT_EQ(rect.intValue, 0);

    // A list saved as JSON and loaded again.
    JSONSerializedValue saved;
    saved.SetValue(std::vector<int>{4, 5, 6});
    // Fills in the text and the type name. Only these two are copied to the second object, and
    // loading needs both: the type tells it what to build from the text.
    saved.OnBeforeSerialize();
    JSONSerializedValue loaded;
    loaded.json = saved.json;
    loaded.type = saved.type;
    loaded.OnAfterDeserialize();
    ASSERT_TRUE(loaded.ValueAs<std::vector<int>>());
    EXPECT_EQ(*loaded.ValueAs<std::vector<int>>(), (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(loaded.type, saved.type);
    {
        Engine::LogCapture capture;
        JSONSerializedValue broken;
        broken.type = saved.type;
        broken.json = "[4,";
        broken.OnAfterDeserialize();
        EXPECT_FALSE(broken.Value().has_value());
        EXPECT_EQ(capture.Count(Engine::LogType::Error), 1u) << "unreadable text is an error and leaves no value";
    }

    // Diffs over the marked fields of the class chain, and applying them back.
    FastTuning original, instance;
    {
        Engine::LogCapture capture;
        // Two objects with equal fields give an empty diff and write nothing to the log.
        EXPECT_TRUE(SerializeUtility::DiffFields(original, instance, TypeOf<Tuned>()).empty());
        EXPECT_EQ(capture.Size(), 0u);
    }
    instance.speed = 2.5f;
    instance.untracked = 9;
    instance.steps = {7};
    Engine::LogCapture capture;
    const auto diff = SerializeUtility::DiffFields(original, instance, TypeOf<Tuned>());
    // "steps" comes before "speed" because the derived class's fields precede those of its base.
    // "label" is marked too but equal in both objects, so it is left out.
    EXPECT_EQ(diff, (std::vector<SerializedField>{{"steps", "[7]"}, {"speed", "2.5"}}));
    EXPECT_TRUE(capture.Contains(Engine::LogType::Log, "speed : 2.5"));
    for (const auto& field : diff) field.ApplyValue(&original);
    EXPECT_EQ(original.speed, 2.5f);
    EXPECT_EQ(original.steps, (std::vector<int>{7}));
    EXPECT_EQ(original.untracked, 0) << "unmarked fields are not part of the diff";
    // The text is a quoted JSON string, not a number, so the speed of 2.5 applied just before must
    // survive.
    SerializedField("speed", "\"fast\"").ApplyValue(&original);
    EXPECT_EQ(original.speed, 2.5f) << "a text that gives no float leaves the field alone";
    EXPECT_EQ(SerializeUtility::GetDeepField(TypeOf<FastTuning>(), "label", BindingFlags::Instance | BindingFlags::Public), nullptr)
        << "a non-public field needs the non-public flag";
    // Without a marker type no field is selected at all.
    EXPECT_TRUE(SerializeUtility::FindFields(instance, nullptr).empty());
}
