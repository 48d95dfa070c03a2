// com.zunkit.ZuActivity.ZuActivity: the activity's visibility callback, debug switch,
// toasts, native dialogs, update check and install referrer.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallZuActivity(NativeSimulator& sim)
{
    using T = JavaType;
    SimClass cls;
    cls.name = "com.zunkit.ZuActivity.ZuActivity";
    cls.methods["ZuActivityIsNeedToUpdate"] = {{}, T::Boolean, {}};
    cls.methods["ZuActivitySetCallbackChangeVisibleState"] = {
        {T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            s.SetCallback(NativeSimulator::VisibilitySlot, ProxyArg(args, 0));
            return {};
        }};
    cls.methods["ZuActivitySetDebugEnable"] = {{T::Boolean}, T::Void, {}};
    cls.methods["ZuActivityShowToast"] = {{T::String}, T::Void, {}};
    // Title, message, cancelable, labels[3], Positive, Negative and Neutral proxies, bold accept.
    cls.methods["ZuActivityShowPopup"] = {
        {T::String, T::String, T::Boolean, T::StringArray, T::Proxy, T::Proxy, T::Proxy, T::Boolean}, T::Void,
        [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // The dialog on screen now: its buttons replace the last dialog's.
            for (int i = 0; i < 3; ++i) s.SetCallback(NativeSimulator::PopupSlot(i), ProxyArg(args, 4 + static_cast<std::size_t>(i)));
            return {};
        }};
    cls.methods["ZuActivityGetIsReferrerInfoValid"] = {{}, T::Boolean, {}};
    cls.methods["ZuActivityGetReferrerScheme"] = {{}, T::String, {}};
    cls.methods["ZuActivityGetReferrerInfo"] = {{}, T::String, {}};
    cls.methods["ZuActivityGetReferrerString"] = {{}, T::String, {}};
    cls.methods["ZuActivityProcessReferrer"] = {{}, T::Void, {}};
    sim.AddClass(std::move(cls));

    sim.DeclareAnswer("ZuActivityIsNeedToUpdate", false);
    // No install referrer.
    sim.DeclareAnswer("ZuActivityGetIsReferrerInfoValid", false);
    sim.DeclareAnswer("ZuActivityGetReferrerScheme", std::string());
    sim.DeclareAnswer("ZuActivityGetReferrerInfo", std::string());
    sim.DeclareAnswer("ZuActivityGetReferrerString", std::string());
}

} // namespace Engine::Sdk::Internal
