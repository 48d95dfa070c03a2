// The application's life as the game reads it: going to the background and back (a
// focus loss and a pause each publish, so one trip may publish twice), quitting, and
// whether the network can be reached. Bound once in the project context.
#pragma once

#include "engine/core/Signal.h"
#include "engine/di/Contracts.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Unit.h"
#include "engine/types/Object.h"

namespace Brimrock::Flow {

class IApplicationState {
public:
    virtual ~IApplicationState() = default;
    // True when the application goes to the background or loses focus, false when it
    // comes back.
    virtual Engine::ObservablePtr<bool> OnApplicationPause() = 0;
    virtual Engine::ObservablePtr<Engine::Unit> OnApplicationQuit() = 0;
    // The last value published on OnApplicationPause; false at start.
    virtual bool IsPaused() const = 0;
    // False only when the engine reports no reachability at all.
    virtual bool HasInternet() const = 0;
};

class ApplicationState final : public Engine::Object,
                               public IApplicationState,
                               public Engine::IInitializable,
                               public Engine::IDisposable {
public:
    ApplicationState();
    ~ApplicationState() override;

    Engine::ObservablePtr<bool> OnApplicationPause() override { return onApplicationPause_->AsObservable(); }
    Engine::ObservablePtr<Engine::Unit> OnApplicationQuit() override { return onApplicationQuit_->AsObservable(); }
    bool IsPaused() const override { return isPaused_; }
    bool HasInternet() const override;

    // Follows the engine's focus, pause and quitting events until Dispose.
    void Initialize() override;
    void Dispose() override;

private:
    void Publish(bool isPaused);

    Engine::SubjectPtr<bool> onApplicationPause_;
    Engine::SubjectPtr<Engine::Unit> onApplicationQuit_;
    bool isPaused_ = false;
    Engine::SignalToken focusToken_ = 0;
    Engine::SignalToken pauseToken_ = 0;
    Engine::SignalToken quitToken_ = 0;
};

} // namespace Brimrock::Flow
