// The runtime's decorators. In a tree asset: {"$type": "Repeater", "count": 3,
// "child": {...}}. Decorators that run their child again do so on the next evaluation,
// never twice within one, so a child that finishes at once cannot stall a frame.
#pragma once

#include "engine/bt/Task.h"

namespace Engine::BT {

// Swaps Success and Failure; Running passes through.
class Inverter : public Decorator {
public:
    TaskStatus OnUpdate() override;
};

// Runs its child `count` times (or for ever), reporting the child's last result; with
// endOnFailure it stops at the first failure and fails.
class Repeater : public Decorator {
public:
    int count = 1;
    bool repeatForever = false;
    bool endOnFailure = false;
    BRIM_FIELDS(count, repeatForever, endOnFailure)

    void OnStart() override;
    TaskStatus OnUpdate() override;

private:
    int runs_ = 0;
    TaskStatus last_ = TaskStatus::Success;
};

// Runs its child again until it fails, then fails.
class UntilFailure : public Decorator {
public:
    TaskStatus OnUpdate() override;
};

// Runs its child again until it succeeds, then succeeds.
class UntilSuccess : public Decorator {
public:
    TaskStatus OnUpdate() override;
};

// Reports Success (ReturnSuccess) or Failure (ReturnFailure) once the child finished.
class ReturnSuccess : public Decorator {
public:
    TaskStatus OnUpdate() override;
};
class ReturnFailure : public Decorator {
public:
    TaskStatus OnUpdate() override;
};

} // namespace Engine::BT
