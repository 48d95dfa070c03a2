// The system popups of the makers' native library. On Android only the popup without
// buttons reaches the native side (a dialog that cannot be cancelled, closed by the
// library); the others check the start and do nothing. Callbacks handed in wait under a
// new id until the native side reports that id back once.
//
//   ZuSystemPopupManager::Initialize();                 // SystemPopupService's start
//   ZuSystemPopupManager::ShowPopupWithoutButtons("Error", "Sorry, ...");
//
// Any thread may call.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ZunKit {

class ZuSystemPopupManager {
public:
    static constexpr const char* NoSystemPopupManagerText = "ZuSystemPopupManager: You need to Initialize() it first!";
    // The shape of the native callback that reports a callback id back.
    using ZuSystemPopupManagerDelegate = void (*)(const char* callbackName);

    static void Initialize();
    static bool IsInitialized();

    // Each fails with Engine::InvalidOperationException (NoSystemPopupManagerText) before
    // Initialize, and shows nothing then. A missing title or message shows as empty text.
    static void ShowPopupWithoutButtons(const std::optional<std::string>& title, const std::optional<std::string>& message);
    static void HidePopupWithoutButtons();
    static void ShowPopUp(const std::optional<std::string>& title, const std::optional<std::string>& message,
                          const std::optional<std::string>& buttonTitle, std::function<void()> callback);
    static void ShowPopUpWithTwoButtons(const std::optional<std::string>& title, const std::optional<std::string>& message,
                                        const std::optional<std::string>& firstButtonTitle,
                                        const std::optional<std::string>& secondButtonTitle,
                                        std::function<void()> firstButtonCallback,
                                        std::function<void()> secondButtonCallback, bool isVerticalLayout,
                                        bool isSecondButtonBold);

    // A missing text logs "Provided value is null" and becomes "".
    static std::string CheckText(const std::optional<std::string>& value);
    // No callback: "". Otherwise a new id (a GUID, lower case with hyphens) under which
    // the callback waits.
    static std::string CheckCallback(std::function<void()> callback);
    // The native side reports an id back: a waiting callback runs once and is forgotten;
    // an unknown or empty id does nothing.
    static void PopUpManagerCallback(const std::string& callbackName);
    static std::size_t WaitingCallbackCount();

    // Not started, no callbacks waiting (tests; the runtime's shutdown does it too).
    static void ResetForTests();
};

} // namespace ZunKit
