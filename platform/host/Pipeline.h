// A small asynchronous pipeline: an ordered queue of tasks that share a context object
// and run one after another, each deciding by its run case whether it still runs after
// an earlier failure or a cancellation.
//
//   auto pipeline = PipelineBuilder<Order>::Create(order).AddTask(validate).AddTask(charge).Build();
//   PipelineStatus status = co_await pipeline->ExecuteAsync();
//
// A task's exception never ends a pipeline: it is logged, registered and counts as a
// failure. Only Failed marks the pipeline; the OnSuccess bit is never consulted, so with
// no failure and no cancellation every task runs. A Prepare that throws leaves the run at
// once, the pipeline staying Running with a faulted task. Awaits resume on the main
// thread; the pipeline keeps itself and its context alive while it runs.
#pragma once

#include "engine/log/Debug.h"
#include "engine/threading/Task.h"
#include "engine/types/Exceptions.h"
#include "engine/types/Object.h"
#include "platform/host/AggregateException.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <vector>

namespace Corvel::Pipeline {

enum class PipelineStatus : std::int32_t { None = 0, WaitingToRun = 1, Running = 2, Succeeded = 3, Failed = 4, Canceled = 5 };

// Bit flags.
enum class PipelineTaskRunCase : std::int32_t { None = 0, OnSuccess = 1, OnFailure = 2, OnCancel = 4, Always = 7 };

inline bool HasFlag(PipelineTaskRunCase value, PipelineTaskRunCase flag)
{
    return (static_cast<std::int32_t>(value) & static_cast<std::int32_t>(flag)) != 0;
}

enum class PipelineTaskStatus : std::int32_t { None = 0, Succeeded = 1, Failed = 2, Canceled = 3 };

// Marker of context objects.
class IPipelineContext {
public:
    virtual ~IPipelineContext() = default;
};

class NullPipelineContext final : public IPipelineContext {};

class IPipeline {
public:
    virtual ~IPipeline() = default;
    virtual PipelineStatus Status() const = 0;
    virtual bool IsCompleted() const = 0;
    virtual bool IsCancellationRequested() const = 0;
    virtual bool HasFailedTasks() const = 0;
    virtual void RegisterException(std::exception_ptr exception) = 0;
    // Only asks: the tasks that come later see it by their run case.
    virtual void Cancel() = 0;
};

template <class TContext>
class IPipelineOf : public virtual IPipeline {
public:
    virtual TContext& Context() const = 0;
};

class IExecutablePipeline : public virtual IPipeline {
public:
    // The final status.
    virtual Engine::Task<PipelineStatus> ExecuteAsync() = 0;
};

// A task of a pipeline of type TPipeline over a TContext. The pipeline never reads Status.
template <class TContext, class TPipeline = IPipeline>
class IPipelineTask {
public:
    virtual ~IPipelineTask() = default;
    virtual PipelineTaskRunCase RunCase() const = 0;
    virtual PipelineTaskStatus Status() const = 0;
    // Called on every queued task before the first one runs.
    virtual void Prepare(TPipeline& pipeline) = 0;
    virtual Engine::Task<PipelineTaskStatus> ExecuteAsync(TPipeline& pipeline, TContext& context) = 0;
};

template <class TContext>
using PipelineTaskPtr = std::shared_ptr<IPipelineTask<TContext>>;
template <class TContext>
using PipelineTaskQueue = std::deque<PipelineTaskPtr<TContext>>;

class PipelineBase : public Engine::Object, public IExecutablePipeline {
public:
    PipelineStatus Status() const override { return status_; }
    bool IsCompleted() const override
    {
        return status_ == PipelineStatus::Succeeded || status_ == PipelineStatus::Failed || status_ == PipelineStatus::Canceled;
    }
    bool IsCancellationRequested() const override { return isCancellationRequested_; }
    bool HasFailedTasks() const override { return hasFailedTasks_; }
    void RegisterException(std::exception_ptr exception) override { exceptions_.push_back(std::move(exception)); }
    void Cancel() override { isCancellationRequested_ = true; }

