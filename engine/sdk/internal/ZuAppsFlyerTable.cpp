// com.zunkit.ZuAppsFlyer.ZuAppsFlyer: the attribution SDK behind the makers' library:
// consent, the start with its two callbacks, rich events, purchases, the SDK's user id,
// the campaign name and the customer id.
//
// The start ("ZuAppsFlyerInit") later calls its tracking proxy with OnCallback(result,
// "") on the native thread, the result from the answer "ZuAppsFlyerInit" (1 unless told:
// 0, 2, 3, any other value, which then reaches the proxy in that shape, or "silent" for
// no report at all), then its conversion-data proxy with OnCallback("").
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

namespace {

constexpr const char* SilentStart = "silent";

// The answer of a start that never reports.
bool IsSilent(const JavaValue& answer)
{
    const auto* text = std::get_if<std::string>(&answer);
    return text && *text == SilentStart;
}

} // namespace

void InstallZuAppsFlyer(NativeSimulator& sim)
{
    using T = JavaType;
    SimClass cls;
    cls.name = "com.zunkit.ZuAppsFlyer.ZuAppsFlyer";
    cls.methods["ZuAppsFlyerSetUserConsent"] = {{T::Boolean}, T::Void, {}};
    // Developer key, device id, debug flag, tracking-started proxy, conversion-data proxy.
    SimMethod init{{T::String, T::String, T::Boolean, T::Proxy, T::Proxy}, T::Void, {}};
    init.body = [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
        const JavaValue result = s.Answer("ZuAppsFlyerInit");
        if (IsSilent(result)) return {};
        // The SDK reports from its own thread, after the call has returned.
        if (JavaProxyPtr tracking = ProxyArg(args, 3))
            s.RunOnNativeThread([tracking, result] { tracking->Invoke(NativeSimulator::CallbackMethod, {result, std::string()}); });
        if (JavaProxyPtr conversion = ProxyArg(args, 4))
            s.RunOnNativeThread([conversion] { conversion->Invoke(NativeSimulator::CallbackMethod, {std::string()}); });
        return {};
    };
    cls.methods["ZuAppsFlyerInit"] = std::move(init);
    // Event name, parameter count, names, values (null arrays without parameters).
    cls.methods["ZuAppsFlyerLogRichEvent"] = {{T::String, T::Int, T::StringArray, T::StringArray}, T::Void, {}};
    // Store public key, purchase signature, purchase JSON, currency code, price.
    cls.methods["ZuAppsFlyerLogPurchase"] = {{T::String, T::String, T::String, T::String, T::String}, T::Void, {}};
    // The key and the purchase data stay out of printed records.
    cls.secretArguments["ZuAppsFlyerInit"] = {0};
    cls.secretArguments["ZuAppsFlyerLogPurchase"] = {0, 1, 2};
    cls.methods["ZuAppsFlyerGetUserID"] = {{}, T::String, {}};
    cls.methods["ZuAppsFlyerGetCampaignName"] = {{}, T::String, {}};
    cls.methods["ZuAppsFlyerSetCustomerUserId"] = {{T::String}, T::Void, {}};
    sim.AddClass(std::move(cls));

    sim.DeclareOpenAnswer("ZuAppsFlyerInit", std::int32_t{1});
    // An id of the form the SDK gives an installation: milliseconds, then 19 digits.
    sim.DeclareAnswer("ZuAppsFlyerGetUserID", std::string("1735689600123-8104953312749018462"));
    sim.DeclareAnswer("ZuAppsFlyerGetCampaignName", std::string());
}

} // namespace Engine::Sdk::Internal
