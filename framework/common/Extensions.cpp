#include "framework/common/Extensions.h"

#include "engine/core/DateTime.h"
#include "engine/core/NumberText.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace Corvel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The platform's "D2": at least two digits, a sign in front of them.
std::string D2(long long v)
{
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(digits.begin(), 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

std::string ShortRun(const std::string& run)
{
    const std::size_t n = run.size();
    const bool thousands = n <= 6;
    const std::size_t dropped = thousands ? 3 : 6;
    const char* suffix = thousands ? "k" : "M";
    const std::size_t kept = n - dropped;
    std::string out = run.substr(0, kept);
    if (kept <= 2 && run[kept] != '0') {
        out += '.';
        out += run[kept];
    }
    return out + suffix;
}

void MaxMin(float r, float g, float b, float& max, float& min)
{
    max = std::max({r, g, b});
    min = std::min({r, g, b});
}

float Hue(float r, float g, float b)
{
    if (Engine::Mathf::Approximately(r, g) && Engine::Mathf::Approximately(g, b)) return 0.0f;
    float max, min;
    MaxMin(r, g, b, max, min);
    const float delta = max - min;
    float h = 0.0f;
    if (Engine::Mathf::Approximately(r, max))
        h = (g - b) / delta;
    else if (Engine::Mathf::Approximately(g, max))
        h = (b - r) / delta + 2.0f;
    else if (Engine::Mathf::Approximately(b, max))
        h = (r - g) / delta + 4.0f;
    h *= 60.0f;
    if (h < 0.0f) h += 360.0f;
    return h;
}

float Saturation(float r, float g, float b)
{
    float max, min;
    MaxMin(r, g, b, max, min);
    if (Engine::Mathf::Approximately(max, min)) return 0.0f;
    if ((max + min) / 2.0f <= 0.5f) return (max - min) / (max + min);
    return (max - min) / (2.0f - max - min);
}

Engine::Color ToFloat(const Engine::Color32& c) { return static_cast<Engine::Color>(c); }

} // namespace

// ---------------------------------------------------------------- strings

std::string StringExtension::GetShortNumberForm(std::string_view text)
{
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!IsDigit(text[i])) {
            out += text[i++];
            continue;
        }
        std::size_t j = i;
        while (j < text.size() && IsDigit(text[j])) ++j;
        std::string run(text.substr(i, j - i));
        out += run.size() >= 4 ? ShortRun(run) : run;
        i = j;
    }
    return out;
}

std::optional<std::string> StringExtension::RemoveChars(const std::optional<std::string>& text, char character)
{
    if (!text) return std::nullopt;
    return RemoveChars(std::string_view(*text), character);
}

std::string StringExtension::RemoveChars(std::string_view text, char character)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != character) out += c;
    return out;
}

std::string StringExtension::RemoveCharsControl(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 || c == ASCII_NL) out += c;
    return out;
}

