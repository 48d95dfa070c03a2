// Turns two quick presses on the game field into a double click: the first press opens
// a 200 ms window, a second press inside it closes the window and publishes the double
// click. The window is a main-thread timer on the engine's real-time clock, so the press
// handler and the window's end never race.
#pragma once

#include "engine/core/Component.h"

#include <memory>
#include <optional>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class DoubleClick : public Engine::MonoBehaviour {
public:
    static constexpr double IntervalSeconds = 0.2;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    // Ends a window whose time is over (the timer's elapsed moment).
    void Update() override;

    // Whether the window for a second press is open.
    bool IsWaiting() const;

private:
    void OnPointerDown();
    void StopTimer() { timerStartedAt.reset(); }

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::optional<double> timerStartedAt; // real-time seconds; empty while stopped
    bool listening = false;
};

} // namespace Brimrock::Ui
