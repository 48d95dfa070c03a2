/*
 * Keeps one shared manager and counts its initializations. Instance makes the manager when none is
 * held, and ResetForTests drops it so that the next Instance starts again with a count of zero.
 */
#include "platform/notifications/NotificationManager.h"

#include "engine/types/TypeRegistry.h"

#include <memory>

namespace Modules::Notifications {

namespace {

std::shared_ptr<NotificationManager>& Current()
{
    static std::shared_ptr<NotificationManager> manager;
    return manager;
}

} // namespace

NotificationManager& NotificationManager::Instance()
{
    if (!Current()) Current() = std::make_shared<NotificationManager>();
    return *Current();
}

// References taken from Instance() earlier must not be used after this.
void NotificationManager::ResetForTests() { Current().reset(); }

void NotificationManager::Initialize() { ++initializeCount_; }

} // namespace Modules::Notifications

BRIM_TYPE(Modules::Notifications::NotificationManager, "Modules.Notifications",
          .Implements<Modules::General::INotificationManager>())
