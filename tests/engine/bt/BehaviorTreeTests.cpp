// Behaviour-tree runtime: composites and decorators, conditional aborts, shared
// variables and their binding, per-instance copies, and trees from content files.
#include "engine/bt/BasicTasks.h"
#include "engine/bt/BehaviorTree.h"
#include "engine/bt/Composites.h"
#include "engine/bt/Decorators.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "tests/support/EngineFixture.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::BT;

namespace BtTest {

// A leaf that answers from a script: one status per update (numbers of TaskStatus), the
// last one repeating; counts its hooks.
struct Probe : Action {
    // The default is a single 2, Success, so a probe without a script succeeds at each update.
    std::vector<int> script{2};
    // Only the script is listed as a field for the JSON to fill; the counters below are left out
    // and start at 0.
    BRIM_FIELDS(script)

    int awakes = 0, starts = 0, updates = 0, ends = 0, pauses = 0, resumes = 0;
    // Stays at 1 when a tree is stopped and started again, unlike the start count.
    void OnAwake() override { ++awakes; }
    void OnStart() override { ++starts; }
    TaskStatus OnUpdate() override
    {
        // The position comes from the update count, which OnStart does not reset, so a script
        // carries on across restarts: "SF" under a repeater succeeds in its first run and fails in
        // its second. The minimum holds the position on the last entry. An empty script makes it
        // -1, which the next line never uses as an index.
        const int at = std::min<int>(updates++, static_cast<int>(script.size()) - 1);
        return static_cast<TaskStatus>(script.empty() ? 2 : script[static_cast<std::size_t>(at)]);
    }
    void OnEnd() override { ++ends; }
    // The conditional picks which counter to raise, so one hook counts both pauses and resumes.
    void OnPause(bool paused) override { ++(paused ? pauses : resumes); }
};

// Succeeds while its shared bool is true.
struct Flag : Conditional {
    SharedBool value = false;
    BRIM_FIELDS(value)

    int updates = 0;
    TaskStatus OnUpdate() override
    {
        // Counts re-checks made for a conditional abort as well as ordinary runs, which is what
        // the abort test measures.
        ++updates;
        return value.Value() ? TaskStatus::Success : TaskStatus::Failure;
    }
};

// Copies one shared float into another.
struct CopyFloat : Action {
    SharedFloat source;
    SharedFloat target;
    BRIM_FIELDS(source, target)

    TaskStatus OnUpdate() override
    {
        // Writes through the shared value: with a bound target the tree's variable changes, with
        // an unbound one only this task's own value does.
        target.SetValue(source.Value());
        return TaskStatus::Success;
    }
};

} // namespace BtTest

using namespace BtTest;

// These records let the JSON name the test tasks in "$type". The base given here must match the
// C++ base.
BRIM_RECORD(Probe, "BtTest", .Base<Action>())
BRIM_RECORD(Flag, "BtTest", .Base<Conditional>())
BRIM_RECORD(CopyFloat, "BtTest", .Base<Action>())

namespace {

class BehaviorTreeTest : public BrimTest::EngineTest {
protected:
    void Configure(RuntimeConfig& config) override { config.contentDir = BRIM_BT_FIXTURES; }

    // Parses the JSON, reports the first parse error as a test failure, and puts the asset on a
    // new game object, which owns the returned component. After SetAsset the tree counts as
    // running, but its tasks are not updated until Tick is called or autoTick is set.
    BehaviorTree* MakeTree(const std::string& json, const char* name = "Hero")
    {
        std::vector<std::string> errors;
        auto asset = BehaviorTreeAsset::Parse(json, &errors);
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors.front());
        auto* tree = GameObject::Create(name)->AddComponent<BehaviorTree>();
        tree->SetAsset(asset);
        return tree;
    }
    // Gives null when the task found is not a Probe, so callers can check the name and the type
    // together.
    static Probe* ProbeNamed(BehaviorTree* tree, const char* name) { return dynamic_cast<Probe*>(tree->FindTaskWithName(name)); }
};

// "SRF" -> [2, 3, 1]: a script of statuses.
std::string Script(const std::string& letters)
{
    std::string out = "[";
    for (char c : letters) {
        // Anything longer than the opening bracket means an entry is already there, so a comma is
        // due. An empty input gives "[]".
        if (out.size() > 1) out += ",";
        // Any letter other than S or F becomes 3, Running.
        out += c == 'S' ? "2" : c == 'F' ? "1" : "3";
    }
    return out + "]";
}

