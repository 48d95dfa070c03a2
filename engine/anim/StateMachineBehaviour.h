// Behaviours placed on animator states: called when the state is entered, on every
// animator step while it plays, and when it is left. Register a game's behaviour with
// BRIM_RECORD(..., .Base<Engine::StateMachineBehaviour>()) so a controller can name it;
// its serialised fields (BRIM_FIELDS) come from the controller's JSON. Every animator has
// its own behaviour objects.
#pragma once

#include "engine/types/Object.h"

namespace Engine {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour : public Object {
public:
    virtual void OnStateEnter(Animator* /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
    virtual void OnStateUpdate(Animator* /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
    virtual void OnStateExit(Animator* /*animator*/, const AnimatorStateInfo& /*stateInfo*/, int /*layerIndex*/) {}
    // False for a behaviour with nothing to do on its state's steps: its OnStateUpdate is
    // never called, and a state holding only such behaviours plays on without a callback
    // pass (their enter and exit still call in).
    virtual bool UpdatesEachStep() const { return true; }

    template <class V>
    void VisitFields(V&) {}
};

} // namespace Engine
