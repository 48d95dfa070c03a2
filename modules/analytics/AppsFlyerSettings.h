// The AppsFlyer module's settings: the plain record the manager starts with, and the
// settings asset found among the resources as "ZuAppsFlyerSettings". The asset's
// developer key is a placeholder: the build setting "appsFlyerDevKey"
// (BRIM_APPSFLYER_DEV_KEY, framework/common/BuildSettings.h) stands in for it when set.
#pragma once

#include "framework/common/ScriptableSingleton.h"

#include <optional>
#include <string>

namespace Modules::AppsFlyer {

class AppsFlyerSettings {
public:
    // Both texts empty, debugging as the framework's debug switch says.
    AppsFlyerSettings();
    // isDebug absent: the framework's debug switch (on here).
    AppsFlyerSettings(std::string appId, std::string devKey, std::optional<bool> isDebug = std::nullopt);

    const std::string& ApplicationIdentifier() const { return applicationIdentifier_; }
    // A key: never logged.
    const std::string& DeveloperKey() const { return developerKey_; }
    bool IsDebugEnabled() const { return isDebugEnabled_; }

private:
    std::string applicationIdentifier_;
    std::string developerKey_;
    bool isDebugEnabled_ = false;
};

class ZuAppsFlyerSettings final : public Corvel::ScriptableSingleton<ZuAppsFlyerSettings> {
public:
    // The application's AppsFlyer identifier.
    std::string appID;
    // A placeholder in the repository; see DevKey().
    std::string devKey;
    BRIM_FIELDS(appID, devKey)

    static std::string AppID();
    // The build setting when set, else the asset's value.
    static std::string DevKey();
    static AppsFlyerSettings GetAppsFlyerSettings(std::optional<bool> isDebug);
};

} // namespace Modules::AppsFlyer
