// Configuration steps for one configuration object, applied later one after another;
// each asynchronous step is awaited before the next begins.
//
//   ConfigurationQueue<Settings> queue;
//   queue.Add([](Settings& s) -> Engine::Task<void> { co_await LoadAsync(s); });
//   queue.Add([](Settings& s) { s.ready = true; });
//   co_await queue.Process(settings);
//
// Processing consumes the queue: each step runs once, steps added while it runs join the
// same run, and a step that throws (or whose task faults) ends it with that error, the
// steps behind it left queued for the next Process. Main thread; the queue and the
// object must outlive the returned task.
#pragma once

#include "engine/threading/Task.h"

#include <concepts>
#include <deque>
#include <functional>
#include <type_traits>

namespace Corvel {

template <class T>
class ConfigurationQueue {
public:
    using Step = std::function<Engine::Task<void>(T&)>;

    // An asynchronous step (T& -> Task<void>) or a plain action (T& -> void).
    template <class F>
        requires std::invocable<F&, T&>
    void Add(F step)
    {
        if constexpr (std::is_same_v<std::invoke_result_t<F&, T&>, Engine::Task<void>>) {
            queue_.push_back(Step(std::move(step)));
        } else {
            queue_.push_back([action = std::move(step)](T& config) mutable {
                action(config);
                return Engine::Task<void>::CompletedTask();
            });
        }
    }

    // Completes once the queue is empty.
    Engine::Task<void> Process(T& config)
    {
        while (!queue_.empty()) {
            Step step = std::move(queue_.front());
            queue_.pop_front();
            co_await step(config);
        }
    }

    std::size_t Count() const { return queue_.size(); }

private:
    std::deque<Step> queue_;
};

} // namespace Corvel
