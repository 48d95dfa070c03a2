// The facade of the makers' native activity (com.zunkit.ZuActivity.ZuActivity): the
// application's visibility, native dialogs and toasts, the update check and the install
// referrer. Any thread may call; Java errors propagate.
//
// Visibility: the first subscriber (the first after the list ran empty) registers a new
// native callback; removing subscribers leaves the registration in place. A report that
// the application went to the background (false) runs the subscribers on the main
// thread, in the order they subscribed, before the report returns: a report from another
// thread waits for them there, at most BackgroundSwitchWaitSeconds. A report that it is
// visible again (true) runs them on the main thread's next frame (PendingVisibleReports
// counts those still waiting). Reports while nobody subscribes are dropped.
#pragma once

#include "engine/core/Signal.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ZunKit {

enum class ButtonIndex : std::int32_t { Positive = 0, Negative = 1, Neutral = 2 };
inline constexpr int ButtonIndexCount = 3;

// One button of a native dialog.
struct ZuAndroidButtonOnPopup {
    std::string label;
    std::function<void()> clickCallback;
    ButtonIndex index = ButtonIndex::Positive;
};

class ZuActivity {
public:
    static constexpr std::string_view TypeName = "ZuActivity";

    static constexpr const char* MethodIsNeedToUpdate = "ZuActivityIsNeedToUpdate";
    static constexpr const char* MethodSetCallbackChangeVisibleState = "ZuActivitySetCallbackChangeVisibleState";
    static constexpr const char* MethodSetDebugEnable = "ZuActivitySetDebugEnable";
    static constexpr const char* MethodShowToast = "ZuActivityShowToast";
    static constexpr const char* MethodShowPopup = "ZuActivityShowPopup";
    static constexpr const char* MethodGetIsReferrerInfoValid = "ZuActivityGetIsReferrerInfoValid";
    static constexpr const char* MethodGetReferrerScheme = "ZuActivityGetReferrerScheme";
    static constexpr const char* MethodGetReferrerInfo = "ZuActivityGetReferrerInfo";
    static constexpr const char* MethodGetReferrerString = "ZuActivityGetReferrerString";
    static constexpr const char* MethodProcessReferrer = "ZuActivityProcessReferrer";

    // How long a native thread that reports the switch to the background waits for the
    // subscribers to run on the main thread.
    static constexpr double BackgroundSwitchWaitSeconds = 2.0;

    static bool IsNeedUpdate();

    // OnChangeVisibleState: subscribers get `visible`.
    static Engine::SignalToken AddOnChangeVisibleState(std::function<void(bool)> subscriber);
    static bool RemoveOnChangeVisibleState(Engine::SignalToken token);
    static std::size_t OnChangeVisibleStateCount();
    // The target of the native visibility callback.
    static void InvokeOnChangeVisibleState(bool isVisible);
    // Reports of a return to the front whose subscribers have not run yet.
    static int PendingVisibleReports();

    static void SetDebugEnable(bool value);
    static void ShowToast(const std::string& text);
    // Labels and click proxies go to the slots of their ButtonIndex (a later button of the
    // same index replaces an earlier one, other indexes are skipped); empty slots pass
    // null. No buttons: a dialog without buttons.
    static void ShowPopup(const std::string& title, const std::string& message, bool isCancelable,
                          const std::vector<ZuAndroidButtonOnPopup>& buttons, bool isBoldAcceptButton);

    static bool IsReferrerInfoValid();
    static std::string ReferrerScheme();
    static std::string ReferrerInfo();
    static std::string ReferrerString();
    static void ProcessReferrer();
};

// The facade of com.zunkit.Utilities.Utilities (manifest reads, advertising ids).
class Utilities {
public:
    static constexpr std::string_view TypeName = "Utilities";
};

} // namespace ZunKit
