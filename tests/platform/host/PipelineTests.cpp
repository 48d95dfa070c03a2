// The task pipeline: run cases after failures and cancellations, statuses, the one-shot
// run, the builder's shared queue, and the executor's one-at-a-time order.
#include "engine/log/LogCapture.h"
#include "engine/threading/MainThread.h"
#include "platform/host/Pipeline.h"
#include "tests/platform/host/ErrorText.h"
#include "tests/support/EngineFixture.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Corvel::Pipeline;
using Engine::Task;
using Engine::TaskCompletionSource;
using BrimTest::ErrorOf;
using testing::ElementsAre;

namespace {

// Runs scripted tasks through pipelines and checks which of them ran, in what order, and how the
// pipeline ended. Each task writes its name into a shared journal that the builder hands to the
// pipeline as its context, so the journal's lines are the record of execution. Tests without a
// gate read the result right after ExecuteAsync, while work queued on an executor is driven
// forward by pumping the main thread. The executor tests put several pipelines on one journal to
// make their relative order visible.
struct Journal : IPipelineContext {
    std::vector<std::string> lines;
};

// The first four endings come after the task has written its name. ThrowInPrepare acts in Prepare;
// if such a task were executed, it would succeed like a plain one.
enum class Does { Succeed, ReportFailure, Throw, CancelPipeline, ThrowInPrepare };

// A journal line proves that the task started, not that it succeeded: a task that fails, throws or
// cancels has written its name by then.
class ScriptedTask final : public IPipelineTask<Journal> {
public:
    ScriptedTask(std::string name, PipelineTaskRunCase runCase, Does does = Does::Succeed)
        : name_(std::move(name)), runCase_(runCase), does_(does) {}

    PipelineTaskRunCase RunCase() const override { return runCase_; }
    // Stays None even after a run; the outcome is told only by the value ExecuteAsync returns or
    // the exception it throws.
    PipelineTaskStatus Status() const override { return PipelineTaskStatus::None; }
    void Prepare(IPipeline&) override
    {
        if (does_ == Does::ThrowInPrepare) throw std::runtime_error(name_ + " cannot prepare");
    }
    Task<PipelineTaskStatus> ExecuteAsync(IPipeline& pipeline, Journal& journal) override
    {
        // Waiting comes before writing, so a held task leaves no line until its gate is released.
        if (gate) co_await gate->Task();
        journal.lines.push_back(name_);
        switch (does_) {
        case Does::ReportFailure: co_return PipelineTaskStatus::Failed;
        case Does::Throw: throw std::runtime_error(name_ + " failed");
        // Cancels the pipeline but still returns Succeeded, so what follows is due to the cancel
        // request and not to a failed status.
        case Does::CancelPipeline: pipeline.Cancel(); break;
        default: break;
        }
        co_return PipelineTaskStatus::Succeeded;
    }

    // While set, the task waits for it.
    std::shared_ptr<TaskCompletionSource<void>> gate;

private:
    std::string name_;
    PipelineTaskRunCase runCase_;
    Does does_;
};

using Run = PipelineTaskRunCase;

// Returns the concrete type rather than the interface, so a test can set the gate before it adds
// the task.
std::shared_ptr<ScriptedTask> Step(std::string name, Run runCase, Does does = Does::Succeed)
{
    return std::make_shared<ScriptedTask>(std::move(name), runCase, does);
}

// Each test gets a new fixture object, and with it an empty journal and a builder with nothing
// queued.
class PipelineTest : public BrimTest::EngineTest {
protected:
    // Must stay declared before the builder: members are initialised in declaration order, and the
    // builder is created from this pointer.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    PipelineBuilder<Journal> builder = PipelineBuilder<Journal>::Create(journal);
};

} // namespace

