// The bridge to the attribution SDK behind the makers' native library: each operation is
// a static call of the library's AppsFlyer class ("com.zunkit.ZuAppsFlyer.ZuAppsFlyer",
// reached through AnalyticsPlatform::CallAppsFlyer), and the SDK's two start callbacks
// come back through proxies on the native side's thread.
//
//   ZuAppsFlyerManager::SetUserConsent(true);                       // before the start
//   ZuAppsFlyerManager::OnAppsFlyerInit().Connect(handler);        // the native thread
//   ZuAppsFlyerManager::Initialize(ZuAppsFlyerSettings::GetAppsFlyerSettings({}), deviceId);
//   ZuAppsFlyerManager::LogRichEvent("level_start", parameters);   // any thread
//
// The start happens once per process: a second Initialize makes no call. Without consent
// it logs MissingConsentMessage and asks the application to quit (exit code 1) instead.
// Consent is passed to the SDK as given. The developer key, the store's public key, the
// purchase signature and the purchase data never reach the log ("***").
//
// Cross-promotion reports GET "/" + app id on the impression or click endpoint (build
// settings "xPromoImpressionEndpoint" and "xPromoClickEndpoint": https, or http to this
// machine) with the given query parameters, given up after CrossPromoTimeoutSeconds; the
// callback runs once on the main thread, true exactly when the answer was 200 (false for
// an unset or unsafe endpoint, a fault or a time-out).
//
// The flags are process-wide; the runtime's shutdown clears them (each run, and each
// test, starts afresh). Safe from any thread.
#pragma once

#include "engine/core/Signal.h"
#include "framework/startup/ModuleContracts.h"
#include "modules/analytics/AppsFlyerSettings.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Modules::AppsFlyer {

// The SDK's start results as the native side numbers them (other numbers may come).
enum class AppsFlyerInitializationStatus : int { None = 0, Success = 1, Failed = 2, Warning = 3 };

class ZuAppsFlyerManager {
public:
    static constexpr const char* DefaultCampaignName = "CommonxPromo";
    static constexpr const char* MissingConsentMessage = "You should call SetUserConsent method before Initialize!";
    static constexpr const char* RequestedConsentFormat = "[AppsFlyer] Requested set user consent to {0}";
    static constexpr const char* ConsentFormat = "[AppsFlyer] Set user consent to {0}";
    static constexpr const char* StatusErrorFormat = "AppsFlyer initialization status {0}. Something went wrong.";
    static constexpr const char* FailPrefix = "AppsFlyer initialization fail ";
    static constexpr const char* WarningPrefix = "AppsFlyer initialization warning ";
    static constexpr double CrossPromoTimeoutSeconds = 10.0;

    // Native method names.
    static constexpr const char* SetUserConsentMethod = "ZuAppsFlyerSetUserConsent";
    static constexpr const char* InitMethod = "ZuAppsFlyerInit";
    static constexpr const char* LogRichEventMethod = "ZuAppsFlyerLogRichEvent";
    static constexpr const char* LogPurchaseMethod = "ZuAppsFlyerLogPurchase";
    static constexpr const char* GetUserIdMethod = "ZuAppsFlyerGetUserID";
    static constexpr const char* GetCampaignNameMethod = "ZuAppsFlyerGetCampaignName";
    static constexpr const char* SetCustomerUserIdMethod = "ZuAppsFlyerSetCustomerUserId";

    using CrossPromoParameters = std::vector<std::pair<std::string, std::string>>;

    // The native start's result, as it came (on the native side's thread).
    static Engine::Signal<AppsFlyerInitializationStatus>& OnAppsFlyerInit();
    static Engine::Signal<>& OnConversionDataReceived();

    static bool IsInitializationStarted();
    static bool IsConsentSpecified();
    // The conversion data's campaign; empty until it came.
    static std::string CampaignName();

    static void SetUserConsent(bool isConsentAvailable);
    static void Initialize(const AppsFlyerSettings& settings, const std::string& deviceId);
    // With the device id the platform gives (main thread).
    static void Initialize(std::optional<bool> isDebug);

    // Absent parameters: 0 and two null arrays.
    static void LogRichEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters);
    // One parameter "af_param_1" with the value ("" when absent).
    static void LogEvent(const std::string& eventName, const std::optional<std::string>& value);
    // On the Google Play target the native purchase report; on Amazon and Huawei the rich
    // event "af_purchase" with "af_revenue" and "af_currency"; on any other target
    // Engine::NotImplementedException. The product name and the transaction id stay here.
    static void LogPurchase(const std::string& productName, const std::string& currencyCode, const std::string& price,
                            const std::string& transactionId, const std::string& purchaseDataJson,
                            const std::string& purchaseSignature, const std::string& publicKey);
    static std::string ZuAppsFlyerGetAppsFlyerUID();
    static std::string GetCampaignName();
    static void SetCustomerUserId(const std::string& id);

    static void TrackCrossPromoImpression(const std::string& appId, const CrossPromoParameters& parameters,
                                          std::function<void(bool)> callback);
    static void TrackCrossPromoClick(const std::string& appId, const CrossPromoParameters& parameters,
                                     std::function<void(bool)> callback = {});
    static std::string ImpressionEndpoint();
    static std::string ClickEndpoint();

    // The native side's callbacks (what the proxies call).
    static void OnTrackingStarted(int result, const std::string& errorDescription);
    static void OnGetConversionData(const std::string& result);
};

} // namespace Modules::AppsFlyer
