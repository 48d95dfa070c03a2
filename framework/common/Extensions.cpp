/*
 * Converts text, time spans, colours, versions and clock readings by fixed rules. Most text
 * helpers work byte by byte, while the snake-case conversion decodes UTF-8 and re-encodes the
 * letters it lowers. The two colour classes lean on each other: hex and packed integers are built
 * from 8-bit channels, brightness, saturation and hue from float ones. The Parse helpers for plain
 * numbers fall back to a default, whereas Version::Parse throws. The state held here is the time
 * at launch, set by the first clock reading and guarded by a mutex.
 */
#include "framework/common/Extensions.h"

#include "engine/core/DateTime.h"
#include "engine/core/NumberText.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"
#include "framework/common/internal/UpperCase.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>

namespace Corvel {

namespace {

// A plain range test rejects the bytes of multi-byte UTF-8 characters whether char is signed or
// not, and does not depend on the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The platform's "D2": at least two digits, a sign in front of them.
std::string D2(long long v)
{
    // The sign is left out of the padding count, so -5 becomes "-05".
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (digits.size() < 2) digits.insert(digits.begin(), 2 - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

// Expects at least four digits, which leaves one or more in front of the suffix after three or six
// are dropped.
std::string ShortRun(const std::string& run)
{
    const std::size_t n = run.size();
    const bool thousands = n <= 6;
    const std::size_t dropped = thousands ? 3 : 6;
    const char* suffix = thousands ? "k" : "M";
    const std::size_t kept = n - dropped;
    std::string out = run.substr(0, kept);
    // One decimal is shown only after one or two whole digits, and only if it is not zero: "1299"
    // gives "1.2k", "1050" gives "1k" and "123456" gives "123k".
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
    // Greys leave here because they have no hue and their delta, the divisor below, would be zero
    // or close to it.
    if (Engine::Mathf::Approximately(r, g) && Engine::Mathf::Approximately(g, b)) return 0.0f;
    float max, min;
    MaxMin(r, g, b, max, min);
    const float delta = max - min;
    float h = 0.0f;
    // Each branch measures the offset from its own primary in steps of 60 degrees: red at 0, green
    // at 2, blue at 4. When two channels tie for the maximum, both formulas agree; yellow gives 1,
    // so 60 degrees, either way.
    if (Engine::Mathf::Approximately(r, max))
        h = (g - b) / delta;
    else if (Engine::Mathf::Approximately(g, max))
        h = (b - r) / delta + 2.0f;
    else if (Engine::Mathf::Approximately(b, max))
        h = (r - g) / delta + 4.0f;
    h *= 60.0f;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -30, which wraps to 330.
    if (h < 0.0f) h += 360.0f;
    return h;
}

float Saturation(float r, float g, float b)
{
    float max, min;
    MaxMin(r, g, b, max, min);
    // Also keeps black and white from dividing by zero, as max + min is 0 for one and 2 - max -
    // min is 0 for the other.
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
        // Every run is shortened by itself, so "12500/900" becomes "12.5k/900". A text already
        // grouped as "1,234,567" stays as it is, because its runs have at most three digits.
        out += run.size() >= 4 ? ShortRun(run) : run;
        i = j;
    }
    return out;
}

std::optional<std::string> StringExtension::RemoveChars(const std::optional<std::string>& text, char character)
{
    if (!text) return std::nullopt;
    // The explicit view picks the overload below; a bare std::string converts equally well to
    // either parameter type, which would make the call ambiguous.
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
    // The unsigned cast keeps UTF-8 bytes from 0x80 up, which would be negative, and so below 32,
    // where char is signed. Tabs and carriage returns are dropped.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 32 || c == ASCII_NL) out += c;
    return out;
}

namespace {

// The text with the group separators of its whole-number part left out; everything
// else stays, so a text that is no number still fails the strict parse.
std::string WithoutGroupSeparators(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool digits = false;
    bool pastWholePart = false;
    for (char ch : text) {
        // A comma before the first digit or after the whole part is kept so that the parse rejects
        // it: "1,000.5" becomes "1000.5", but ",5" and "1.5,0" stay unchanged.
        if (ch == ',' && digits && !pastWholePart) continue;
        if (IsDigit(ch)) digits = true;
        else if (ch == '.' || ch == 'e' || ch == 'E') pastWholePart = true;
        out += ch;
    }
    return out;
}

} // namespace

bool CultureNumber::TryParseDouble(std::string_view text, double& out)
{
    // Text without a comma needs no copy and goes straight to the strict parse.
    if (text.find(',') == std::string_view::npos) return Engine::Invariant::TryParseDouble(text, out);
    return Engine::Invariant::TryParseDouble(WithoutGroupSeparators(text), out);
}

bool CultureNumber::TryParseFloat(std::string_view text, float& out)
{
    if (text.find(',') == std::string_view::npos) return Engine::Invariant::TryParseFloat(text, out);
    return Engine::Invariant::TryParseFloat(WithoutGroupSeparators(text), out);
}

namespace {

// One code point from UTF-8 at text[i], advancing i; a byte that starts no valid
// sequence comes back alone (as nullopt) so it can be copied through unchanged.
std::optional<char32_t> NextCodePoint(std::string_view text, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else {
        ++i;
        return std::nullopt;
    }
    // The last continuation byte would sit at i + extra, so a sequence cut off by the end of the
    // text is refused before anything past it is read.
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is tried as a
            // lead of its own on the next call.
            ++i;
            return std::nullopt;
        }
        // Each continuation byte adds six bits: C3 89 gives 3 << 6 | 9, which is 0xC9.
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms and values past the code space are no letters either.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Indexed by the number of continuation bytes: C0 80 decodes to 0, below the 0x80 that a
    // two-byte form must reach, and is refused.
    if (c < kSmallest[extra] || c > 0x10FFFF) {
        ++i;
        return std::nullopt;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

// The reverse of NextCodePoint: 0xE9 is written as C3 A9. The range of the value is not checked
// here.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string StringExtension::PascalToSnakeCase(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t start = i;
        const std::optional<char32_t> c = NextCodePoint(text, i);
        const std::optional<char32_t> lower = c ? Internal::LowerOfUpperCase(*c) : std::nullopt;
        if (!lower) {
            // Copies the original bytes rather than re-encoding, so invalid sequences and
            // characters that are not upper case pass through untouched.
            out.append(text.substr(start, i - start));
            continue;
        }
        // Every upper-case letter past the start gets its own underscore, so "PlayerHP" becomes
        // "player_h_p".
        if (start > 0) out += '_';
        AppendUtf8(out, *lower);
    }
    return out;
}

std::string StringExtension::ReplaceLastOccurrence(std::string_view source, std::string_view find, std::string_view replace)
{
    auto pos = source.rfind(find);
    // An empty find would match at the end of the source and turn the replacement into an append,
    // so it returns the source unchanged.
    if (pos == std::string_view::npos || find.empty()) return std::string(source);
    std::string out(source);
    out.replace(pos, find.size(), replace);
    return out;
}

float StringExtension::ParseFloat(std::string_view text, float defaultValue)
{
    float v;
    // v has no initial value and may be read only when the parse succeeds.
    return CultureNumber::TryParseFloat(text, v) ? v : defaultValue;
}

int StringExtension::ParseInt(std::string_view text, int defaultValue)
{
    std::int32_t v;
    return Engine::Invariant::TryParseInt32(text, v) ? v : defaultValue;
}

std::uint16_t StringExtension::ParseUShort(std::string_view text, std::uint16_t defaultValue)
{
    std::int32_t v;
    // Parsing at 32 bits first lets out-of-range numbers fall back to the default; a bare cast
    // would turn 70000 into 4464.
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
    // The test decrements i after comparing, so the body sees the last index down to 0, and an
    // empty text skips the loop without unsigned wrap-around.
    for (std::size_t i = text.size(); i-- > 0;)
        if (predicate(text[i])) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- time spans

std::string TimeSpanExtension::ToHHMMSS(const Engine::TimeSpan& s)
{
    // Zero and negative spans show as zeros, so no minus sign reaches the text. Days are not added
    // to the hours here, unlike in ToShortTimeString.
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
    // Hours are folded into the minutes: 1 h 5 min 9 s gives "65:09".
    return D2(static_cast<long long>(s.Hours()) * 60 + s.Minutes()) + ":" + D2(s.Seconds());
}

std::string TimeSpanExtension::ToShortTimeString(const Engine::TimeSpan& s)
{
    // Days are folded into the hours, which are not padded: 1 day 2 h 3 min 4 s gives "26:03:04",
    // and 2 h alone gives "2:00:00".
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
    // The midpoint of the strongest and weakest channel, not a weighted luminance: pure green and
    // pure blue both give 0.5.
    return (max + min) / 2.0f;
}

float ColorExtension::GetSaturation(const Engine::Color& c) { return Saturation(c.r, c.g, c.b); }
float ColorExtension::GetHue(const Engine::Color& c) { return Hue(c.r, c.g, c.b); }

Engine::Color ColorExtension::Shift(const Engine::Color& c, float shift)
{
    // A negative shift darkens. Alpha is left out of both the shift and the clamping.
    return {Engine::Mathf::Clamp01(c.r + shift), Engine::Mathf::Clamp01(c.g + shift), Engine::Mathf::Clamp01(c.b + shift), c.a};
}

// This and the two packed forms below go through Color32, so they carry only 8 bits per channel.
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
    // The sum is computed as int, so 250 + 10 reaches 260 and is capped at 255 instead of wrapping
    // to 4.
    auto add = [shift](std::uint8_t v) { return static_cast<std::uint8_t>(std::min(255, v + shift)); };
    return {add(c.r), add(c.g), add(c.b), c.a};
}

std::string Color32Extension::ToHex(const Engine::Color32& c)
{
    // Nine characters and the terminator fill the buffer exactly. Alpha comes last here, while
    // ToUInt puts it in the top byte.
    char buf[10];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", c.r, c.g, c.b, c.a);
    return buf;
}

std::uint32_t Color32Extension::ToUInt(const Engine::Color32& c)
{
    // Each channel is widened to unsigned before shifting, because a promoted int would put an
    // alpha of 128 or more into the sign bit. Alpha 255 with 16, 32, 48 gives 0xFF102030.
    return (static_cast<std::uint32_t>(c.a) << 24) | (static_cast<std::uint32_t>(c.r) << 16) |
           (static_cast<std::uint32_t>(c.g) << 8) | c.b;
}

// Keeps the same 32 bits, so colours with an alpha of 128 or more come out negative; opaque white
// is -1.
std::int32_t Color32Extension::ToInt(const Engine::Color32& c) { return static_cast<std::int32_t>(ToUInt(c)); }

Engine::Color32 Color32Extension::ToColor32(std::uint32_t v)
{
    // Undoes ToUInt: the packed order is alpha, red, green, blue, but the initializer takes alpha
    // last.
    return {static_cast<std::uint8_t>((v >> 16) & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF),
            static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 24) & 0xFF)};
}

// ---------------------------------------------------------------- numbers, versions, time

float NumericExtension::Cut(float value, int tail)
{
    const float p = std::pow(10.0f, static_cast<float>(tail));
    // The integer cast does the truncation: 1.987 with two decimals becomes 198 and then 1.98, and
    // -1.987 becomes -1.98. The scaled value has to fit in 32 bits.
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
        // The empty test catches "1..2" and a trailing dot, and the sign test keeps negative
        // numbers from being mistaken for the -1 that marks an absent component.
        if (part.empty() || !Engine::Invariant::TryParseInt32(part, v) || v < 0)
            throw Engine::FormatException("Version string portion was too short or too long, or not a number.");
        parts.push_back(v);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.size() < 2 || parts.size() > 4) throw Engine::FormatException("Version string portion was too short or too long.");
    // Components not given keep -1, so "1.2" compares lower than "1.2.0".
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
    // Negative means absent, so a version parsed from "1.2" prints as "1.2" again.
    if (build >= 0) s += "." + std::to_string(build);
    if (revision >= 0) s += "." + std::to_string(revision);
    return s;
}

