/*
 * Carries analytics calls to the native AppsFlyer class and brings its start callbacks back as
 * signals. Consent has to be given first: SetUserConsent raises a flag that Initialize checks
 * before it makes the native start call with two proxies. The tracking proxy ends in
 * OnTrackingStarted and the conversion proxy in OnGetConversionData, which stores the campaign and
 * then emits. The flags and the campaign share one mutex, which is released before native calls
 * and signal handlers run. Cross-promotion reports take a separate path, over HTTP, and depend on
 * neither flag.
 */
#include "modules/analytics/ZuAppsFlyerManager.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/types/Exceptions.h"
#include "engine/web/WebRequest.h"
#include "framework/common/BuildInfo.h"
#include "framework/common/BuildSettings.h"
#include "framework/common/CustomDebug.h"
#include "modules/analytics/AnalyticsPlatform.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace Modules::AppsFlyer {

using Corvel::CustomDebug;
using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaStringArray;
using Engine::Sdk::JavaValue;

namespace {

constexpr const char* Masked = "***";
// What a tracking report of another shape than (int, String) counts as: no known result.
constexpr int UnknownResult = -1;

// The mutex guards the three fields below it. isConsentSpecified records that an answer was given,
// not that it was yes: SetUserConsent(false) sets it too.
struct State {
    std::mutex mutex;
    bool isInitializationStarted = false;
    bool isConsentSpecified = false;
    std::string campaignName;
};

State& TheState()
{
    // Allocated once and not deleted, so native threads can still lock the mutex while the process
    // is ending.
    static auto* state = new State();
    // The static initializer connects the shutdown handler once, on first use. The handler resets
    // the fields but keeps the object, so references to it stay valid in the next run.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
                                    auto& s = TheState();
                                    std::lock_guard lock(s.mutex);
                                    s.isInitializationStarted = false;
                                    s.isConsentSpecified = false;
                                    s.campaignName.clear();
                                }),
                                true);
    (void)hooked;
    return *state;
}

std::string BoolText(bool value) { return value ? "True" : "False"; }

// Puts the value in place of the first "{0}". The format must contain one: otherwise find gives
// npos and replace throws std::out_of_range.
std::string WithValue(const char* format, const std::string& value)
{
    std::string text = format;
    text.replace(text.find("{0}"), 3, value);
    return text;
}

// A proxy of the makers' callback interface that hands its handler the arguments as the
// native side sent them: the tracking report must be read whatever its shape.
class NativeCallback final : public Engine::Sdk::JavaProxy {
public:
    static constexpr const char* InterfaceName = "com.zunkit.ZuActivity.IZunKitCallback";
    static constexpr const char* MethodName = "OnCallback";

    explicit NativeCallback(std::function<void(const JavaArgs&)> handler) : JavaProxy(InterfaceName), handler_(std::move(handler)) {}

    JavaValue Invoke(const std::string& methodName, const JavaArgs& args) override
    {
        // The interface is expected to call OnCallback alone; another name is refused here and
        // does not reach the handler.
        if (methodName != MethodName) ThrowNoSuchMethod(methodName, args);
        handler_(args);
        return {};
    }

private:
    std::function<void(const JavaArgs&)> handler_;
};

// Gives an empty string both when the argument is missing and when it is not a string, so callers
// need no check of their own.
std::string TextArg(const JavaArgs& args, std::size_t index)
{
    const auto* text = index < args.size() ? std::get_if<std::string>(&args[index]) : nullptr;
    return text ? *text : std::string();
}

// Unpacks the start report. (2, "no network") becomes result 2 with that text; a report whose
// first argument is not an int is logged and passed on as UnknownResult, so listeners still hear
// that an answer came.
void OnTrackingArgs(const JavaArgs& args)
{
    const auto* result = !args.empty() ? std::get_if<std::int32_t>(&args[0]) : nullptr;
    if (!result)
        CustomDebug::LogWarning("[AppsFlyer] The start was reported with arguments " + Engine::Sdk::JavaArgsText(args) +
                                ", not (int, String): no known result");
    ZuAppsFlyerManager::OnTrackingStarted(result ? *result : UnknownResult, TextArg(args, 1));
}

