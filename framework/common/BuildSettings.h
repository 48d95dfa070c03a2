// Settings of the build that stay out of the repository: the geo endpoint and its
// credential, the time server, the A/B server, the salt of stored device ids, the analytics
// SDKs' keys, the cross-promotion endpoints, the purchase-events server and the makers' web
// site. Read once, at first use, from the environment, else from a local JSON file that git
// ignores:
//
//   BRIM_GEO_ENDPOINT         "geoEndpoint"       base url of the geo lookup, path "/api"
//   BRIM_GEO_AUTH_KEY         "geoAuthKey"        its HTTP Basic credential (Base64)
//   BRIM_TIME_SERVER          "timeServer"        host (https) or origin of the time server
//   BRIM_AB_ENDPOINT          "abTestEndpoint"    base url of the A/B manifests, path "/v2"
//   BRIM_DEVICE_ID_HASH_SALT  "deviceIdHashSalt"  32 lower-case letters and digits
//   BRIM_APPSFLYER_DEV_KEY    "appsFlyerDevKey"   the attribution SDK's developer key
//   BRIM_AMPLITUDE_API_KEY    "amplitudeApiKey"   the product-analytics SDK's API key
//   BRIM_XPROMO_IMPRESSION_ENDPOINT "xPromoImpressionEndpoint"  cross-promotion impressions
//   BRIM_XPROMO_CLICK_ENDPOINT      "xPromoClickEndpoint"       cross-promotion clicks
//   BRIM_PURCHASE_EVENTS_ENDPOINT   "purchaseEventsEndpoint"    the store's purchase-events server
//   BRIM_MAKERS_WEBSITE       "makersWebsite"     https origin of the makers' pages (privacy, terms)
//
// The two keys, when set, stand in for the values of the modules' settings assets (which
// hold placeholders); the endpoints are base urls (https, or http to this machine).
//
// The file is $BRIM_LOCAL_SETTINGS, else "brimrock.local.json" in the working folder (a
// missing default file is fine). An empty variable counts as unset. Nothing is set by
// default except the salt, whose development value every build shares unless told
// otherwise (it is no secret, but builds that share stored ids must share it). Faults in
// the file or a salt of the wrong form are logged and the rest still holds; no value is
// ever written to the log.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Corvel {

struct BuildSettings {
    static constexpr const char* DevelopmentDeviceIdHashSalt = "0czz1cxjrc08p92ysannzc01qd5d3yot";
    static constexpr const char* LocalFileName = "brimrock.local.json";
    static constexpr const char* LocalFileVariable = "BRIM_LOCAL_SETTINGS";

    std::string geoEndpoint;
    // A credential: never shown or logged.
    std::string geoAuthKey;
    std::string timeServer;
    std::string abTestEndpoint;
    std::string deviceIdHashSalt = DevelopmentDeviceIdHashSalt;
    // Keys: never shown or logged.
    std::string appsFlyerDevKey;
    std::string amplitudeApiKey;
    std::string xPromoImpressionEndpoint;
    std::string xPromoClickEndpoint;
    // Base url; the store adds its path.
    std::string purchaseEventsEndpoint;
    std::string makersWebsite;

    // Loaded on the first call and kept for the process (a test's override aside).
    static BuildSettings Current();
    // The settings of `environment` (a getenv; null for an unset name) over those of the
    // file at `filePath` (an empty path: no file). A missing file is an error only when
    // `fileRequired`.
    static BuildSettings Read(const std::function<const char*(const char*)>& environment, const std::string& filePath,
                              bool fileRequired);
    // True for 32 lower-case letters and digits.
    static bool IsValidSalt(const std::string& salt);

    // Replaces what Current() answers; nullopt reads the environment again on next use.
    static void SetCurrentForTests(std::optional<BuildSettings> settings);
};

} // namespace Corvel