struct ShapeCase {
    const char* label;
    // The JSON object is left open on purpose, so that the test can append the children and the
    // closing brace.
    const char* node;                  // the parent node without its children
    std::vector<std::string> children; // scripts of probes a, b, c
    int ticks;
    TaskStatus expected;
    // Zero means that the probe must not have been reached at all.
    std::vector<int> updates; // per probe
};

// Builds one tree per row, ticks it the given number of times and compares the last status and how
// often each probe was updated. The update counts catch a composite that returns the right status
// but runs too many or too few children.
TEST_F(BehaviorTreeTest, CompositesAndDecoratorsFollowTheirRules)
{
    // For "sequence resumes at the running child", tick 1 runs a (success) and b (running); tick 2
    // goes straight back to b (success) and then c, giving {1, 2, 1}. The parallel rows differ in
    // where they stop: Parallel leaves c untouched once b has failed, while ParallelSelector
    // passes over that failure and reaches c. The repeater rows show one child run per tick, so a
    // count of 3 is still Running after 2 ticks.
    const ShapeCase cases[] = {
        {"sequence all succeed", R"({"$type":"Sequence")", {"S", "S", "S"}, 1, TaskStatus::Success, {1, 1, 1}},
        {"sequence stops at a failure", R"({"$type":"Sequence")", {"S", "F", "S"}, 1, TaskStatus::Failure, {1, 1, 0}},
        {"sequence waits on a running child", R"({"$type":"Sequence")", {"S", "R", "S"}, 1, TaskStatus::Running, {1, 1, 0}},
        {"sequence resumes at the running child", R"({"$type":"Sequence")", {"S", "RS", "S"}, 2, TaskStatus::Success, {1, 2, 1}},
        {"selector stops at a success", R"({"$type":"Selector")", {"F", "S", "F"}, 1, TaskStatus::Success, {1, 1, 0}},
        {"selector all fail", R"({"$type":"Selector")", {"F", "F", "F"}, 1, TaskStatus::Failure, {1, 1, 1}},
        {"selector waits on a running child", R"({"$type":"Selector")", {"F", "R", "S"}, 1, TaskStatus::Running, {1, 1, 0}},
        {"selector resumes at the running child", R"({"$type":"Selector")", {"F", "RF", "S"}, 2, TaskStatus::Success, {1, 2, 1}},
        {"parallel runs side by side", R"({"$type":"Parallel")", {"S", "R", "S"}, 1, TaskStatus::Running, {1, 1, 1}},
        {"parallel succeeds when all did", R"({"$type":"Parallel")", {"S", "RS", "S"}, 2, TaskStatus::Success, {1, 2, 1}},
        {"parallel fails at the first failure", R"({"$type":"Parallel")", {"R", "F", "S"}, 1, TaskStatus::Failure, {1, 1, 0}},
        {"parallel selector succeeds at the first success", R"({"$type":"ParallelSelector")", {"R", "F", "S"}, 1, TaskStatus::Success, {1, 1, 1}},
        {"inverter swaps success", R"({"$type":"Inverter")", {"S"}, 1, TaskStatus::Failure, {1}},
        {"inverter passes running", R"({"$type":"Inverter")", {"R"}, 1, TaskStatus::Running, {1}},
        {"repeater repeats on later ticks", R"({"$type":"Repeater","count":3)", {"S"}, 2, TaskStatus::Running, {2}},
        {"repeater ends after its count", R"({"$type":"Repeater","count":3)", {"S"}, 3, TaskStatus::Success, {3}},
        {"repeater ends on failure", R"({"$type":"Repeater","count":5,"endOnFailure":true)", {"SF"}, 2, TaskStatus::Failure, {2}},
        {"repeater for ever", R"({"$type":"Repeater","repeatForever":true)", {"F"}, 5, TaskStatus::Running, {5}},
        {"until success", R"({"$type":"UntilSuccess")", {"FFS"}, 3, TaskStatus::Success, {3}},
        {"until failure", R"({"$type":"UntilFailure")", {"SSF"}, 3, TaskStatus::Failure, {3}},
    };
    const char* names[] = {"a", "b", "c"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string children;
        for (std::size_t i = 0; i < c.children.size(); ++i)
            children += std::string(i ? "," : "") + R"({"$type":"Probe","name":")" + names[i] + R"(","script":)" +
                        Script(c.children[i]) + "}";
        // A single script marks a decorator, which takes one "child" object; composites take a
        // "children" array. A composite row with only one probe would be built in the wrong form.
        const bool decorator = c.children.size() == 1;
        const std::string root = std::string(c.node) + (decorator ? R"(,"child":)" + children : R"(,"children":[)" + children + "]") + "}";
        BehaviorTree* tree = MakeTree(R"({"root":)" + root + "}");
        TaskStatus status = TaskStatus::Inactive;
        // Only the status of the last tick is kept, so the tick count in each row must be the one
        // at which the expected status appears.
        for (int t = 0; t < c.ticks; ++t) status = tree->Tick();
        EXPECT_EQ(status, c.expected);
        for (std::size_t i = 0; i < c.children.size(); ++i) {
            Probe* p = ProbeNamed(tree, names[i]);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->updates, c.updates[i]) << names[i];
            // A finished tree leaves nothing running: aborted siblings were ended.
            if (status != TaskStatus::Running) {
                EXPECT_FALSE(p->IsRunning()) << names[i];
            }
            // Each start must be matched by one end, except for a run still in progress. A probe
            // that was never reached satisfies this with zeros.
            EXPECT_EQ(p->starts, p->ends + (p->IsRunning() ? 1 : 0)) << names[i];
        }
    }
}

