/*
 * Checks JSON values against the type a member expects and converts them, and supplies the
 * case-blind name match that MemberTable falls back on. Each reader tests the JSON type before it
 * converts, and a value that does not fit ends in Refuse, which throws. A reader therefore either
 * returns a complete value or leaves by MemberTypeError, before the caller's setter has run.
 */
#include "framework/common/MemberTable.h"

#include <cmath>
#include <limits>

namespace Corvel {

namespace MemberJson {

namespace {

// A short view of the offending value for the message.
std::string Shown(const Engine::Json::Value& value)
{
    std::string text = value.dump();
    constexpr std::size_t kMax = 40;
    // A text of 50 bytes is cut to 40 plus the dots, so a large object cannot flood the message.
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

} // namespace

void Refuse(const Engine::Json::Value& value, std::string_view member, std::string_view what)
{
    // An empty name stands for the JSON value as a whole, as when Populate is given something
    // other than an object.
    const std::string name = member.empty() ? std::string("the value") : "'" + std::string(member) + "'";
    throw MemberTypeError(name + " must be " + std::string(what) + ", not " + Shown(value));
}

bool Bool(const Engine::Json::Value& value, std::string_view member)
{
    if (!value.is_boolean()) Refuse(value, member, "true or false");
    return value.get<bool>();
}

std::int32_t Int32(const Engine::Json::Value& value, std::string_view member)
{
    constexpr const char* what = "a whole number from -2147483648 to 2147483647";
    // Large values are compared as unsigned: read as signed, 18446744073709551615 could become -1
    // and pass the range test.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) Refuse(value, member, what);
        return static_cast<std::int32_t>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            Refuse(value, member, what);
        return static_cast<std::int32_t>(v);
    }
    // Fractions and values that are not numbers end here. Refuse does not return, so no return
    // statement follows.
    Refuse(value, member, what);
}

float Float(const Engine::Json::Value& value, std::string_view member)
{
    if (!value.is_number()) Refuse(value, member, "a number");
    const double v = value.get<double>();
    // The range is tested on the double, because converting a double beyond the float range is
    // undefined.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        Refuse(value, member, "a number within the float range");
    return static_cast<float>(v);
}

std::string String(const Engine::Json::Value& value, std::string_view member)
{
    if (!value.is_string()) Refuse(value, member, "a text");
    return value.get<std::string>();
}

std::optional<std::string> NullableString(const Engine::Json::Value& value, std::string_view member)
{
    // Null stays distinct from an empty text, which comes back as a present but empty string.
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) Refuse(value, member, "a text or null");
    return value.get<std::string>();
}

std::vector<std::string> StringList(const Engine::Json::Value& value, std::string_view member)
{
    std::vector<std::string> list;
    if (value.is_null()) return list;
    if (!value.is_array()) Refuse(value, member, "a list of texts");
    list.reserve(value.size());
    for (const auto& item : value) {
        // One wrong item refuses the whole list, and the message shows the list rather than the
        // item.
        if (!item.is_string()) Refuse(value, member, "a list of texts");
        list.push_back(item.get<std::string>());
    }
    return list;
}

std::optional<Engine::Json::Value> NullableObject(const Engine::Json::Value& value, std::string_view member)
{
    if (value.is_null()) return std::nullopt;
    if (!value.is_object()) Refuse(value, member, "an object or null");
    return value;
}

} // namespace MemberJson

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, without regard to the locale; other bytes, such as those of
        // accented letters in UTF-8, must match exactly.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace Corvel