    // A new aggregate over the registered exceptions, in registration order, on every read.
    AggregateException Exceptions() const { return AggregateException(exceptions_); }
    // From None to WaitingToRun (true); otherwise false and no change.
    bool TrySetWaitingToRun();

protected:
    void SetStatus(PipelineStatus status) { status_ = status; }
    void SetHasFailedTasks() { hasFailedTasks_ = true; }

private:
    std::vector<std::exception_ptr> exceptions_;
    PipelineStatus status_ = PipelineStatus::None;
    bool isCancellationRequested_ = false;
    bool hasFailedTasks_ = false;
};

class PipelineUtilities {
public:
    // Runs one task under the pipeline's rules: skipped (None, nothing called) after a
    // failure without OnFailure or a cancellation without OnCancel; otherwise the task's
    // own result, or Failed when it threw (the exception then logged and registered).
    template <class TContext, class TPipeline>
    static Engine::Task<PipelineTaskStatus> ExecuteTaskAsync(TPipeline& pipeline, IPipelineTask<TContext, TPipeline>& task,
                                                             TContext& context)
    {
        const PipelineTaskRunCase runCase = task.RunCase();
        if ((pipeline.HasFailedTasks() && !HasFlag(runCase, PipelineTaskRunCase::OnFailure)) ||
            (pipeline.IsCancellationRequested() && !HasFlag(runCase, PipelineTaskRunCase::OnCancel)))
            co_return PipelineTaskStatus::None;
        std::exception_ptr error;
        try {
            co_return co_await task.ExecuteAsync(pipeline, context);
        } catch (...) {
            error = std::current_exception();
        }
        Engine::Debug::LogException(error);
        pipeline.RegisterException(error);
        co_return PipelineTaskStatus::Failed;
    }
};

template <class TContext>
class Pipeline final : public PipelineBase, public IPipelineOf<TContext> {
public:
    // The tasks are copied into a queue of the pipeline's own.
    Pipeline(std::shared_ptr<TContext> context, const std::vector<PipelineTaskPtr<TContext>>& tasks)
        : tasksQueue_(std::make_shared<PipelineTaskQueue<TContext>>(tasks.begin(), tasks.end())), context_(std::move(context))
    {
    }
    // The queue itself is used: running the pipeline empties it.
    Pipeline(std::shared_ptr<TContext> context, std::shared_ptr<PipelineTaskQueue<TContext>> queue)
        : tasksQueue_(std::move(queue)), context_(std::move(context))
    {
    }

    TContext& Context() const override { return *context_; }

    // Engine::InvalidOperationException "The pipeline is already awaiting execution." when
    // it is running or finished (the task faults).
    Engine::Task<PipelineStatus> ExecuteAsync() override
    {
        return Run(std::static_pointer_cast<Pipeline>(shared_from_this()));
    }

private:
    static Engine::Task<PipelineStatus> Run(std::shared_ptr<Pipeline> self)
    {
        if (self->Status() > PipelineStatus::WaitingToRun)
            throw Engine::InvalidOperationException("The pipeline is already awaiting execution.");
        self->SetStatus(PipelineStatus::Running);
        std::shared_ptr<TContext> context = self->context_;
        auto& queue = *self->tasksQueue_;
        for (std::size_t i = 0; i < queue.size(); ++i) queue[i]->Prepare(*self);
        while (!queue.empty()) {
            PipelineTaskPtr<TContext> task = std::move(queue.front());
            queue.pop_front();
            IPipeline& pipeline = *self;
            const PipelineTaskStatus status = co_await PipelineUtilities::ExecuteTaskAsync<TContext, IPipeline>(pipeline, *task, *context);
            if (status == PipelineTaskStatus::Failed) self->SetHasFailedTasks();
        }
        const PipelineStatus final = self->IsCancellationRequested() ? PipelineStatus::Canceled
                                     : self->HasFailedTasks()        ? PipelineStatus::Failed
                                                                     : PipelineStatus::Succeeded;
        self->SetStatus(final);
        co_return final;
    }

    std::shared_ptr<PipelineTaskQueue<TContext>> tasksQueue_;
    std::shared_ptr<TContext> context_;
};

class PipelineExecutor;

// Assembles a pipeline over a context.
//
//   PipelineBuilder<>::Create()                 a NullPipelineContext
//   PipelineBuilder<Ctx>::Create()              a new default-made Ctx
//   PipelineBuilder<Ctx>::Create(context)       the given one
template <class TContext = NullPipelineContext>
class PipelineBuilder {
public:
    static PipelineBuilder Create() { return PipelineBuilder(std::make_shared<TContext>()); }
    static PipelineBuilder Create(std::shared_ptr<TContext> context) { return PipelineBuilder(std::move(context)); }

    PipelineBuilder& SetExecutor(std::shared_ptr<PipelineExecutor> executor)
    {
        executor_ = std::move(executor);
        return *this;
    }
    PipelineBuilder& AddTask(PipelineTaskPtr<TContext> task)
    {
        tasks_->push_back(std::move(task));
        return *this;
    }

    // Over the builder's own queue, shared: running the pipeline empties the builder's
    // queue, so a later Build has only the tasks added since.
    std::shared_ptr<Pipeline<TContext>> Build() const { return std::make_shared<Pipeline<TContext>>(context_, tasks_); }
    // Build, then submit to the builder's executor, or to PipelineExecutor::Instance().
    std::shared_ptr<Pipeline<TContext>> BuildAndSubmit() const;

    const std::shared_ptr<TContext>& Context() const { return context_; }
    const std::shared_ptr<PipelineExecutor>& Executor() const { return executor_; }

private:
    explicit PipelineBuilder(std::shared_ptr<TContext> context) : context_(std::move(context)) {}

    std::shared_ptr<PipelineTaskQueue<TContext>> tasks_ = std::make_shared<PipelineTaskQueue<TContext>>();
    std::shared_ptr<TContext> context_;
    std::shared_ptr<PipelineExecutor> executor_;
};

} // namespace Corvel::Pipeline

#include "platform/host/PipelineExecutor.h"

template <class TContext>
std::shared_ptr<Corvel::Pipeline::Pipeline<TContext>> Corvel::Pipeline::PipelineBuilder<TContext>::BuildAndSubmit() const
{
    auto pipeline = Build();
    std::shared_ptr<PipelineExecutor> executor = executor_ ? executor_ : PipelineExecutor::Instance();
    executor->Add(pipeline);
    return pipeline;
}
