/*
 * Runs submitted pipelines one at a time, in the order they were added. Add claims a pipeline and
 * queues it, TryStart begins a run if none is active, and RunNext starts the front one and posts
 * itself again when that finishes, until the queue is empty.
 */
#include "platform/host/Pipeline.h"

#include "engine/core/Runtime.h"
#include "engine/threading/MainThread.h"

namespace Corvel::Pipeline {

bool PipelineBase::TrySetWaitingToRun()
{
    // Leaving None happens once, so a pipeline that was already submitted or executed is refused
    // by Add.
    if (status_ != PipelineStatus::None) return false;
    status_ = PipelineStatus::WaitingToRun;
    return true;
}

const std::shared_ptr<PipelineExecutor>& PipelineExecutor::Instance()
{
    // The pointer holder is never freed, so the shutdown callback can always reach it; a call
    // after that reset makes a new executor.
    static auto* instance = new std::shared_ptr<PipelineExecutor>();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { instance->reset(); }), true);
    (void)hooked;
    if (!*instance) *instance = std::make_shared<PipelineExecutor>();
    return *instance;
}

void PipelineExecutor::Add(std::shared_ptr<PipelineBase> pipeline)
{
    if (!pipeline) throw Engine::ArgumentNullException("pipeline");
    if (!pipeline->TrySetWaitingToRun())
        throw Engine::InvalidOperationException("The pipeline is already added to another pipeline executor");
    pipelines_.push_back(std::move(pipeline));
    TryStart();
}

void PipelineExecutor::TryStart()
{
    // The flag stays set between pipelines, so an Add during a run only queues.
    if (isRunning_ || pipelines_.empty()) return;
    Engine::Debug::Log("Executor: Started.");
    isRunning_ = true;
    RunNext();
}

void PipelineExecutor::RunNext()
{
    if (pipelines_.empty()) {
        Engine::Debug::Log("Executor: Finished.");
        isRunning_ = false;
        return;
    }
    std::shared_ptr<PipelineBase> pipeline = std::move(pipelines_.front());
    pipelines_.pop_front();
    Engine::Task<PipelineStatus> run = pipeline->ExecuteAsync();
    // Whatever the outcome: a pipeline's fault stays on its task (and is logged there if
    // nobody observes it).
    run.ContinueWith([self = shared_from_this()] { Engine::MainThread::Post([self] { self->RunNext(); }); });
}

} // namespace Corvel::Pipeline