// https, or plain http to this machine only.
bool IsSafeEndpoint(const std::string& endpoint)
{
    // Compares without regard to case by lowering the endpoint's characters only; the prefix
    // itself must be written in lower case.
    auto startsWith = [&](std::string_view prefix) {
        if (endpoint.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(endpoint[i])) != prefix[i]) return false;
        return true;
    };
    if (startsWith("https://")) return true;
    if (!startsWith("http://")) return false;
    std::string rest = endpoint.substr(7);
    std::string host;
    if (!rest.empty() && rest.front() == '[') {
        // An IPv6 host contains colons, so it is cut after its closing bracket: "[::1]:8080" gives
        // "[::1]". Without a closing bracket the whole rest is taken, which then fails the
        // comparison.
        host = rest.substr(0, rest.find(']') == std::string::npos ? rest.size() : rest.find(']') + 1);
    } else {
        // Ends at the port or the path, whichever comes first. When neither is there both finds
        // give npos, and substr takes everything.
        host = rest.substr(0, std::min(rest.find(':'), rest.find('/')));
    }
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

void TrackCrossPromo(const char* what, const std::string& endpoint, const std::string& appId,
                     const ZuAppsFlyerManager::CrossPromoParameters& parameters, std::function<void(bool)> callback)
{
    // Copies of this lambda share the flag through the shared pointer, so the first outcome is the
    // one reported and later ones are dropped. An empty callback is accepted.
    auto once = [callback = std::move(callback), called = std::make_shared<bool>(false)](bool outcome) {
        if (*called) return;
        *called = true;
        if (callback) callback(outcome);
    };
    // A refusal is reported at once: the callback has run with false before this function returns.
    // The same holds for the endpoint check below.
    if (endpoint.empty()) {
        CustomDebug::Log(std::string("[AppsFlyer] No cross-promotion ") + what + " endpoint is set: nothing is sent");
        once(false);
        return;
    }
    if (!IsSafeEndpoint(endpoint)) {
        CustomDebug::LogWarning(std::string("[AppsFlyer] The cross-promotion ") + what +
                                " endpoint is neither https nor on this machine: nothing is sent");
        once(false);
        return;
    }
    // The app id is one path segment, whatever it holds.
    Analytics::AnalyticsPlatform::Get(endpoint, "/" + Engine::WebRequest::EscapeURL(appId), parameters,
                                      ZuAppsFlyerManager::CrossPromoTimeoutSeconds,
                                      [once](bool completed, std::int32_t code) mutable { once(completed && code == 200); });
}

} // namespace

Engine::Signal<AppsFlyerInitializationStatus>& ZuAppsFlyerManager::OnAppsFlyerInit()
{
    // Not deleted, like the state, so a callback that arrives late in the process still finds a
    // live signal.
    static auto* signal = new Engine::Signal<AppsFlyerInitializationStatus>();
    return *signal;
}

Engine::Signal<>& ZuAppsFlyerManager::OnConversionDataReceived()
{
    static auto* signal = new Engine::Signal<>();
    return *signal;
}

bool ZuAppsFlyerManager::IsInitializationStarted()
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.isInitializationStarted;
}

bool ZuAppsFlyerManager::IsConsentSpecified()
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.isConsentSpecified;
}

std::string ZuAppsFlyerManager::CampaignName()
{
    auto& s = TheState();
    std::lock_guard lock(s.mutex);
    return s.campaignName;
}

void ZuAppsFlyerManager::SetUserConsent(bool isConsentAvailable)
{
    CustomDebug::Log(WithValue(RequestedConsentFormat, BoolText(isConsentAvailable)));
    // The native call comes before the flag is set. An Initialize that sees the flag therefore
    // starts the SDK after consent has reached it, and if this call throws the flag stays unset.
    Analytics::AnalyticsPlatform::CallAppsFlyer(SetUserConsentMethod, {isConsentAvailable});
    {
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        s.isConsentSpecified = true;
    }
    CustomDebug::Log(WithValue(ConsentFormat, BoolText(isConsentAvailable)));
}

