// The runtime's composites. In a tree asset: {"$type": "Sequence", "abortType": 2,
// "children": [...]}. Every composite runs as many children as it can within one
// evaluation: a child that finishes hands over to the next one at once.
#pragma once

#include "engine/bt/Task.h"

#include <vector>

namespace Engine::BT {

// Runs its children in order; fails at the first failure, succeeds when all succeeded
// (an empty sequence succeeds). A running child is resumed on the next evaluation.
class Sequence : public Composite {
public:
    void OnStart() override { current_ = 0; }
    TaskStatus OnUpdate() override;
    void OnConditionalAbort(std::size_t index) override;

private:
    std::size_t current_ = 0;
};

// Runs its children in order until one succeeds; fails when all failed (an empty
// selector fails).
class Selector : public Composite {
public:
    void OnStart() override { current_ = 0; }
    TaskStatus OnUpdate() override;
    void OnConditionalAbort(std::size_t index) override;

private:
    std::size_t current_ = 0;
};

// Runs all children side by side, each once per evaluation until it finishes. Fails at
// the first failure (ending the children still running); succeeds when all succeeded.
class Parallel : public Composite {
public:
    void OnStart() override;
    TaskStatus OnUpdate() override;
    void OnConditionalAbort(std::size_t index) override;

protected:
    // The status that ends the parallel at once, and the one it reports when every child
    // finished the other way.
    virtual TaskStatus Decisive() const { return TaskStatus::Failure; }

private:
    std::vector<TaskStatus> results_;
};

// A parallel that succeeds at the first success and fails when all failed.
class ParallelSelector : public Parallel {
protected:
    TaskStatus Decisive() const override { return TaskStatus::Success; }
};

} // namespace Engine::BT
