/*
 * Counts enemy deaths that follow each other within a time window and turns the count into bonus
 * damage. Each death raises the count and restarts the window; a per-frame subscription runs the
 * window down, announces the end and clears the count. Dispose drops both subscriptions, which
 * capture the raw object pointer.
 */
#include "game/characters/stats/ComboCounter.h"

#include "engine/rx/Observable.h"
#include "game/characters/IStatsHandler.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/services/core/ITimeService.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

namespace {
// ComboData's own defaults.
constexpr float DefaultTimer = 2.0f;
} // namespace

ComboCounter::ComboCounter(std::shared_ptr<Data::ComboData> comboData,
                           std::shared_ptr<Services::Events::IEventsService> events)
    : comboData_(std::move(comboData)), events_(std::move(events))
{
    // Without an events service nothing is subscribed, so OnEnemyDied and OnFrame can use events_
    // unchecked.
    if (!events_) return;
    time_ = Services::ServicesHub::Instance().TimeService();
    disposables_.push_back(events_->CharacterEvents().CharacterDied()->Subscribe([this](ICharacterManager* died) {
        // The cast gives null for a null character and for one that is no enemy, so neither
        // counts.
        if (dynamic_cast<EnemyManager*>(died)) OnEnemyDied();
    }));
    disposables_.push_back(Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) {
        // A negative time means no combo is running.
        if (currentTime_ >= 0.0) OnFrame();
    }));
}

ComboCounter::~ComboCounter() { Dispose(); }

void ComboCounter::Dispose()
{
    for (auto& disposable : disposables_) disposable->Dispose();
    disposables_.clear();
}

float ComboCounter::CalculateCombo() const
{
    const float multiplier = comboData_ ? comboData_->ComboMultiplier() : 0.0f;
    return multiplier * static_cast<float>(currentComboNumber_) / 100.0f;
}

// With a multiplier of 5, a count of 4 and an attack of 50, the combo is 5 * 4 / 100 = 0.2 and the
// bonus is 10. Without stats it is 0.
int ComboCounter::GetBaseDamageModifier() const
{
    const int attack = stats_ ? stats_->AttackDamage() : 0;
    return RoundToInt32(CalculateCombo() * static_cast<float>(attack));
}

void ComboCounter::OnEnemyDied()
{
    ++currentComboNumber_;
    // The window is set back to its full length; time left from the previous death is not added.
    currentTime_ = comboData_ ? comboData_->Timer() : DefaultTimer;
    events_->ComboEvents().UpdateCombo(currentComboNumber_, static_cast<float>(currentTime_), GetBaseDamageModifier());
}

void ComboCounter::OnFrame()
{
    currentTime_ -= time_ ? time_->DeltaTime() : 0.0f;
    if (currentTime_ > 0.0) return;
    // Going below zero stops the frame step, so the end is announced once per combo.
    currentTime_ = -1.0;
    // The final count is sent before it is cleared.
    events_->ComboEvents().StopCombo(currentComboNumber_);
    currentComboNumber_ = 0;
}

} // namespace Brimrock::Character
