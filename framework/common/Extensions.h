// String, time-span, colour, number and object helpers; each exact in its format and
// its rounding or truncation rule.
#pragma once

#include "engine/core/SceneObject.h"
#include "engine/core/TimeSpan.h"
#include "engine/math/Color.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Corvel {

// Numbers read as the platform's current (invariant) culture reads them: the strict
// invariant form, plus group separators (",") anywhere after the first digit of the
// whole-number part ("1,000.5" is 1000.5). Writers keep the invariant form without them.
class CultureNumber {
public:
    static bool TryParseDouble(std::string_view text, double& out);
    static bool TryParseFloat(std::string_view text, float& out);
};

class StringExtension {
public:
    static constexpr char ASCII_NL = 10;
    static constexpr char ASCII_WS = 32;

    // Runs of 4+ digits become "k" (4-6 digits) or "M" (7+) forms, cut, never rounded.
    static std::string GetShortNumberForm(std::string_view text);
    static std::optional<std::string> RemoveChars(const std::optional<std::string>& text, char character);
    static std::string RemoveChars(std::string_view text, char character);
    static std::string RemoveCharsNewline(std::string_view text) { return RemoveChars(text, ASCII_NL); }
    static std::string RemoveCharsWhiteSpace(std::string_view text) { return RemoveChars(text, ASCII_WS); }
    static std::string RemoveCharsControl(std::string_view text);
    // Upper-case letters of any script (UTF-8 in, UTF-8 out) are lowered and, except at
    // the start, preceded by "_".
    static std::string PascalToSnakeCase(std::string_view text);
    static std::string ReplaceLastOccurrence(std::string_view source, std::string_view find, std::string_view replace);
    static float ParseFloat(std::string_view text, float defaultValue);
    static int ParseInt(std::string_view text, int defaultValue);
    static std::uint16_t ParseUShort(std::string_view text, std::uint16_t defaultValue);
    static bool IsNullOrEmpty(const std::string* text) { return !text || text->empty(); }
    static bool IsNullOrEmpty(std::string_view text) { return text.empty(); }
    static int IndexOf(std::string_view text, const std::function<bool(char)>& predicate);
    static int LastIndexOf(std::string_view text, const std::function<bool(char)>& predicate);
};

class TimeSpanExtension {
public:
    static std::string ToHHMMSS(const Engine::TimeSpan& span);
    static std::string ToHHMM(const Engine::TimeSpan& span);
    static std::string ToMMSS(const Engine::TimeSpan& span);
    static std::string ToTimerString(const Engine::TimeSpan& span);
    static std::string ToShortTimeString(const Engine::TimeSpan& span);
};

class ColorExtension {
public:
    static Engine::Color Set(Engine::Color, float r, float g, float b, float a) { return {r, g, b, a}; }
    static Engine::Color SetR(Engine::Color c, float v) { c.r = v; return c; }
    static Engine::Color SetG(Engine::Color c, float v) { c.g = v; return c; }
    static Engine::Color SetB(Engine::Color c, float v) { c.b = v; return c; }
    static Engine::Color SetA(Engine::Color c, float v) { c.a = v; return c; }
    static Engine::Color RandomColor();
    static float GetBrightness(const Engine::Color& c);
    static float GetSaturation(const Engine::Color& c);
    static float GetHue(const Engine::Color& c);
    static Engine::Color Shift(const Engine::Color& c, float shift);
    static std::string ToHex(const Engine::Color& c);
    static std::uint32_t ToUInt(const Engine::Color& c);
    static std::int32_t ToInt(const Engine::Color& c);
};

