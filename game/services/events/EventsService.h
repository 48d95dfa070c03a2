// The game's event bus as the services hub builds it: the eleven families, made by the
// constructor in slot order and kept for the bus's life.
#pragma once

#include "engine/types/Object.h"
#include "game/services/events/IEventsService.h"

namespace Brimrock::Services::Events {

class EventsService final : public Engine::Object, public IEventsService {
public:
    EventsService() = default;

    Events::LevelEvents& LevelEvents() override { return levelEvents_; }
    Events::CharacterExperienceEvents& CharacterExperienceEvents() override { return characterExperienceEvents_; }
    Events::InputEvents& InputEvents() override { return inputEvents_; }
    Events::PlayerEvents& PlayerEvents() override { return playerEvents_; }
    Events::CharacterEvents& CharacterEvents() override { return characterEvents_; }
    Events::CharacterUltimateEvents& CharacterUltimateEvents() override { return characterUltimateEvents_; }
    Events::MessageEvents& MessageEvents() override { return messageEvents_; }
    Events::ComboEvents& ComboEvents() override { return comboEvents_; }
    Events::BulletsEvents& BulletsEvents() override { return bulletsEvents_; }
    Events::IndicatorEvents& IndicatorEvents() override { return indicatorEvents_; }
    Events::AnalyticsEvent& AnalyticsEvent() override { return analyticsEvent_; }

private:
    // Declared in slot order, so they are made in that order.
    Events::LevelEvents levelEvents_;
    Events::CharacterExperienceEvents characterExperienceEvents_;
    Events::InputEvents inputEvents_;
    Events::PlayerEvents playerEvents_;
    Events::CharacterEvents characterEvents_;
    Events::CharacterUltimateEvents characterUltimateEvents_;
    Events::MessageEvents messageEvents_;
    Events::ComboEvents comboEvents_;
    Events::BulletsEvents bulletsEvents_;
    Events::IndicatorEvents indicatorEvents_;
    Events::AnalyticsEvent analyticsEvent_;
};

} // namespace Brimrock::Services::Events