// Selector
//   Sequence (abort type under test): Flag(Ready), Probe a (running)
//   Probe b (running)
TEST_F(BehaviorTreeTest, LowerPriorityAbortRestartsTheHigherBranch)
{
    struct Case {
        int abortType;
        bool restarts;
        int flagUpdates; // the first run, plus one re-check per later tick when watched
    };
    // Types 2 and 3 watch the condition while the lower branch runs. Their 4 flag updates are the
    // first run, a re-check on each of ticks 2 and 3, and the run inside the restarted Sequence,
    // which has to pass the flag again to reach a. Types 0 and 1 leave it at the first run.
    const Case cases[] = {{0, false, 1}, {1, false, 1}, {2, true, 4}, {3, true, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("abortType " + std::to_string(c.abortType));
        BehaviorTree* tree = MakeTree(R"({
            "variables": [{"$type": "SharedBool", "name": "Ready", "value": false}],
            "root": {"$type": "Selector", "children": [
                {"$type": "Sequence", "abortType": )" + std::to_string(c.abortType) + R"(, "children": [
                    {"$type": "Flag", "name": "ready", "value": {"$var": "Ready"}},
                    {"$type": "Probe", "name": "a", "script": [3]}]},
                {"$type": "Probe", "name": "b", "script": [3]}]}})");
        Probe* a = ProbeNamed(tree, "a");
        Probe* b = ProbeNamed(tree, "b");
        auto* flag = tree->FindTask<Flag>();
        // The first tick fails the flag and falls through to b; the second shows that b keeps
        // running while the condition is unchanged.
        tree->Tick();
        tree->Tick();
        EXPECT_TRUE(b->IsRunning());
        tree->SetVariableValue("Ready", true);
        EXPECT_EQ(tree->Tick(), TaskStatus::Running);
        EXPECT_EQ(flag->updates, c.flagUpdates);
        EXPECT_EQ(a->starts, c.restarts ? 1 : 0);
        EXPECT_EQ(a->IsRunning(), c.restarts);
        EXPECT_EQ(b->IsRunning(), !c.restarts);
        EXPECT_EQ(b->ends, c.restarts ? 1 : 0);
        // In the restarting cases b is ended before its third update, so it stays at 2; otherwise
        // the third tick updates it as usual.
        EXPECT_EQ(b->updates, c.restarts ? 2 : 3);
    }
}

// Abort type 1 watches the Sequence's own condition while its later child runs. When the flag
// turns false, the next tick ends the probe without updating it and the Sequence fails.
TEST_F(BehaviorTreeTest, SelfAbortEndsTheRunningChildWhenItsConditionFlips)
{
    BehaviorTree* tree = MakeTree(R"({
        "variables": [{"$type": "SharedBool", "name": "Ready", "value": true}],
        "root": {"$type": "Sequence", "abortType": 1, "children": [
            {"$type": "Flag", "value": {"$var": "Ready"}},
            {"$type": "Probe", "name": "a", "script": [3]}]}})");
    Probe* a = ProbeNamed(tree, "a");
    tree->Tick();
    tree->Tick();
    EXPECT_EQ(a->updates, 2);
    tree->SetVariableValue("Ready", false);
    // The flag comes first and now fails, and as the Sequence is the root, its failure is the
    // tree's result.
    EXPECT_EQ(tree->Tick(), TaskStatus::Failure);
    EXPECT_FALSE(a->IsRunning());
    EXPECT_EQ(a->ends, 1);
    EXPECT_EQ(a->updates, 2);
    EXPECT_FALSE(tree->IsRunning()) << "a finished tree stops unless restartWhenComplete";
}

