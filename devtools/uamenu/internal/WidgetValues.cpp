/*
 * Converts widget values from and to JSON, and from script text. The JSON half goes through the
 * converters of one shared serializer and reports a bad value through MemberJson::Refuse with the
 * member's name; the text half returns nullopt and leaves the reaction to the caller. Both halves
 * turn down numbers that are not finite when reading, while writing does not test for them.
 */
#include "devtools/uamenu/internal/WidgetValues.h"

#include "engine/core/NumberText.h"
#include "platform/storage/Converters.h"

#include <any>
#include <cmath>
#include <exception>

namespace Modules::UaMenu::Internal {

namespace {

// Built once, on first use, and constant from then on. Write and Read use the result of
// FindConverter without a test, so each type they are instantiated with needs a converter
// registered here.
const Corvel::JsonSerializer& Serializer()
{
    static const Corvel::JsonSerializer serializer = [] {
        Corvel::JsonSerializerSettings settings;
        settings.converters.push_back(std::make_shared<Corvel::ColorConverter>());
        settings.converters.push_back(std::make_shared<Corvel::VectorConverter>(true, true, false));
        return Corvel::JsonSerializer(settings);
    }();
    return serializer;
}

template <class T>
Json Write(const T& value)
{
    Json out;
    Serializer().FindConverter(Engine::TypeOf<T>())->WriteJson(out, std::any(value), Serializer());
    return out;
}

// Depends on Refuse not returning, since nothing is returned after it. The object test keeps null,
// arrays and bare numbers away from the converter; a failure inside the converter or a wrong type
// in the std::any ends in the same refusal, so callers meet one kind of error.
template <class T>
T Read(const Json& value, std::string_view member, std::string_view what)
{
    if (!value.is_object()) Corvel::MemberJson::Refuse(value, member, what);
    try {
        const std::any read = Serializer().FindConverter(Engine::TypeOf<T>())->ReadJson(value, Engine::TypeOf<T>(), Serializer());
        return std::any_cast<T>(read);
    } catch (const std::exception&) {
        Corvel::MemberJson::Refuse(value, member, what);
    }
}

// Strips spaces and tabs only, so a line break stays and makes the later comparison fail. The
// result is a view into the caller's text and lives no longer than it; blank text gives an empty
// view.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

Json ColorToJson(const Engine::Color& color) { return Write(color); }

Engine::Color ColorFromJson(const Json& value, std::string_view member)
{
    const Engine::Color color = Read<Engine::Color>(value, member, "a colour {\"a\", \"r\", \"g\", \"b\"}");
    // Tested apart from the conversion, because a value can have the right shape and still hold a
    // NaN or an infinity.
    if (!std::isfinite(color.r) || !std::isfinite(color.g) || !std::isfinite(color.b) || !std::isfinite(color.a))
        Corvel::MemberJson::Refuse(value, member, "a colour of finite numbers");
    return color;
}

Json VectorToJson(const Engine::Vector2& v) { return Write(v); }
Json VectorToJson(const Engine::Vector3& v) { return Write(v); }

Engine::Vector2 Vector2FromJson(const Json& value, std::string_view member)
{
    const auto v = Read<Engine::Vector2>(value, member, "a vector {\"x\", \"y\"}");
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) Corvel::MemberJson::Refuse(value, member, "a vector of finite numbers");
    return v;
}

Engine::Vector3 Vector3FromJson(const Json& value, std::string_view member)
{
    const auto v = Read<Engine::Vector3>(value, member, "a vector {\"x\", \"y\", \"z\"}");
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
        Corvel::MemberJson::Refuse(value, member, "a vector of finite numbers");
    return v;
}

Json FloatToJson(float value) { return Json(value); }

// " TRUE" gives true, while "1", "yes" and empty text give nullopt, which callers must keep apart
// from a parsed false.
std::optional<bool> ParseBool(std::string_view text)
{
    text = Trim(text);
    if (Corvel::EqualsIgnoringAsciiCase(text, "true")) return true;
    if (Corvel::EqualsIgnoringAsciiCase(text, "false")) return false;
    return std::nullopt;
}

std::optional<float> ParseFiniteFloat(std::string_view text)
{
    float value = 0.0f;
    if (!Engine::Invariant::TryParseFloat(text, value) || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<int> ParseInt(std::string_view text)
{
    std::int32_t value = 0;
    if (!Engine::Invariant::TryParseInt32(text, value)) return std::nullopt;
    return value;
}

std::optional<Engine::Color> ParseColor(std::string_view text)
{
    text = Trim(text);
    // Accepts '#' with six or eight hex digits. The length test also keeps the loop below in
    // bounds: the digits after '#' always come in whole pairs.
    if (text.empty() || text.front() != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
    // Red, green, blue, alpha; alpha stays 1 when the text has only six digits.
    float channels[4] = {0, 0, 0, 1};
    // `i` is the offset of a pair, less the '#', so i / 2 is its channel. "#FF8000" runs for i =
    // 0, 2, 4 and gives 255/255 = 1, 128/255 = about 0.502 and 0; eight digits add i = 6 for
    // alpha.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const int high = HexDigit(text[i + 1]);
        const int low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    return Engine::Color(channels[0], channels[1], channels[2], channels[3]);
}

// One bad part rejects the whole list, so a caller never gets a partly read vector. At least one
// part is always read, even from empty text, so a count of 0 never succeeds.
std::optional<std::vector<float>> ParseNumbers(std::string_view text, std::size_t count)
{
    std::vector<float> numbers;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For "1.5,2" the first comma is at 3, giving "1.5", and the next part starts at 4; with
        // no comma left, npos as the length takes the rest.
        const auto number = ParseFiniteFloat(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!number) return std::nullopt;
        numbers.push_back(*number);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (numbers.size() != count) return std::nullopt;
    return numbers;
}

// Exact comparison, with case and spaces counting. Among duplicates the first wins: "Low" in
// {"Low", "High", "Low"} gives 0, so the later entry cannot be reached by text.
std::optional<int> OptionIndex(const std::vector<std::string>& options, std::string_view text)
{
    for (std::size_t i = 0; i < options.size(); ++i)
        if (options[i] == text) return static_cast<int>(i);
    return std::nullopt;
}

} // namespace Modules::UaMenu::Internal
