// The games services' settings asset, found among the resources as "ZuGPGSSettings".
#pragma once

#include "framework/common/ScriptableSingleton.h"

#include <string>

namespace ZunKit {

class IGpgsSettings {
public:
    virtual ~IGpgsSettings() = default;
    virtual bool IsGpgsEnabled() const = 0;
    virtual std::string AppId() const = 0;
    virtual std::string WebClientId() const = 0;
};

class ZuGPGSSettings final : public Corvel::ScriptableSingleton<ZuGPGSSettings>, public IGpgsSettings {
public:
    bool isGpgsEnabled = false;
    // Kept for the build; nothing reads it.
    std::string appId;
    // The server client id that server auth codes are asked for; empty: none.
    std::string webClientId;
    BRIM_FIELDS(isGpgsEnabled, appId, webClientId)

    // The switch, and only in a build for the Google Play store.
    bool IsGpgsEnabled() const override;
    std::string AppId() const override { return appId; }
    std::string WebClientId() const override { return webClientId; }
};

} // namespace ZunKit