TEST_F(PipelineTest, AfterAFailureOnlyTasksThatRunOnFailureRun)
{
    // A task that only reports Failed registers no exception; one that throws registers
    // and logs it.
    for (Does failure : {Does::ReportFailure, Does::Throw}) {
        SCOPED_TRACE(failure == Does::Throw ? "throws" : "reports Failed");
        // A context and builder for each pass; with the fixture's journal the second pass would
        // also see the lines of the first.
        auto context = std::make_shared<Journal>();
        auto pipeline = PipelineBuilder<Journal>::Create(context)
                            .AddTask(Step("A", Run::OnSuccess, failure))
                            .AddTask(Step("B", Run::OnSuccess))
                            .AddTask(Step("C", Run::OnFailure))
                            .AddTask(Step("D", Run::Always))
                            .Build();
        // Lives for one pass only, so "A failed" logged by one pass cannot satisfy the check in
        // another.
        Engine::LogCapture log;

        Task<PipelineStatus> run = pipeline->ExecuteAsync();

        // A failed pipeline is a normal result of the run: the returned task completes
        // successfully and carries Failed as its value.
        ASSERT_TRUE(run.IsCompletedSuccessfully());
        EXPECT_EQ(run.Result(), PipelineStatus::Failed);
        EXPECT_EQ(pipeline->Status(), PipelineStatus::Failed);
        EXPECT_TRUE(pipeline->IsCompleted());
        // A wrote its name before it failed, B is skipped because it needs success, and C and D
        // accept a failure.
        EXPECT_THAT(context->lines, ElementsAre("A", "C", "D"));
        const std::size_t registered = pipeline->Exceptions().InnerExceptions().size();
        EXPECT_EQ(registered, failure == Does::Throw ? 1u : 0u);
        EXPECT_EQ(log.Contains(Engine::LogType::Exception, "A failed"), failure == Does::Throw);
    }
}

TEST_F(PipelineTest, AfterACancellationOnlyTasksThatRunOnCancelRunAndTheEndIsCanceled)
{
    // The first task cancels, so OnFailure is skipped and "OnCancel fails" runs. Its failure then
    // rules out the second OnCancel task, while Always still runs.
    auto pipeline = builder.AddTask(Step("Cancels", Run::OnSuccess, Does::CancelPipeline))
                        .AddTask(Step("OnFailure", Run::OnFailure))
                        .AddTask(Step("OnCancel fails", Run::OnCancel, Does::ReportFailure))
                        .AddTask(Step("OnCancel after a failure", Run::OnCancel))
                        .AddTask(Step("Always", Run::Always))
                        .Build();
    Task<PipelineStatus> run = pipeline->ExecuteAsync();
    // Cancellation outranks failure in the final status, although HasFailedTasks still reports the
    // failed one.
    EXPECT_EQ(run.Result(), PipelineStatus::Canceled) << "even though a task failed";
    EXPECT_TRUE(pipeline->IsCancellationRequested());
    EXPECT_TRUE(pipeline->HasFailedTasks());
    EXPECT_THAT(journal->lines, ElementsAre("Cancels", "OnCancel fails", "Always"));
}

TEST_F(PipelineTest, WithNothingFailedEveryTaskRunsWhateverItsRunCase)
{
    auto pipeline = builder.AddTask(Step("None", Run::None)).AddTask(Step("OnFailure", Run::OnFailure)).Build();
    EXPECT_EQ(pipeline->ExecuteAsync().Result(), PipelineStatus::Succeeded);
    EXPECT_THAT(journal->lines, ElementsAre("None", "OnFailure"));

    // A pipeline without tasks, here also without a context of its own, has nothing that can fail
    // and ends as Succeeded.
    auto empty = PipelineBuilder<>::Create().Build();
    EXPECT_EQ(empty->ExecuteAsync().Result(), PipelineStatus::Succeeded);
}

TEST_F(PipelineTest, APipelineRunsOnce)
{
    auto pipeline = builder.AddTask(Step("A", Run::Always)).Build();
    EXPECT_EQ(pipeline->ExecuteAsync().Result(), PipelineStatus::Succeeded);

    // The second call does not throw by itself; the refusal arrives as a faulted task and shows
    // only when its result is read.
    Task<PipelineStatus> again = pipeline->ExecuteAsync();
    ASSERT_TRUE(again.IsFaulted());
    EXPECT_EQ(ErrorOf([&] { again.Result(); }), "The pipeline is already awaiting execution.");
    // The executor is new and has never seen this pipeline, so the refusal comes from the pipeline
    // having been started already.
    EXPECT_EQ(ErrorOf([&] { std::make_shared<PipelineExecutor>()->Add(pipeline); }),
              "The pipeline is already added to another pipeline executor");
    EXPECT_THAT(journal->lines, ElementsAre("A"));
}

