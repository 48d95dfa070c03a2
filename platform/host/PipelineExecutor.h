// The process-wide runner of pipelines: one at a time, in submission order.
//
// Each pipeline's end, whatever its outcome, posts the start of the next one to the main
// thread. "Executor: Started." is logged when it begins with a queue, "Executor:
// Finished." when it runs dry. Main thread only. A new run of the engine gets a new
// Instance: pipelines left waiting by the previous run go with it.
#pragma once

#include <deque>
#include <memory>

namespace Corvel::Pipeline {

class PipelineBase;

template <class TPipeline>
class IPipelineExecutor {
public:
    virtual ~IPipelineExecutor() = default;
    virtual bool IsRunning() const = 0;
    virtual void Add(std::shared_ptr<TPipeline> pipeline) = 0;
};

class PipelineExecutor final : public IPipelineExecutor<PipelineBase>, public std::enable_shared_from_this<PipelineExecutor> {
public:
    static const std::shared_ptr<PipelineExecutor>& Instance();

    bool IsRunning() const override { return isRunning_; }
    // A pipeline whose status is not None raises Engine::InvalidOperationException "The
    // pipeline is already added to another pipeline executor"; otherwise it waits to run
    // and the executor starts when idle.
    void Add(std::shared_ptr<PipelineBase> pipeline) override;

private:
    void TryStart();
    void RunNext();

    std::deque<std::shared_ptr<PipelineBase>> pipelines_;
    bool isRunning_ = false;
};

} // namespace Corvel::Pipeline
