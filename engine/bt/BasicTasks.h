// Small actions every tree needs: waiting for a while and idling.
#pragma once

#include "engine/bt/SharedVariable.h"
#include "engine/bt/Task.h"

namespace Engine::BT {

// Runs for `waitTime` seconds of scaled game time, then succeeds. Time spent while the
// tree is paused does not count.
class Wait : public Action {
public:
    SharedFloat waitTime = 1.0f;
    BRIM_FIELDS(waitTime)

    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnPause(bool paused) override;

private:
    float startTime_ = 0.0f;
    float pauseTime_ = 0.0f;
};

// Runs for ever (a branch that holds the tree until an abort takes it elsewhere).
class Idle : public Action {
public:
    TaskStatus OnUpdate() override { return TaskStatus::Running; }
};

} // namespace Engine::BT
