/*
 * Answers the version check from the native activity and passes web addresses to the system's
 * opener once their scheme has been checked; no state is kept between calls.
 */
#include "platform/native/ZuNativeComponents.h"

#include "engine/core/Application.h"
#include "engine/log/Debug.h"
#include "engine/content/Serialization.h"
#include "platform/native/ZuActivity.h"

#include <algorithm>
#include <cctype>

namespace ZunKit {

namespace {

bool StartsWithNoCase(const std::string& text, std::string_view prefix)
{
    return text.size() > prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char p, char c) { return p == std::tolower(static_cast<unsigned char>(c)); });
}

} // namespace

bool ZuApplicationVersionComparator::IsCurrentGameVersionLatest() { return !ZuActivity::IsNeedUpdate(); }

void ZuApplicationWebViewController::ShowUrlInApplication(const std::string& url, const std::string& /*title*/)
{
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        const auto colon = url.find(':');
        Engine::Debug::LogWarning("ZuApplicationWebViewController: only http and https urls are opened; refused a url " +
                                  (colon == std::string::npos ? std::string("without a scheme")
                                                              : "of scheme '" + url.substr(0, std::min<std::size_t>(colon, 32)) + "'"));
        return;
    }
    Engine::Application::OpenURL(url);
}

} // namespace ZunKit

BRIM_COMPONENT(ZunKit::ZuApplicationVersionComparator, "ZunKit")
BRIM_COMPONENT(ZunKit::ZuApplicationWebViewController, "ZunKit")
BRIM_COMPONENT(ZunKit::ZuCountryCodeRegister, "ZunKit")
