// JSON converters for the engine's colour and vector value types.
//
// ColorConverter: a colour is {"a", "r", "g", "b"} in that order, floats 0..1. An 8-bit
// colour is written as its float colour (each byte / 255) and read back from the floats
// scaled by 255, rounded and clamped to 0..255, so what is written reads back unchanged.
//
// VectorConverter: {"x", "y"[, "z"[, "w"]]} floats for the 2-, 3- and 4-component vectors
// it is enabled for.
//
// Reading needs every member the type has; a missing or non-number member is the JSON
// package's error, raised to the serializer's caller.
#pragma once

#include "platform/storage/JsonSerializer.h"

namespace Corvel {

class ColorConverter final : public JsonConverter {
public:
    void WriteJson(JsonValue& writer, const std::any& value, const JsonSerializer& serializer) const override;
    std::any ReadJson(const JsonValue& reader, Engine::TypeId objectType, const JsonSerializer& serializer) const override;
    // The float colour and the 8-bit colour.
    bool CanConvert(Engine::TypeId objectType) const override;
};

class VectorConverter final : public JsonConverter {
public:
    VectorConverter() = default;
    VectorConverter(bool enableVector2, bool enableVector3, bool enableVector4)
        : EnableVector2(enableVector2), EnableVector3(enableVector3), EnableVector4(enableVector4) {}

    // A value of a type other than the three vectors writes JSON null.
    void WriteJson(JsonValue& writer, const std::any& value, const JsonSerializer& serializer) const override;
    // The 2- and 3-component vectors by their type; any other type is read as a 4-component one.
    std::any ReadJson(const JsonValue& reader, Engine::TypeId objectType, const JsonSerializer& serializer) const override;
    bool CanConvert(Engine::TypeId objectType) const override;

    bool EnableVector2 = true;
    bool EnableVector3 = true;
    bool EnableVector4 = true;
};

} // namespace Corvel