void ZuAppsFlyerManager::Initialize(const AppsFlyerSettings& settings, const std::string& deviceId)
{
    auto& s = TheState();
    bool start = false;
    {
        // Both flags are read and the start flag is written under one lock, so of two threads
        // calling at once only one goes on to the native start.
        std::lock_guard lock(s.mutex);
        if (s.isInitializationStarted) return;
        start = s.isConsentSpecified;
        // Without consent this stays false, so the refused call does not use up the one start.
        // With consent it is already true before the native call, and a callback arriving during
        // that call sees the start as begun.
        s.isInitializationStarted = start;
    }
    if (!start) {
        CustomDebug::LogError(MissingConsentMessage);
        Engine::Application::Quit(1);
        return;
    }
    // The log tells a missing key, "(none)", from one that is set without showing its value.
    CustomDebug::Log("[AppsFlyer] Initialize: developer key " + std::string(settings.DeveloperKey().empty() ? "(none)" : Masked) +
                     ", device id " + deviceId + ", debug " + BoolText(settings.IsDebugEnabled()));
    // Both proxies have the same type, so swapping them in the call below would still compile. The
    // campaign text would then reach OnTrackingArgs, which finds no int and reports UnknownResult.
    auto tracking = std::make_shared<NativeCallback>(&OnTrackingArgs);
    auto conversion = std::make_shared<NativeCallback>([](const JavaArgs& args) { OnGetConversionData(TextArg(args, 0)); });
    Analytics::AnalyticsPlatform::CallAppsFlyer(
        InitMethod, {settings.DeveloperKey(), deviceId, settings.IsDebugEnabled(), Engine::Sdk::JavaProxyPtr(tracking),
                     Engine::Sdk::JavaProxyPtr(conversion)});
}

void ZuAppsFlyerManager::Initialize(std::optional<bool> isDebug)
{
    // The settings are read and consent is checked when the id arrives, not when this is called.
    // If two requests are waiting, the start flag lets one of them through.
    Analytics::AnalyticsPlatform::RequestDeviceId(
        [isDebug](const std::string& id) { Initialize(ZuAppsFlyerSettings::GetAppsFlyerSettings(isDebug), id); });
}

void ZuAppsFlyerManager::LogRichEvent(const std::string& eventName, const std::optional<General::EventParameters>& parameters)
{
    // Absent parameters are not the same as an empty set: here the native side gets nulls, while
    // an empty set goes on below and sends 0 with two empty arrays.
    if (!parameters) {
        Analytics::AnalyticsPlatform::CallAppsFlyer(LogRichEventMethod, {eventName, std::int32_t{0}, std::monostate{}, std::monostate{}});
        return;
    }
    JavaStringArray names;
    JavaStringArray values;
    names.reserve(parameters->Count());
    values.reserve(parameters->Count());
    // The arrays run in parallel: names[i] belongs to values[i], and the count sent with them is
    // the length of both.
    for (const auto& [name, value] : *parameters) {
        names.emplace_back(name);
        values.emplace_back(value);
    }
    Analytics::AnalyticsPlatform::CallAppsFlyer(
        LogRichEventMethod, {eventName, static_cast<std::int32_t>(parameters->Count()), std::move(names), std::move(values)});
}

void ZuAppsFlyerManager::LogEvent(const std::string& eventName, const std::optional<std::string>& value)
{
    // LogEvent("TEST", "080") arrives natively as count 1, names {"af_param_1"} and values
    // {"080"}. An absent value still sends the parameter, so the count stays 1.
    LogRichEvent(eventName, General::EventParameters{{"af_param_1", value.value_or(std::string())}});
}

void ZuAppsFlyerManager::LogPurchase(const std::string& productName, const std::string& currencyCode, const std::string& price,
                                     const std::string& transactionId, const std::string& purchaseDataJson,
                                     const std::string& purchaseSignature, const std::string& publicKey)
{
    (void)transactionId;
    const Corvel::AndroidTarget target = Corvel::TargetSettings::StoreTarget();
    CustomDebug::Log("[AppsFlyer] LogPurchase: " + productName + ", " + price + " " + currencyCode + ", purchase data " +
                     Masked + ", signature " + Masked + ", public key " + Masked);
    switch (target) {
    case Corvel::AndroidTarget::GooglePlay:
        // The native order differs from this method's own: key, signature, data, currency, price.
        // All five are strings, so the compiler would not notice a swap.
        Analytics::AnalyticsPlatform::CallAppsFlyer(LogPurchaseMethod, {publicKey, purchaseSignature, purchaseDataJson, currencyCode, price});
        return;
    case Corvel::AndroidTarget::Amazon:
    case Corvel::AndroidTarget::Huawei:
        LogRichEvent("af_purchase", General::EventParameters{{"af_revenue", price}, {"af_currency", currencyCode}});
        return;
    default:
        // Thrown after the log line above, so an unsupported target still leaves a trace of the
        // purchase in the log.
        throw Engine::NotImplementedException("LogPurchase is not implemented for the store target " +
                                              std::to_string(static_cast<int>(target)));
    }
}

