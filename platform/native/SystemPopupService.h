// The native system popup without buttons.
// Do-nothing stand-in until the platform bridge arrives: it only remembers what it shows.
#pragma once

#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"

#include <string>

namespace Modules::Platform {

// An initialization-queue service (order -300, bound to ISystemPopupService).
class SystemPopupService final : public Engine::Object,
                                 public General::ISystemPopupService,
                                 public General::IInitializableService {
public:
    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete onComplete, OnError) override
    {
        if (onComplete) onComplete();
    }

    void ShowPopupWithoutButtons(const std::string& title, const std::string& message) override
    {
        title_ = title;
        message_ = message;
        isShown_ = true;
    }
    void HidePopupWithoutButtons() override { isShown_ = false; }

    bool IsShown() const { return isShown_; }
    const std::string& Title() const { return title_; }
    const std::string& Message() const { return message_; }

private:
    std::string title_;
    std::string message_;
    bool isShown_ = false;
};

} // namespace Modules::Platform
