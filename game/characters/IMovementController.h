// A character's mover, shared by the hero and the enemy movers. What the managers use of
// it so far: the reports that an aim blocks the character, which the manager writes to its
// IsBlocked. The movers themselves, and the rest of the contract (speeds, movement and
// freeze states, speed percentages, walking to a point), come with the movement code.
#pragma once

#include "game/services/events/EventKinds.h"

namespace Brimrock::Character {

class IMovementController {
public:
    virtual ~IMovementController() = default;

    // Slots 0 and 1: add and remove handlers of the blocked-by-aim report.
    virtual Services::Events::Listeners<bool>& OnBlockedByAim() = 0;
};

} // namespace Brimrock::Character