namespace {

struct Launch {
    std::mutex mutex;
    std::optional<double> timeAtLaunch;
};

Launch& LaunchState()
{
    // Built on first use, so the clock also works when called from another static's
    // initialisation.
    static Launch launch;
    return launch;
}

// The wall clock now; the first reading of the class is its time at launch.
double ReadTime(double* timeAtLaunch)
{
    // A tick is 100 nanoseconds, so 10,000,000 ticks make one second.
    const double now = static_cast<double>(Engine::DateTime::Now().Ticks()) * 1e-7;
    Launch& launch = LaunchState();
    std::lock_guard lock(launch.mutex);
    // Runs for Time as well as TimeSinceLaunch, so either one can fix the launch time; later
    // readings leave it alone.
    if (!launch.timeAtLaunch) launch.timeAtLaunch = now;
    if (timeAtLaunch) *timeAtLaunch = *launch.timeAtLaunch;
    return now;
}

} // namespace

double SystemTime::Time() { return ReadTime(nullptr); }

double SystemTime::TimeSinceLaunch()
{
    double timeAtLaunch = 0;
    // One reading supplies both values, so if this is the first use of the clock the result is
    // exactly 0.
    const double now = ReadTime(&timeAtLaunch);
    return now - timeAtLaunch;
}

void SystemTime::ResetForTests()
{
    Launch& launch = LaunchState();
    std::lock_guard lock(launch.mutex);
    launch.timeAtLaunch.reset();
}

} // namespace Corvel