TEST_F(PipelineTest, TheBuildersQueueIsSharedSoALaterBuildHasOnlyNewTasks)
{
    auto first = builder.AddTask(Step("A", Run::Always)).Build();
    first->ExecuteAsync();
    // The first run took A from the queue and nothing was added since, so this pipeline is empty
    // and succeeds. If each build copied the queue, A would appear twice.
    auto second = builder.Build();
    EXPECT_EQ(second->ExecuteAsync().Result(), PipelineStatus::Succeeded);
    EXPECT_THAT(journal->lines, ElementsAre("A"));
}

TEST_F(PipelineTest, APrepareThatThrowsLeavesThePipelineRunningWithAFaultedTask)
{
    // A could run, yet the journal stays empty: every task is prepared before the first one
    // executes, so one bad Prepare stops them all.
    auto pipeline = builder.AddTask(Step("A", Run::Always)).AddTask(Step("B", Run::Always, Does::ThrowInPrepare)).Build();
    Task<PipelineStatus> run = pipeline->ExecuteAsync();
    ASSERT_TRUE(run.IsFaulted());
    EXPECT_EQ(ErrorOf([&] { run.Result(); }), "B cannot prepare");
    // The status never reaches an end state here, so only the faulted task tells a caller that the
    // run is over.
    EXPECT_EQ(pipeline->Status(), PipelineStatus::Running);
    EXPECT_TRUE(journal->lines.empty());
}

TEST_F(PipelineTest, TheExecutorRunsPipelinesOneAtATimeInSubmissionOrder)
{
    auto executor = std::make_shared<PipelineExecutor>();
    auto slow = Step("first", Run::Always);
    // Set before the pipeline is submitted, because submission starts it and the task looks at its
    // gate when it begins.
    slow->gate = std::make_shared<TaskCompletionSource<void>>();
    Engine::LogCapture log;

    auto first = PipelineBuilder<Journal>::Create(journal).SetExecutor(executor).AddTask(slow).BuildAndSubmit();
    auto broken = PipelineBuilder<Journal>::Create(journal).AddTask(Step("never", Run::Always, Does::ThrowInPrepare)).Build();
    executor->Add(broken);
    auto third = PipelineBuilder<Journal>::Create(journal).AddTask(Step("third", Run::Always)).Build();
    executor->Add(third);
    EXPECT_TRUE(executor->IsRunning());
    EXPECT_EQ(first->Status(), PipelineStatus::Running);
    // The broken pipeline and this one queue up behind the first, which is held at its gate.
    EXPECT_EQ(third->Status(), PipelineStatus::WaitingToRun);

    slow->gate->SetResult();
    // A fixed number of pumps lets the released work run on; if the executor got stuck, the checks
    // below would fail instead of the test hanging.
    for (int i = 0; i < 5; ++i) Engine::MainThread::Pump();

    EXPECT_THAT(journal->lines, ElementsAre("first", "third")) << "a broken pipeline does not stop the ones after it";
    EXPECT_EQ(third->Status(), PipelineStatus::Succeeded);
    EXPECT_FALSE(executor->IsRunning());
    // Keeps the messages that begin with the executor's prefix. One start and one finish show that
    // all three pipelines were handled in a single run, the broken one included.
    std::vector<std::string> executorLines;
    for (const auto& entry : log.Entries())
        if (entry.message.rfind("Executor: ", 0) == 0) executorLines.push_back(entry.message);
    EXPECT_THAT(executorLines, ElementsAre("Executor: Started.", "Executor: Finished."));
}

TEST_F(PipelineTest, BuildAndSubmitWithoutAnExecutorUsesTheProcessWideOne)
{
    auto pipeline = builder.AddTask(Step("A", Run::Always)).BuildAndSubmit();
    for (int i = 0; i < 3; ++i) Engine::MainThread::Pump();
    EXPECT_EQ(pipeline->Status(), PipelineStatus::Succeeded);
    // This executor is shared by the whole process, so work left in it would reach into later
    // tests.
    EXPECT_FALSE(PipelineExecutor::Instance()->IsRunning());
}
