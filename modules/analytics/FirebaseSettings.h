// The Firebase module's settings asset, found among the resources as "ZuFirebaseSettings".
#pragma once

#include "framework/common/ScriptableSingleton.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Modules::Firebase {

// One editor-set default of a remote setting.
struct FirebaseDefaultValue {
    std::string key;
    std::string value;
    std::string description;
    BRIM_FIELDS(key, value, description)
};

class ZuFirebaseSettings final : public Corvel::ScriptableSingleton<ZuFirebaseSettings> {
public:
    // False: events and user properties stop at the attribution module (consent and the
    // user id still reach the SDK).
    bool shouldSendGameAnalytics = false;
    // Seconds; nothing reads it here.
    std::int64_t cacheExpiration = 3600;
    // Nothing reads them here.
    std::vector<FirebaseDefaultValue> defaultValues;
    BRIM_FIELDS(shouldSendGameAnalytics, cacheExpiration, defaultValues)

    bool ShouldSendGameAnalytics() const { return shouldSendGameAnalytics; }
    std::int64_t CacheExpiration() const { return cacheExpiration; }
    const std::vector<FirebaseDefaultValue>& DefaultValues() const { return defaultValues; }
};

} // namespace Modules::Firebase
