// The game's event bus: a holder of the eleven event families. Publishers and receivers
// meet only here; each family lives as long as the bus.
#pragma once

#include "game/services/events/AnalyticsEvents.h"
#include "game/services/events/CharacterEvents.h"
#include "game/services/events/FeedbackEvents.h"
#include "game/services/events/InputEvents.h"
#include "game/services/events/LevelEvents.h"
#include "game/services/events/PlayerEvents.h"
#include "game/services/events/ProgressEvents.h"

namespace Brimrock::Services::Events {

class IEventsService {
public:
    virtual ~IEventsService() = default;

    // In slot order; each returns the same family object for the bus's whole life.
    virtual Events::LevelEvents& LevelEvents() = 0;
    virtual Events::CharacterExperienceEvents& CharacterExperienceEvents() = 0;
    virtual Events::InputEvents& InputEvents() = 0;
    virtual Events::PlayerEvents& PlayerEvents() = 0;
    virtual Events::CharacterEvents& CharacterEvents() = 0;
    virtual Events::CharacterUltimateEvents& CharacterUltimateEvents() = 0;
    virtual Events::MessageEvents& MessageEvents() = 0;
    virtual Events::ComboEvents& ComboEvents() = 0;
    virtual Events::BulletsEvents& BulletsEvents() = 0;
    virtual Events::IndicatorEvents& IndicatorEvents() = 0;
    virtual Events::AnalyticsEvent& AnalyticsEvent() = 0;
};

} // namespace Brimrock::Services::Events
