/*
 * Stores typed values in the engine's preferences, which take integers, floats and strings.
 * Booleans travel as integers; doubles and dates are encoded to text and go through SetString and
 * GetString. Each encoder has a matching decoder, and the two must change together or values
 * already stored become unreadable. StorageUtility offers the same store as plain strings through
 * a replaceable back-end.
 */
#include "framework/storage/CustomPlayerPrefs.h"

#include "engine/core/NumberText.h"
#include "framework/common/Extensions.h"

namespace Corvel {

using Engine::PlayerPrefs;

void CustomPlayerPrefs::SetBool(std::string_view key, bool value, bool isSaveImmediately)
{
    SetInt(key, value ? BOOL_TRUE_INT_VALUE : BOOL_FALSE_INT_VALUE, isSaveImmediately);
}

bool CustomPlayerPrefs::GetBool(std::string_view key, bool defaultValue)
{
    // The default is turned into 1 or 0 first, so an absent key passes the same comparison as a
    // stored one. Any stored integer other than 1 reads as false, for example 2.
    return PlayerPrefs::GetInt(key, defaultValue ? BOOL_TRUE_INT_VALUE : BOOL_FALSE_INT_VALUE) == BOOL_TRUE_INT_VALUE;
}

void CustomPlayerPrefs::SetInt(std::string_view key, int value, bool isSaveImmediately)
{
    PlayerPrefs::SetInt(key, value);
    // The flush follows the write so that it includes the new value.
    if (isSaveImmediately) PlayerPrefs::Save();
}

int CustomPlayerPrefs::GetInt(std::string_view key, int defaultValue) { return PlayerPrefs::GetInt(key, defaultValue); }

void CustomPlayerPrefs::SetFloat(std::string_view key, float value, bool isSaveImmediately)
{
    PlayerPrefs::SetFloat(key, value);
    if (isSaveImmediately) PlayerPrefs::Save();
}

float CustomPlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return PlayerPrefs::GetFloat(key, defaultValue); }

// Seventeen significant digits are enough to bring back the same finite double; 0.1 is written as
// 0.10000000000000001.
std::string CustomPlayerPrefs::EncodeDouble(double value) { return Engine::Invariant::ToString(value, DOUBLE_FORMAT_SPECIFIER); }

std::optional<double> CustomPlayerPrefs::DecodeDouble(std::string_view text)
{
    double v;
    // v has no value until the parse succeeds, so it must not be read on the failing path.
    if (text.empty() || !CultureNumber::TryParseDouble(text, v)) return std::nullopt;
    return v;
}

void CustomPlayerPrefs::SetDouble(std::string_view key, double value, bool isSaveImmediately)
{
    SetString(key, EncodeDouble(value), isSaveImmediately);
}

double CustomPlayerPrefs::GetDouble(std::string_view key, double defaultValue)
{
    // Absent and unreadable values both give the default here, with no log entry, unlike
    // GetDateTime.
    return DecodeDouble(GetString(key)).value_or(defaultValue);
}

std::string CustomPlayerPrefs::EncodeDateTime(const Engine::DateTime& value)
{
    return Engine::Invariant::ToString(static_cast<std::int64_t>(value.ToBinary()));
}

std::optional<Engine::DateTime> CustomPlayerPrefs::DecodeDateTime(std::string_view text)
{
    std::int64_t packed;
    if (!Engine::Invariant::TryParseInt64(text, packed)) return std::nullopt;
    // Text can be a valid 64-bit number and still not be a valid date. Turning the exception into
    // an empty result gives callers a single failure to test for.
    try {
        return Engine::DateTime::FromBinary(packed);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CustomPlayerPrefs::SetDateTime(std::string_view key, const Engine::DateTime& value, bool isSaveImmediately)
{
    SetString(key, EncodeDateTime(value), isSaveImmediately);
}

Engine::DateTime CustomPlayerPrefs::GetDateTime(std::string_view key, const Engine::DateTime& defaultValue)
{
    const std::string text = GetString(key);
    // Checked before decoding so that a key never written returns the default without logging an
    // error.
    if (text.empty()) return defaultValue;
    if (auto decoded = DecodeDateTime(text)) return *decoded;
    // Unreadable stored text: say so and go on with the default.
    CustomDebug::LogError("[CustomPlayerPrefs] GetDateTime: the value of '" + std::string(key) + "' is not a date: " + text);
    return defaultValue;
}

void CustomPlayerPrefs::SetString(std::string_view key, std::string_view value, bool isSaveImmediately)
{
    PlayerPrefs::SetString(key, value);
    if (isSaveImmediately) PlayerPrefs::Save();
}

std::string CustomPlayerPrefs::GetString(std::string_view key, std::string_view defaultValue)
{
    return PlayerPrefs::GetString(key, defaultValue);
}

// Has no save flag: a removal is flushed at once, while the setters flush only on request.
// StorageUtility's Remove inherits this.
void CustomPlayerPrefs::DeleteKey(std::string_view key)
{
    PlayerPrefs::DeleteKey(key);
    PlayerPrefs::Save();
}

// Clears the engine's whole store, including values written without this class.
void CustomPlayerPrefs::DeleteAll()
{
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
}

// The back-end is chosen here alone. Initialize runs before Instance can hand the object out, so
// no Load or Save comes ahead of it.
StorageUtility::StorageUtility() : concreteStorage_(std::make_unique<AndroidPlayerPrefsStorage>()) { concreteStorage_->Initialize(); }

StorageUtility& StorageUtility::Instance()
{
    // Never deleted, so it can still be used by destructors that run at process exit.
    static StorageUtility* instance = new StorageUtility();
    return *instance;
}

} // namespace Corvel
