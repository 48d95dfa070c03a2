/*
 * Hands popup requests on to the static functions of ZuSystemPopupManager and keeps no state of
 * its own. Startup is synchronous: the manager is initialized and the completion callback has run
 * by the time InitializeService returns. Texts and layout pass through unchanged, while button
 * callbacks are moved on, so ownership of them leaves this class with the call.
 */
#include "platform/native/SystemPopupService.h"

#include "engine/types/TypeRegistry.h"
#include "platform/native/ZuSystemPopupManager.h"

namespace Modules::Platform {

using ZunKit::ZuSystemPopupManager;

void SystemPopupService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete onCompleteCallback,
                                           OnError)
{
    ZuSystemPopupManager::Initialize();
    // Reached only when Initialize returned normally; an exception from it goes to the caller and
    // completion is not reported. An empty callback is skipped because calling an empty
    // std::function throws.
    if (onCompleteCallback) onCompleteCallback();
}

void SystemPopupService::ShowPopupWithoutButtons(const std::string& title, const std::string& message)
{
    ZuSystemPopupManager::ShowPopupWithoutButtons(title, message);
}

void SystemPopupService::HidePopupWithoutButtons() { ZuSystemPopupManager::HidePopupWithoutButtons(); }

void SystemPopupService::ShowPopUp(const std::string& title, const std::string& message, const std::string& buttonTitle,
                                   std::function<void()> callback)
{
    ZuSystemPopupManager::ShowPopUp(title, message, buttonTitle, std::move(callback));
}

void SystemPopupService::ShowPopUpWithTwoButtons(const std::string& title, const std::string& message,
                                                 const std::string& firstButtonTitle, const std::string& secondButtonTitle,
                                                 std::function<void()> firstButtonCallback,
                                                 std::function<void()> secondButtonCallback, bool isVerticalLayout)
{
    // The service interface has no parameter for the last argument, so the emphasis is the same
    // for each two-button popup shown through it.
    ZuSystemPopupManager::ShowPopUpWithTwoButtons(title, message, firstButtonTitle, secondButtonTitle,
                                                  std::move(firstButtonCallback), std::move(secondButtonCallback),
                                                  isVerticalLayout, true);
}

} // namespace Modules::Platform

BRIM_TYPE(Modules::Platform::SystemPopupService, "Modules.Platform",
          .Implements<Modules::General::ISystemPopupService, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(-300, Engine::TypeOf<Modules::General::ISystemPopupService>())))
