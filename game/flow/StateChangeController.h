// The main scene's state machine: the current and previous state, and an exit and an
// enter notice on every change. The work of each state lives in its StateController.
//
// SetState checks nothing: any state may follow any state, the current one included
// (its exit and enter run again). Subscribers see the new State while exit handlers run.
// A change requested from inside a handler publishes its notices at once, inside the
// outer change; an exception of a handler goes to the caller of SetState. Main thread only.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "game/flow/EGameState.h"

#include <memory>

namespace Brimrock::Flow {

class IApplicationState;

class IStateChangeController {
public:
    virtual ~IStateChangeController() = default;
    // The state just entered.
    virtual Engine::ObservablePtr<EGameState> OnEnterState() = 0;
    // The state just left.
    virtual Engine::ObservablePtr<EGameState> OnExitState() = 0;
    virtual EGameState State() const = 0;
    virtual EGameState PreviousState() const = 0;
    virtual void SetState(EGameState newState) = 0;
};

class StateChangeController final : public Engine::Object,
                                    public IStateChangeController,
                                    public Engine::IInitializable,
                                    public Engine::IDisposable {
public:
    explicit StateChangeController(std::shared_ptr<IApplicationState> applicationState = nullptr);

    Engine::ObservablePtr<EGameState> OnEnterState() override { return onEnterState_->AsObservable(); }
    Engine::ObservablePtr<EGameState> OnExitState() override { return onExitState_->AsObservable(); }
    EGameState State() const override { return state_; }
    EGameState PreviousState() const override { return previousState_; }
    // PreviousState := State, State := newState, then the old state on OnExitState and
    // the new one on OnEnterState.
    void SetState(EGameState newState) override;

    void Initialize() override {}
    void Dispose() override { disposable_.Dispose(); }

private:
    std::shared_ptr<IApplicationState> applicationState_;
    Engine::SubjectPtr<EGameState> onEnterState_;
    Engine::SubjectPtr<EGameState> onExitState_;
    EGameState state_ = EGameState::None;
    EGameState previousState_ = EGameState::None;
    Engine::CompositeDisposable disposable_;
};

} // namespace Brimrock::Flow
