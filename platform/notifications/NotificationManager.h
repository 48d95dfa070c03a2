// The local-notification manager that the game's start-up switches on and initializes.
//
// Least version: it records the switch and the start and schedules nothing; the
// notification rules, the platform layer and its preference come with the notifications
// module.
#pragma once

#include "framework/startup/ModuleContracts.h"

namespace Modules::Notifications {

class NotificationManager final : public Engine::Object, public General::INotificationManager {
public:
    // The process-wide manager, made on first use.
    static NotificationManager& Instance();
    // A fresh manager (tests only).
    static void ResetForTests();

    bool AreNotificationsEnabled() const { return areNotificationsEnabled_; }
    void SetAreNotificationsEnabled(bool value) { areNotificationsEnabled_ = value; }

    void Initialize();
    bool IsInitialized() const { return initializeCount_ > 0; }
    int InitializeCount() const { return initializeCount_; }

private:
    bool areNotificationsEnabled_ = true;
    int initializeCount_ = 0;
};

} // namespace Modules::Notifications