std::string StringExtension::PascalToSnakeCase(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isupper(c)) {
            if (i > 0) out += '_';
            out += static_cast<char>(std::tolower(c));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string StringExtension::ReplaceLastOccurrence(std::string_view source, std::string_view find, std::string_view replace)
{
    auto pos = source.rfind(find);
    if (pos == std::string_view::npos || find.empty()) return std::string(source);
    std::string out(source);
    out.replace(pos, find.size(), replace);
    return out;
}

float StringExtension::ParseFloat(std::string_view text, float defaultValue)
{
    float v;
    return Engine::Invariant::TryParseFloat(text, v) ? v : defaultValue;
}

int StringExtension::ParseInt(std::string_view text, int defaultValue)
{
    std::int32_t v;
    return Engine::Invariant::TryParseInt32(text, v) ? v : defaultValue;
}

std::uint16_t StringExtension::ParseUShort(std::string_view text, std::uint16_t defaultValue)
{
    std::int32_t v;
    if (!Engine::Invariant::TryParseInt32(text, v) || v < 0 || v > 65535) return defaultValue;
    return static_cast<std::uint16_t>(v);
}

int StringExtension::IndexOf(std::string_view text, const std::function<bool(char)>& predicate)
{
    for (std::size_t i = 0; i < text.size(); ++i)
        if (predicate(text[i])) return static_cast<int>(i);
    return -1;
}

int StringExtension::LastIndexOf(std::string_view text, const std::function<bool(char)>& predicate)
{
    for (std::size_t i = text.size(); i-- > 0;)
        if (predicate(text[i])) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- time spans

std::string TimeSpanExtension::ToHHMMSS(const Engine::TimeSpan& s)
{
    if (s.TotalSeconds() <= 0) return "00:00:00";
    return D2(s.Hours()) + ":" + D2(s.Minutes()) + ":" + D2(s.Seconds());
}

std::string TimeSpanExtension::ToHHMM(const Engine::TimeSpan& s)
{
    if (s.TotalSeconds() <= 0) return "00:00";
    return D2(s.Hours()) + ":" + D2(s.Minutes());
}

std::string TimeSpanExtension::ToMMSS(const Engine::TimeSpan& s)
{
    if (s.TotalSeconds() <= 0) return "00:00";
    return D2(s.Minutes()) + ":" + D2(s.Seconds());
}

std::string TimeSpanExtension::ToTimerString(const Engine::TimeSpan& s)
{
    return D2(static_cast<long long>(s.Hours()) * 60 + s.Minutes()) + ":" + D2(s.Seconds());
}

std::string TimeSpanExtension::ToShortTimeString(const Engine::TimeSpan& s)
{
    return std::to_string(static_cast<long long>(s.Days()) * 24 + s.Hours()) + ":" + D2(s.Minutes()) + ":" + D2(s.Seconds());
}

// ---------------------------------------------------------------- colours

Engine::Color ColorExtension::RandomColor()
{
    float r = Engine::Random::Value();
    float g = Engine::Random::Value();
    float b = Engine::Random::Value();
    return {r, g, b, 1.0f};
}

float ColorExtension::GetBrightness(const Engine::Color& c)
{
    float max, min;
    MaxMin(c.r, c.g, c.b, max, min);
    return (max + min) / 2.0f;
}

float ColorExtension::GetSaturation(const Engine::Color& c) { return Saturation(c.r, c.g, c.b); }
float ColorExtension::GetHue(const Engine::Color& c) { return Hue(c.r, c.g, c.b); }

Engine::Color ColorExtension::Shift(const Engine::Color& c, float shift)
{
    return {Engine::Mathf::Clamp01(c.r + shift), Engine::Mathf::Clamp01(c.g + shift), Engine::Mathf::Clamp01(c.b + shift), c.a};
}

std::string ColorExtension::ToHex(const Engine::Color& c) { return Color32Extension::ToHex(static_cast<Engine::Color32>(c)); }
std::uint32_t ColorExtension::ToUInt(const Engine::Color& c) { return Color32Extension::ToUInt(static_cast<Engine::Color32>(c)); }
std::int32_t ColorExtension::ToInt(const Engine::Color& c) { return Color32Extension::ToInt(static_cast<Engine::Color32>(c)); }

Engine::Color32 Color32Extension::RandomColor()
{
    auto r = static_cast<std::uint8_t>(Engine::Random::Range(0, 256));
    auto g = static_cast<std::uint8_t>(Engine::Random::Range(0, 256));
    auto b = static_cast<std::uint8_t>(Engine::Random::Range(0, 256));
    return {r, g, b, 255};
}

float Color32Extension::GetBrightness(const Engine::Color32& c) { return ColorExtension::GetBrightness(ToFloat(c)); }
float Color32Extension::GetSaturation(const Engine::Color32& c) { return ColorExtension::GetSaturation(ToFloat(c)); }
float Color32Extension::GetHue(const Engine::Color32& c) { return ColorExtension::GetHue(ToFloat(c)); }

Engine::Color32 Color32Extension::Shift(const Engine::Color32& c, std::uint8_t shift)
{
    auto add = [shift](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, v + shift)); };
    return {add(c.r), add(c.g), add(c.b), c.a};
}

std::string Color32Extension::ToHex(const Engine::Color32& c)
{
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

std::uint32_t Color32Extension::ToUInt(const Engine::Color32& c)
{
    return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
           (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

std::int32_t Color32Extension::ToInt(const Engine::Color32& c) { return static_cast<std::int32_t>(ToUInt(c)); }

Engine::Color32 Color32Extension::ToColor32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
            static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 24) & 0xFF)};
}

// ---------------------------------------------------------------- numbers, versions, time

float NumericExtension::Cut(float value, int tail)
{
    const float p = std::pow(10.0f, static_cast<float>(tail));
    return static_cast<float>(static_cast<std::int32_t>(value * p)) / p;
}

Version Version::Parse(std::string_view text)
{
    std::vector<int> parts;
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        std::int32_t v;
        if (part.empty() || !Engine::Invariant::TryParseInt32(part, v) || v < 0)
            throw Engine::FormatException("Version string portion was too short or too long, or not a number.");
        parts.push_back(v);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2 || parts.size() > 4) throw Engine::FormatException("Version string portion was too short or too long.");
    Version out;
    out.major = parts[0];
    out.minor = parts[1];
    if (parts.size() > 2) out.build = parts[2];
    if (parts.size() > 3) out.revision = parts[3];
    return out;
}

std::string Version::ToString() const
{
    std::string s = std::to_string(major) + "." + std::to_string(minor);
    if (build >= 0) s += "." + std::to_string(build);
    if (revision >= 0) s += "." + std::to_string(revision);
    return s;
}

double SystemTime::Time() { return static_cast<double>(Engine::DateTime::Now().Ticks()) * 1e-7; }

double SystemTime::TimeSinceLaunch()
{
    static const double timeAtLaunch = Time();
    return Time() - timeAtLaunch;
}

} // namespace Corvel
