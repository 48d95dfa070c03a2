/*
 * Forwards the preferences to the framework's static CustomPlayerPrefs and adds the rules for what
 * it keeps as text. Longs and floats are turned into text by their setters and parsed back by
 * their getters. Those getters go through this class's own HasKey and GetString, which lets them
 * tell an absent key, an empty text and a malformed number apart.
 */
#include "game/services/core/PrefsServiceImpl.h"

#include "engine/core/NumberText.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"

namespace Brimrock::Services {

using Corvel::CustomPlayerPrefs;

namespace {

// The platform's text for a number that does not parse.
[[noreturn]] void ThrowNotANumber()
{
    throw Engine::FormatException("Input string was not in a correct format.");
}

} // namespace

void PrefsServiceImpl::SetInt(std::string_view key, int value) { CustomPlayerPrefs::SetInt(key, value); }

int PrefsServiceImpl::GetInt(std::string_view key, int defaultValue) { return CustomPlayerPrefs::GetInt(key, defaultValue); }

// Numbers are written in the invariant culture, so a saved value reads back the same
// whatever the device's language.
void PrefsServiceImpl::SetLong(std::string_view key, std::int64_t value)
{
    // Text carries the full 64-bit range: 5000000000, too large for a 32-bit int, is written out
    // in digits and parsed back by GetLong.
    CustomPlayerPrefs::SetString(key, Engine::Invariant::ToString(value));
}

std::int64_t PrefsServiceImpl::GetLong(std::string_view key, std::int64_t defaultValue)
{
    // Must come first: GetString without a default answers none for an absent key and for an empty
    // text alike, so without this test an absent key would give 0 and not the default.
    if (!HasKey(key)) return defaultValue;
    const std::optional<std::string> text = GetString(key, std::nullopt);
    // The key exists at this point, so none means that its text is empty.
    if (!text || text->empty()) return 0;
    std::int64_t value = 0;
    // Text that does not parse throws and does not fall back to the default, so a caller reading a
    // key that may hold other text must expect the exception.
    if (!Engine::Invariant::TryParseInt64(*text, value)) ThrowNotANumber();
    return value;
}

void PrefsServiceImpl::SetFloat(std::string_view key, float value)
{
    CustomPlayerPrefs::SetString(key, Engine::Invariant::ToString(value));
}

float PrefsServiceImpl::GetFloat(std::string_view key, float defaultValue)
{
    // The same three cases as in GetLong: with a default of 1.5, an absent key gives 1.5, an empty
    // text gives 0 and "abc" throws.
    if (!HasKey(key)) return defaultValue;
    const std::optional<std::string> text = GetString(key, std::nullopt);
    if (!text || text->empty()) return 0.0f;
    float value = 0.0f;
    if (!Engine::Invariant::TryParseFloat(*text, value)) ThrowNotANumber();
    return value;
}

void PrefsServiceImpl::SetString(std::string_view key, std::string_view value) { CustomPlayerPrefs::SetString(key, value); }

std::optional<std::string> PrefsServiceImpl::GetString(std::string_view key, const std::optional<std::string>& defaultValue)
{
    std::string text = CustomPlayerPrefs::GetString(key, defaultValue ? std::string_view(*defaultValue) : std::string_view());
    // Only a call without a default can return none; with a default, an empty text is returned as
    // an empty string.
    if (!defaultValue && text.empty()) return std::nullopt;
    return text;
}

void PrefsServiceImpl::SetBool(std::string_view key, bool value) { CustomPlayerPrefs::SetBool(key, value); }

bool PrefsServiceImpl::GetBool(std::string_view key, bool defaultValue) { return CustomPlayerPrefs::GetBool(key, defaultValue); }

void PrefsServiceImpl::DeleteKey(std::string_view key) { CustomPlayerPrefs::DeleteKey(key); }

void PrefsServiceImpl::DeleteAll() { CustomPlayerPrefs::DeleteAll(); }

bool PrefsServiceImpl::HasKey(std::string_view key) { return CustomPlayerPrefs::HasKey(key); }

} // namespace Brimrock::Services

BRIM_INTERFACE(Brimrock::Services::IPrefsService, "Brimrock.Services")
BRIM_TYPE(Brimrock::Services::PrefsServiceImpl, "Brimrock.Services", .Implements<Brimrock::Services::IPrefsService>())