// Covers the two ways to fill a shared field: {"$var": name} ties it to the tree's variable, and a
// plain value belongs to the task alone. Later steps set variables from code, with a convertible
// value, an unsuitable one and an undeclared name.
TEST_F(BehaviorTreeTest, FieldsBindToTreeVariablesByName)
{
    BehaviorTree* tree = MakeTree(R"({
        "variables": [{"$type": "SharedFloat", "name": "Range", "value": 5},
                      {"$type": "SharedFloat", "name": "Copy"}],
        "root": {"$type": "Sequence", "children": [
            {"$type": "CopyFloat", "name": "bound", "source": {"$var": "Range"}, "target": {"$var": "Copy"}},
            {"$type": "CopyFloat", "name": "own", "source": 3}]}})");
    auto* bound = dynamic_cast<CopyFloat*>(tree->FindTaskWithName("bound"));
    auto* own = dynamic_cast<CopyFloat*>(tree->FindTaskWithName("own"));
    ASSERT_TRUE(bound && own);
    EXPECT_TRUE(bound->source.IsShared());
    EXPECT_EQ(bound->source.Name(), "Range");
    EXPECT_FLOAT_EQ(bound->source.Value(), 5.0f);
    EXPECT_FALSE(own->source.IsShared());
    EXPECT_FLOAT_EQ(own->source.Value(), 3.0f);

    EXPECT_TRUE(tree->SetVariableValue("Range", 7)); // a whole number fits a float variable
    // Both tasks run in this tick. The bound one carries 7 from Range to Copy; the other has no
    // bound target, so its 3 does not reach Copy.
    tree->Tick();
    EXPECT_FLOAT_EQ(tree->GetVariable<SharedFloat>("Copy")->Value(), 7.0f);

    LogCapture capture;
    // Text does not fit a float variable: the call returns false, warns with the variable's name
    // and leaves the value at 7.
    EXPECT_FALSE(tree->SetVariableValue("Range", "far"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "Range"));
    EXPECT_FLOAT_EQ(bound->source.Value(), 7.0f);

    // A name the asset does not declare becomes a variable of the value's class.
    Transform* target = GameObject::Create("Target")->GetTransform();
    EXPECT_TRUE(tree->SetVariableValue("Target", target));
    auto* variable = tree->GetVariable<SharedTransform>("Target");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->Get(), target);
    // The variable must not keep the destroyed transform alive or hand out a dangling pointer; it
    // reads as null from here on.
    DestroyImmediate(target->GetGameObject());
    EXPECT_EQ(variable->Get(), nullptr) << "a scene reference is a handle";
}

// Two trees share one parsed asset but get separate task objects and variables, so setting Range
// on the first must not show in the second.
TEST_F(BehaviorTreeTest, EachTreeHasItsOwnTasksAndVariables)
{
    auto asset = BehaviorTreeAsset::Parse(R"({
        "variables": [{"$type": "SharedFloat", "name": "Range", "value": 5}],
        "root": {"$type": "CopyFloat", "source": {"$var": "Range"}}})");
    ASSERT_NE(asset, nullptr);
    auto* first = GameObject::Create("First")->AddComponent<BehaviorTree>();
    auto* second = GameObject::Create("Second")->AddComponent<BehaviorTree>();
    first->SetAsset(asset);
    second->SetAsset(asset);
    ASSERT_NE(first->RootTask(), nullptr);
    EXPECT_NE(first->RootTask(), second->RootTask());
    first->SetVariableValue("Range", 9.0f);
    // Read through the bound field rather than the variable, which also shows that each task copy
    // is bound to its own tree.
    EXPECT_FLOAT_EQ(first->FindTask<CopyFloat>()->source.Value(), 9.0f);
    EXPECT_FLOAT_EQ(second->FindTask<CopyFloat>()->source.Value(), 5.0f);
    EXPECT_EQ(first->RootTask()->Owner(), first);
    EXPECT_EQ(second->RootTask()->GetGameObject()->Name(), "Second");
}

