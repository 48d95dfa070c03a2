// A hero's kill combo: enemy deaths in quick succession, turned into extra attack damage.
// One counter per hero, owned by the hero's stats handler; every counter hears every enemy
// death, so each hero's combo counts the squad's kills.
//
//   idle      currentTime -1, count 0
//   running   each enemy death: count + 1, the timer back to ComboData.timer, UpdateCombo
//             published; each frame the timer runs down by the frame's scaled time, and
//             at 0 or below StopCombo(count) is published and the count goes back to 0
// A new counter starts with the timer at 0, so its first frame publishes StopCombo(0).
#pragma once

#include "engine/rx/Disposables.h"

#include <memory>
#include <vector>

namespace Brimrock::Data {
class ComboData;
}
namespace Brimrock::Services {
class ITimeService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class IStatsHandler;

class ComboCounter {
public:
    // Without combo data the record's defaults apply (2 s, multiplier 0).
    ComboCounter(std::shared_ptr<Data::ComboData> comboData, std::shared_ptr<Services::Events::IEventsService> events);
    ~ComboCounter();
    ComboCounter(const ComboCounter&) = delete;
    ComboCounter& operator=(const ComboCounter&) = delete;

    // The hero whose attack damage the combo multiplies.
    void InitStats(IStatsHandler* statsHandler) { stats_ = statsHandler; }
    // comboMultiplier x count / 100.
    float CalculateCombo() const;
    // The nearest integer (halves to even) to CalculateCombo() x the hero's attack damage;
    // saturates at the 32-bit range.
    int GetBaseDamageModifier() const;
    // Ends both subscriptions.
    void Dispose();

    int CurrentComboNumber() const { return currentComboNumber_; }
    float CurrentTime() const { return static_cast<float>(currentTime_); }

private:
    void OnEnemyDied();
    void OnFrame();

    std::shared_ptr<Data::ComboData> comboData_;
    int currentComboNumber_ = 0;
    std::shared_ptr<Services::Events::IEventsService> events_;
    std::shared_ptr<Services::ITimeService> time_;
    // Seconds left. Run down in double precision: single-precision frame times summed in
    // single precision would leave a 2 s timer a hair above 0 after 2 s of frames.
    double currentTime_ = 0.0;
    IStatsHandler* stats_ = nullptr;
    std::vector<Engine::DisposablePtr> disposables_;
};

} // namespace Brimrock::Character
