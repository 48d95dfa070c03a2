// The service face of the native system popups: an initialization-queue service (order
// -300, bound to ISystemPopupService, no dependencies) whose start initializes
// ZuSystemPopupManager and which hands each popup to it. The regional availability gate
// shows its popup without buttons through it.
#pragma once

#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"

#include <string>

namespace Modules::Platform {

class SystemPopupService final : public Engine::Object,
                                 public General::ISystemPopupService,
                                 public General::IInitializableService {
public:
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;

    void ShowPopupWithoutButtons(const std::string& title, const std::string& message) override;
    void HidePopupWithoutButtons() override;
    void ShowPopUp(const std::string& title, const std::string& message, const std::string& buttonTitle,
                   std::function<void()> callback) override;
    // The second button is bold.
    void ShowPopUpWithTwoButtons(const std::string& title, const std::string& message, const std::string& firstButtonTitle,
                                 const std::string& secondButtonTitle, std::function<void()> firstButtonCallback,
                                 std::function<void()> secondButtonCallback, bool isVerticalLayout) override;
};

} // namespace Modules::Platform