// Follows one always-running probe through pause, resume, stop and restart. Its counters add up
// across the steps, so each expected number depends on all the steps before it.
TEST_F(BehaviorTreeTest, StartsPausesAndStopsOnlyWhenAsked)
{
    BehaviorTree* tree = MakeTree(R"({"root": {"$type": "Probe", "script": [3]}})");
    Probe* p = tree->FindTask<Probe>();
    EXPECT_TRUE(tree->IsRunning());
    // Awake has already happened once the asset is set, before the first tick.
    EXPECT_EQ(p->awakes, 1);
    Runtime::Run(3);
    EXPECT_EQ(p->updates, 0) << "the tree is evaluated only by Tick";

    tree->Tick();
    // With true the tree is paused: the running task is kept and not ended, and the Tick below
    // does not update it.
    tree->DisableBehavior(true);
    EXPECT_TRUE(tree->IsPaused());
    tree->Tick();
    EXPECT_EQ(p->updates, 1);
    tree->EnableBehavior();
    tree->Tick();
    EXPECT_EQ(p->pauses, 1);
    EXPECT_EQ(p->resumes, 1);
    EXPECT_EQ(p->starts, 1) << "a resumed task goes on where it was";
    EXPECT_EQ(p->updates, 2);

    // Without the argument the tree is stopped rather than paused, so the running task gets its
    // end hook and the status goes back to Inactive.
    tree->DisableBehavior();
    EXPECT_EQ(p->ends, 1);
    EXPECT_EQ(tree->ExecutionStatus(), TaskStatus::Inactive);
    // Enabling after a stop starts the task again on the same instance: a second start, but no
    // second awake.
    tree->EnableBehavior();
    tree->Tick();
    EXPECT_EQ(p->starts, 2);
    EXPECT_EQ(p->awakes, 1);

    tree->autoTick = true;
    Runtime::Run(2);
    // Three updates came from the manual ticks that were not paused, and two more come from the
    // two frames with autoTick on.
    EXPECT_EQ(p->updates, 5);
}

TEST_F(BehaviorTreeTest, ATreeFromContentRunsWithTheFrameLoop)
{
    LogCapture capture;
    auto asset = Resources::Load<BehaviorTreeAsset>("BehaviorTrees/Sentry");
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(capture.Count(LogType::Warning), 0u) << "names and children are the tree's, not unknown task fields";
    auto* go = GameObject::Create("Sentry");
    auto* tree = go->AddComponent<BehaviorTree>();
    // Set before the frames run, since nothing here calls Tick by hand.
    tree->autoTick = true;
    tree->SetAsset(asset);
    Probe* look = ProbeNamed(tree, "look");
    ASSERT_NE(look, nullptr);
    // Waits of 0.5 s, each followed by a look, over 1.5 s: looks at about 0.5 s and 1.03 s.
    Runtime::Run(90);
    EXPECT_EQ(look->updates, 2);
    EXPECT_TRUE(tree->SetVariableValue("Target", go->GetTransform()));
    EXPECT_EQ(tree->GetVariable<SharedTransform>("Target")->Get(), go->GetTransform());
}

// A faulty asset must give null together with at least one error. Only the first error is
// compared, and by substring, so the rest of the message may change freely.
TEST_F(BehaviorTreeTest, AssetErrorsNameTheProblem)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // Each row holds one mistake, so the first error is the one meant. The last row has no root at
    // all, yet the duplicate variable must still be what is reported first.
    const Case cases[] = {
        {R"({"root": {"$type": "NoSuchTask"}})", "unknown task type 'NoSuchTask'"},
        {R"({"root": {"$type": "Flag", "value": {"$var": "Missing"}}})", "no variable 'Missing'"},
        {R"({"variables": [{"$type": "SharedInt", "name": "Ready"}],
             "root": {"$type": "Flag", "value": {"$var": "Ready"}}})", "'Ready' is a SharedInt"},
        {R"({"root": {"$type": "Probe", "children": []}})", "takes no children"},
        {R"({"root": {"$type": "Inverter"}})", "needs a \"child\""},
        {R"({"variables": [{"$type": "SharedFloat", "name": "A"}, {"$type": "SharedFloat", "name": "A"}]})", "declared twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new list for each case, so that an earlier case's message cannot satisfy a later one.
        std::vector<std::string> errors;
        EXPECT_EQ(BehaviorTreeAsset::Parse(c.json, &errors), nullptr);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    }
}

} // namespace
