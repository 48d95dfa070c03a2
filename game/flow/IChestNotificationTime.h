// What the notifications need of the chest data: the local time at which the first chest
// in progress will be ready. The chest data service is the one source in the game.
#pragma once

#include "engine/core/DateTime.h"

namespace Brimrock::Flow {

class IChestNotificationTime {
public:
    virtual ~IChestNotificationTime() = default;
    // True with `unlockTime` = local now plus that chest's remaining time when a chest is
    // in progress; otherwise false and the minimum date.
    virtual bool HasProgressChestTimeForNotification(Engine::DateTime& unlockTime) = 0;
};

} // namespace Brimrock::Flow
