/*
 * Fills a BuildSettings from a JSON file and from environment variables, both driven by one table
 * that ties a variable name and a JSON key to a member. Read applies the file first and the
 * environment second, so a set variable wins, and it checks the salt last, once both sources are
 * in. Current keeps the first result of Read behind a mutex and hands out copies of it.
 * SetCurrentForTests replaces or empties that cache under the same mutex.
 */
#include "framework/common/BuildSettings.h"

#include "engine/content/Json.h"
#include "framework/common/CustomDebug.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Corvel {

namespace {

struct Setting {
    const char* variable;
    const char* key;
    std::string BuildSettings::*field;
};

// ReadFile searches this table by key and Read walks it by variable, so a new setting needs one
// row here to be read from both sources.
const Setting Settings[] = {
    {"BRIM_GEO_ENDPOINT", "geoEndpoint", &BuildSettings::geoEndpoint},
    {"BRIM_GEO_AUTH_KEY", "geoAuthKey", &BuildSettings::geoAuthKey},
    {"BRIM_TIME_SERVER", "timeServer", &BuildSettings::timeServer},
    {"BRIM_AB_ENDPOINT", "abTestEndpoint", &BuildSettings::abTestEndpoint},
    {"BRIM_DEVICE_ID_HASH_SALT", "deviceIdHashSalt", &BuildSettings::deviceIdHashSalt},
    {"BRIM_APPSFLYER_DEV_KEY", "appsFlyerDevKey", &BuildSettings::appsFlyerDevKey},
    {"BRIM_AMPLITUDE_API_KEY", "amplitudeApiKey", &BuildSettings::amplitudeApiKey},
    {"BRIM_XPROMO_IMPRESSION_ENDPOINT", "xPromoImpressionEndpoint", &BuildSettings::xPromoImpressionEndpoint},
    {"BRIM_XPROMO_CLICK_ENDPOINT", "xPromoClickEndpoint", &BuildSettings::xPromoClickEndpoint},
    {"BRIM_PURCHASE_EVENTS_ENDPOINT", "purchaseEventsEndpoint", &BuildSettings::purchaseEventsEndpoint},
    {"BRIM_MAKERS_WEBSITE", "makersWebsite", &BuildSettings::makersWebsite},
};

void ReadFile(const std::string& path, bool required, BuildSettings& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (required) CustomDebug::LogError("[BuildSettings] The settings file '" + path + "' cannot be read");
        return;
    }
    std::ostringstream text;
    text << file.rdbuf();
    Engine::Json::Value root;
    std::string error;
    // A text that parses but holds an array or a number is refused too; the detail is added to the
    // message only when there is one.
    if (!Engine::Json::Parse(text.str(), root, error) || !root.is_object()) {
        CustomDebug::LogError("[BuildSettings] The settings file '" + path + "' is not a JSON object" +
                              (error.empty() ? std::string() : ": " + error));
        return;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        const Setting* setting = nullptr;
        for (const auto& s : Settings)
            if (it.key() == s.key) setting = &s;
        if (!setting) {
            CustomDebug::LogWarning("[BuildSettings] '" + path + "': unknown setting '" + it.key() + "'");
            continue;
        }
        if (!it.value().is_string()) {
            CustomDebug::LogError("[BuildSettings] '" + path + "': the setting '" + it.key() + "' must be a text");
            continue;
        }
        // An empty text leaves the member as it was, so "deviceIdHashSalt": "" keeps the default
        // salt.
        if (!it.value().get<std::string>().empty()) out.*(setting->field) = it.value().get<std::string>();
    }
}

struct CurrentSettings {
    std::mutex mutex;
    std::optional<BuildSettings> settings;
};

CurrentSettings& TheCurrent()
{
    // Allocated once and not deleted, so the mutex and the cache stay usable while other static
    // objects are destroyed at exit.
    static auto* current = new CurrentSettings();
    return *current;
}

} // namespace

bool BuildSettings::IsValidSalt(const std::string& salt)
{
    if (salt.size() != 32) return false;
    for (char c : salt)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

BuildSettings BuildSettings::Read(const std::function<const char*(const char*)>& environment, const std::string& filePath,
                                  bool fileRequired)
{
    BuildSettings out;
    if (!filePath.empty()) ReadFile(filePath, fileRequired, out);
    for (const auto& s : Settings) {
        const char* value = environment ? environment(s.variable) : nullptr;
        if (value && *value) out.*(s.field) = value;
    }
    if (!IsValidSalt(out.deviceIdHashSalt)) {
        CustomDebug::LogError("[BuildSettings] The device-id hash salt must be 32 lower-case letters and digits; "
                              "the development salt is used instead");
        out.deviceIdHashSalt = DevelopmentDeviceIdHashSalt;
    }
    return out;
}

BuildSettings BuildSettings::Current()
{
    auto& current = TheCurrent();
    std::lock_guard lock(current.mutex);
    // The lock is held through the read, so threads that arrive together on first use cause one
    // read and get the same settings.
    if (!current.settings) {
        const char* named = std::getenv(LocalFileVariable);
        // A file named by the variable must exist, or an error is logged; the default file may be
        // missing in silence.
        const bool required = named && *named;
        current.settings = Read([](const char* name) { return std::getenv(name); }, required ? named : LocalFileName, required);
    }
    return *current.settings;
}

void BuildSettings::SetCurrentForTests(std::optional<BuildSettings> settings)
{
    auto& current = TheCurrent();
    std::lock_guard lock(current.mutex);
    current.settings = std::move(settings);
}

} // namespace Corvel