std::string ZuAppsFlyerManager::ZuAppsFlyerGetAppsFlyerUID()
{
    const JavaValue id = Analytics::AnalyticsPlatform::CallAppsFlyer(GetUserIdMethod);
    const auto* text = std::get_if<std::string>(&id);
    // An answer that is not a string, such as an empty one, becomes "", so callers cannot tell it
    // from an empty id.
    return text ? *text : std::string();
}

std::string ZuAppsFlyerManager::GetCampaignName()
{
    // Asks the native side on each call, whereas CampaignName() returns what the conversion
    // callback stored. The two can differ, for instance before that callback has come.
    const JavaValue name = Analytics::AnalyticsPlatform::CallAppsFlyer(GetCampaignNameMethod);
    const auto* text = std::get_if<std::string>(&name);
    return text ? *text : std::string();
}

void ZuAppsFlyerManager::SetCustomerUserId(const std::string& id)
{
    Analytics::AnalyticsPlatform::CallAppsFlyer(SetCustomerUserIdMethod, {id});
}

void ZuAppsFlyerManager::TrackCrossPromoImpression(const std::string& appId, const CrossPromoParameters& parameters,
                                                   std::function<void(bool)> callback)
{
    TrackCrossPromo("impression", ImpressionEndpoint(), appId, parameters, std::move(callback));
}

void ZuAppsFlyerManager::TrackCrossPromoClick(const std::string& appId, const CrossPromoParameters& parameters,
                                              std::function<void(bool)> callback)
{
    TrackCrossPromo("click", ClickEndpoint(), appId, parameters, std::move(callback));
}

// Read from the current build settings at each report; nothing is cached here.
std::string ZuAppsFlyerManager::ImpressionEndpoint() { return Corvel::BuildSettings::Current().xPromoImpressionEndpoint; }

std::string ZuAppsFlyerManager::ClickEndpoint() { return Corvel::BuildSettings::Current().xPromoClickEndpoint; }

void ZuAppsFlyerManager::OnTrackingStarted(int result, const std::string& errorDescription)
{
    // The switch only chooses the log line. Success and numbers outside the enum, such as
    // UnknownResult, are not logged here.
    switch (result) {
    case static_cast<int>(AppsFlyerInitializationStatus::None):
        CustomDebug::LogError(WithValue(StatusErrorFormat, "None"));
        break;
    case static_cast<int>(AppsFlyerInitializationStatus::Failed): CustomDebug::LogError(FailPrefix + errorDescription); break;
    case static_cast<int>(AppsFlyerInitializationStatus::Warning):
        CustomDebug::LogWarning(WarningPrefix + errorDescription);
        break;
    default: break;
    }
    // Emitted for every result, failures included. The enum has int as its fixed underlying type,
    // so an unlisted number such as -1 survives the cast, and handlers must be ready for it.
    OnAppsFlyerInit().Emit(static_cast<AppsFlyerInitializationStatus>(result));
}

void ZuAppsFlyerManager::OnGetConversionData(const std::string& result)
{
    {
        auto& s = TheState();
        std::lock_guard lock(s.mutex);
        // An empty string here may also mean that the native argument was missing or not text,
        // since TextArg turns both into "". In each case the default name is stored, so
        // CampaignName() is not empty after this.
        s.campaignName = result.empty() ? std::string(DefaultCampaignName) : result;
    }
    // Outside the lock on purpose of order: the campaign is stored first, and a handler can call
    // CampaignName(), which takes the same non-recursive mutex and would deadlock if it were still
    // held.
    OnConversionDataReceived().Emit();
}

} // namespace Modules::AppsFlyer