class Color32Extension {
public:
    static Engine::Color32 Set(Engine::Color32, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }
    static Engine::Color32 SetR(Engine::Color32 c, std::uint8_t v) { c.r = v; return c; }
    static Engine::Color32 SetG(Engine::Color32 c, std::uint8_t v) { c.g = v; return c; }
    static Engine::Color32 SetB(Engine::Color32 c, std::uint8_t v) { c.b = v; return c; }
    static Engine::Color32 SetA(Engine::Color32 c, std::uint8_t v) { c.a = v; return c; }
    static Engine::Color32 RandomColor();
    static float GetBrightness(const Engine::Color32& c);
    static float GetSaturation(const Engine::Color32& c);
    static float GetHue(const Engine::Color32& c);
    static Engine::Color32 Shift(const Engine::Color32& c, std::uint8_t shift);
    static std::string ToHex(const Engine::Color32& c);
    static std::uint32_t ToUInt(const Engine::Color32& c);
    static std::int32_t ToInt(const Engine::Color32& c);
    static Engine::Color32 ToColor32(std::uint32_t value);
};

class NumericExtension {
public:
    // The lower bound is tested first, so crossed bounds give `min`.
    template <class T>
    static T Clamp(const T& value, const T& min, const T& max)
    {
        if (value < min) return min;
        if (!(max < value)) return value;
        return max;
    }
    // Truncates toward zero to `tail` decimals.
    static float Cut(float value, int tail);
    static bool IsEven(std::int32_t value) { return (value & 1) == 0; }
    static bool IsOdd(std::int32_t value) { return (value & 1) != 0; }
};

class ObjectExtension {
public:
    // Missing, or an engine object the engine has destroyed.
    static bool IsNull(const Engine::SceneObject* object) { return !Engine::IsAlive(object); }
    static bool IsNull(const void* object) { return object == nullptr; }
};

// A version of two to four numbers, compared component by component.
struct Version {
    int major = 0;
    int minor = 0;
    int build = -1;
    int revision = -1;

    static Version Parse(std::string_view text); // throws FormatException for a malformed text
    std::string ToString() const;
    auto operator<=>(const Version&) const = default;
};

// The values of an enumeration, kept on its type in the registry (see BRIM_ENUM):
// ascending by number, each number once.
struct EnumerationValues {
    std::vector<std::int64_t> values;
};

template <class E>
    requires std::is_enum_v<E>
void RegisterEnumValues(std::initializer_list<E> values)
{
    auto& info = const_cast<Engine::TypeInfo&>(*Engine::TypeOf<E>());
    std::vector<std::int64_t>& numbers = info.EnsureExtension<EnumerationValues>().values;
    for (E value : values) numbers.push_back(static_cast<std::int64_t>(value));
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

class BaseExtension {
public:
    static Version ToVersion(std::string_view text) { return Version::Parse(text); }
    // The values of a registered enumeration in ascending order of their numbers; an
    // argument error for an enumeration the registry holds no values of.
    template <class E>
        requires std::is_enum_v<E>
    static std::vector<E> GetEnumValues()
    {
        const auto* registered = Engine::TypeOf<E>()->template Extension<EnumerationValues>();
        if (!registered) throw Engine::ArgumentException("Type " + Engine::TypeOf<E>()->FullName() + " is not a registered enumeration");
        std::vector<E> out;
        out.reserve(registered->values.size());
        for (std::int64_t v : registered->values) out.push_back(static_cast<E>(v));
        return out;
    }
};

// The local wall clock in seconds since the start of year 1. The time at launch is the
// clock's reading at the class's first use, whichever operation that was.
class SystemTime {
public:
    static double Time();
    static double TimeSinceLaunch();
    // The next use counts as the first again (tests only).
    static void ResetForTests();
};

} // namespace Corvel

// Registers enumeration T under namespace NS with its values, for GetEnumValues:
//   BRIM_ENUM(InitializationStatus, "Modules.General", InitializationStatus::None, InitializationStatus::Success)
#define BRIM_ENUM(T, NS, ...)                                                                    \
    static const bool BRIM_TYPES_CAT(brimEnumRegistration_, __COUNTER__) =                       \
        ((void)::Engine::TypeBuilder<T>(NS, #T), ::Corvel::RegisterEnumValues<T>({__VA_ARGS__}), true);
