/*
 * Turns colours and vectors held in std::any into JSON objects of named float members, and back
 * again. Writing goes by the type the any holds, while reading goes by the requested objectType,
 * since the JSON carries no type name. Both readers fetch members through one helper that throws,
 * so a value is read whole or not at all.
 */
#include "platform/storage/Converters.h"

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <cmath>

namespace Corvel {

namespace {

float Member(const JsonValue& reader, const char* name) { return reader.at(name).get<float>(); }

// NaN reads as 0: a byte has no room for it.
std::uint8_t ToByte(float channel)
{
    // Rounding matters for the round trip: byte 128 is written as about 0.50196, and that times
    // 255 may land just under 128, where plain truncation would give 127.
    const float scaled = channel * 255.0f;
    // Written as a negated test because every comparison with NaN is false, so NaN leaves here
    // along with zero and negatives.
    if (!(scaled > 0.0f)) return 0;
    // Large values and infinity stop here, before lround, whose result would not fit a byte.
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(std::lround(scaled));
}

} // namespace

// ---------------------------------------------------------------- colour

void ColorConverter::WriteJson(JsonValue& writer, const std::any& value, const JsonSerializer&) const
{
    Engine::Color color;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so the types
    // can be tried in turn. An empty any matches neither and becomes JSON null.
    if (const auto* c = std::any_cast<Engine::Color>(&value)) color = *c;
    else if (const auto* c32 = std::any_cast<Engine::Color32>(&value)) color = Engine::Color(*c32);
    else {
        writer = nullptr;
        return;
    }
    writer = JsonValue::object();
    writer["a"] = color.a;
    writer["r"] = color.r;
    writer["g"] = color.g;
    writer["b"] = color.b;
}

std::any ColorConverter::ReadJson(const JsonValue& reader, Engine::TypeId objectType, const JsonSerializer&) const
{
    const Engine::Color color(Member(reader, "r"), Member(reader, "g"), Member(reader, "b"), Member(reader, "a"));
    if (objectType == Engine::TypeOf<Engine::Color32>())
        return Engine::Color32(ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
    return color;
}

bool ColorConverter::CanConvert(Engine::TypeId objectType) const
{
    return objectType == Engine::TypeOf<Engine::Color>() || objectType == Engine::TypeOf<Engine::Color32>();
}

// ---------------------------------------------------------------- vector

void VectorConverter::WriteJson(JsonValue& writer, const std::any& value, const JsonSerializer&) const
{
    static const char* const names[] = {"x", "y", "z", "w"};
    // Reads the components as an array starting at x, so each vector type must lay out its floats
    // one after another in the order of names.
    auto write = [&](const float* components, int count) {
        writer = JsonValue::object();
        for (int i = 0; i < count; ++i) writer[names[i]] = components[i];
    };
    if (const auto* v2 = std::any_cast<Engine::Vector2>(&value)) write(&v2->x, 2);
    else if (const auto* v3 = std::any_cast<Engine::Vector3>(&value)) write(&v3->x, 3);
    else if (const auto* v4 = std::any_cast<Engine::Vector4>(&value)) write(&v4->x, 4);
    else writer = nullptr;
}

std::any VectorConverter::ReadJson(const JsonValue& reader, Engine::TypeId objectType, const JsonSerializer&) const
{
    if (objectType == Engine::TypeOf<Engine::Vector2>()) return Engine::Vector2(Member(reader, "x"), Member(reader, "y"));
    if (objectType == Engine::TypeOf<Engine::Vector3>())
        return Engine::Vector3(Member(reader, "x"), Member(reader, "y"), Member(reader, "z"));
    return Engine::Vector4(Member(reader, "x"), Member(reader, "y"), Member(reader, "z"), Member(reader, "w"));
}

bool VectorConverter::CanConvert(Engine::TypeId objectType) const
{
    // The flags count only here. WriteJson and ReadJson handle all three vectors whatever the
    // flags say, so a disabled type is kept out only when the caller asks CanConvert first.
    return (EnableVector2 && objectType == Engine::TypeOf<Engine::Vector2>()) ||
           (EnableVector3 && objectType == Engine::TypeOf<Engine::Vector3>()) ||
           (EnableVector4 && objectType == Engine::TypeOf<Engine::Vector4>());
}

} // namespace Corvel
