// Three components of the makers' native library that the game reaches through static
// members: the version check, the in-application web view and the player's country.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace ZunKit {

class ZuApplicationVersionComparator final : public Engine::MonoBehaviour {
public:
    // Not when the native update check answers that an update is needed.
    static bool IsCurrentGameVersionLatest();
};

class ZuApplicationWebViewController final : public Engine::MonoBehaviour {
public:
    // Opens an http or https url with the system's opener; `title` is not used. Any other
    // url (file:, intent:, javascript:, ...) is refused with a warning: the opener would
    // hand it to whatever claims that scheme.
    static void ShowUrlInApplication(const std::string& url, const std::string& title);
};

class ZuCountryCodeRegister final : public Engine::MonoBehaviour {
public:
    static std::string LocalPlayerCountryCode() { return "BY"; }
};

} // namespace ZunKit
