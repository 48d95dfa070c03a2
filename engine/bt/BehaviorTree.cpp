/*
 * Builds a private task tree from the asset, evaluates it and keeps a watch list of finished
 * conditionals for aborts. Tick first lets Reevaluate test that list, which may send a composite
 * back to an earlier branch, then RunTask starts, updates and finishes tasks. Finish adds
 * conditionals to the list, and parent tasks that start or end remove their subtree's entries by
 * pre-order range. Task hooks go through Guard, so an exception is logged and the evaluation goes
 * on. While ticking_ is set, disabling waits and SetAsset is refused, because tasks may be on the
 * call stack.
 */
#include "engine/bt/BehaviorTree.h"

#include "engine/bt/Composites.h"
#include "engine/bt/internal/TreeBuild.h"
#include "engine/content/Serialization.h"
#include "engine/log/Debug.h"

#include <algorithm>
#include <exception>

namespace Engine::BT {

// A conditional that a composite with an abort type re-checks, and the result it had.
struct BehaviorTree::Registration {
    Task* conditional = nullptr;
    Composite* composite = nullptr;
    TaskStatus last = TaskStatus::Inactive;
};

// The raw pointers in `tasks` and `registrations` point into the tree held by `root`, so they are
// replaced together with it.
struct BehaviorTree::Instance {
    std::shared_ptr<BehaviorTreeAsset> asset;
    std::vector<std::shared_ptr<SharedVariable>> variables;
    std::shared_ptr<Task> root;
    std::vector<Task*> tasks; // pre-order
    // Ordered by the conditional's pre-order position: the highest priority first.
    std::vector<Registration> registrations;
    bool awoken = false;
};

struct TaskAccess {
    // Numbers the tree depth first, so a subtree is the half-open range from preorder_ to
    // subtreeEnd_. A root with a leaf and then a selector of one leaf gives root 0 to 4, leaf 1 to
    // 2, selector 2 to 4.
    static void Index(Task& task, BehaviorTree* owner, ParentTask* parent, std::size_t childIndex,
                      std::uint32_t& counter, std::vector<Task*>& out)
    {
        task.owner_ = owner;
        task.parent_ = parent;
        task.childIndex_ = childIndex;
        task.preorder_ = counter++;
        out.push_back(&task);
        if (auto* p = dynamic_cast<ParentTask*>(&task))
            for (std::size_t i = 0; i < p->Children().size(); ++i) Index(*p->Children()[i], owner, p, i, counter, out);
        task.subtreeEnd_ = counter;
    }
    static std::uint32_t Preorder(const Task& task) { return task.preorder_; }
    static std::uint32_t SubtreeEnd(const Task& task) { return task.subtreeEnd_; }
};

namespace {

bool Has(AbortType type, AbortType part) { return (static_cast<int>(type) & static_cast<int>(part)) != 0; }

// A hook that throws is logged and treated as having returned. If the exception escaped, Tick
// would leave ticking_ set and later ticks would return at once.
template <class Fn>
void Guard(const BehaviorTree* tree, const Task& task, const char* hook, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        Debug::LogException(e, tree);
    } catch (...) {
        Debug::LogError("[BehaviorTree] unknown exception in " + task.ToString() + "." + hook, tree);
    }
}

// The nearest composite above `task` that has an abort type: the one whose abort rule
// covers a conditional.
Composite* GoverningComposite(const Task& task)
{
    for (ParentTask* p = task.Parent(); p; p = p->Parent())
        if (auto* c = dynamic_cast<Composite*>(p); c && c->abortType != AbortType::None) return c;
    return nullptr;
}

// The nearest composite above `task`: the one that runs lower-priority branches after it.
Composite* ScopeOf(const Task& task)
{
    for (ParentTask* p = task.Parent(); p; p = p->Parent())
        if (auto* c = dynamic_cast<Composite*>(p)) return c;
    return nullptr;
}

// Which child of `ancestor` holds `inside`.
std::size_t BranchIndex(const ParentTask& ancestor, const Task& inside)
{
    // `inside` must lie below `ancestor`, at any depth; decorators in between are climbed over.
    const Task* t = &inside;
    while (t->Parent() && t->Parent() != &ancestor) t = t->Parent();
    return t->ChildIndex();
}

} // namespace

// Defined here because unique_ptr needs the complete Instance type to delete it, and the header
// only declares it.
BehaviorTree::BehaviorTree() = default;
BehaviorTree::~BehaviorTree() = default;

// --- instance ---

BehaviorTree::Instance& BehaviorTree::EnsureInstance()
{
    if (instance_ && instance_->asset == externalBehavior) return *instance_;
    // The asset field was changed directly: the old tasks end before Build replaces them, and the
    // tree stays stopped until EnableBehavior starts it.
    if (instance_) {
        StopTasks();
        state_ = State::Stopped;
        executionStatus_ = TaskStatus::Inactive;
    }
    Build();
    return *instance_;
}

void BehaviorTree::Build()
{
    auto made = std::make_unique<Instance>();
    // Recorded even for a null or broken asset, so EnsureInstance reuses the empty instance
    // instead of building and logging again at each call.
    made->asset = externalBehavior;
    if (externalBehavior) {
        Json::ReadContext ctx;
        ctx.file = Json::ResourcePathOf(externalBehavior.get());
        if (ctx.file.empty()) ctx.file = externalBehavior->Name();
        detail::BuiltTree built;
        detail::BuildTree(externalBehavior->VariablesJson(), externalBehavior->RootJson(), ctx, built);
        if (ctx.Ok()) {
            made->variables = std::move(built.variables);
            made->root = std::move(built.root);
            std::uint32_t counter = 0;
            if (made->root) TaskAccess::Index(*made->root, this, nullptr, 0, counter, made->tasks);
        } else {
            // The instance stays empty: the tree does nothing rather than half of itself.
            for (const auto& e : ctx.errors) Debug::LogError(e, this);
        }
    }
    instance_ = std::move(made);
}

void BehaviorTree::SetAsset(std::shared_ptr<BehaviorTreeAsset> asset)
{
    if (ticking_) {
        Debug::LogError("[BehaviorTree] SetAsset during an evaluation of the same tree is ignored", this);
        return;
    }
    StopTasks();
    state_ = State::Stopped;
    executionStatus_ = TaskStatus::Inactive;
    externalBehavior = std::move(asset);
    Build();
    if (externalBehavior && startWhenEnabled && IsActiveAndEnabled()) EnableBehavior();
}

void BehaviorTree::StopTasks()
{
    if (!instance_) return;
    if (instance_->root) Abort(*instance_->root);
    instance_->registrations.clear();
}

// --- starting and stopping ---

void BehaviorTree::EnableBehavior()
{
    if (ticking_) {
        // The tree is still running here, so enabling only cancels a stop or pause requested
        // earlier in this evaluation.
        pendingDisable_ = false;
        return;
    }
    // Before the state check, because a changed asset resets state_ to Stopped and the new tree
    // must then start.
    Instance& inst = EnsureInstance();
    if (state_ == State::Running) return;
    if (state_ == State::Paused) {
        state_ = State::Running;
        for (Task* t : inst.tasks) Guard(this, *t, "OnPause", [t] { t->OnPause(false); });
        return;
    }
    state_ = State::Running;
    if (!inst.awoken) {
        inst.awoken = true;
        for (Task* t : inst.tasks) Guard(this, *t, "OnAwake", [t] { t->OnAwake(); });
    }
}

void BehaviorTree::DisableBehavior(bool pause)
{
    // Aborting now would end tasks whose OnUpdate is still on the stack, so Tick applies the
    // request at its end. The last request of an evaluation wins.
    if (ticking_) {
        pendingDisable_ = true;
        pendingPause_ = pause;
        return;
    }
    if (state_ == State::Stopped) return;
    if (pause) {
        if (state_ != State::Running) return;
        state_ = State::Paused;
        for (Task* t : instance_->tasks) Guard(this, *t, "OnPause", [t] { t->OnPause(true); });
        return;
    }
    StopTasks();
    state_ = State::Stopped;
    executionStatus_ = TaskStatus::Inactive;
}

TaskStatus BehaviorTree::Tick()
{
    if (ticking_ || state_ != State::Running || !instance_ || !instance_->root) return executionStatus_;
    ticking_ = true;
    Reevaluate();
    const TaskStatus status = RunTask(*instance_->root);
    executionStatus_ = status;
    if (status != TaskStatus::Running) {
        instance_->registrations.clear();
        // With restartWhenComplete the state stays Running, and since the root is no longer
        // running_, the next RunTask starts it afresh.
        if (!restartWhenComplete) state_ = State::Stopped;
    }
    ticking_ = false;
    // Only after ticking_ is cleared, or DisableBehavior would defer the request again. The caller
    // still gets this evaluation's status, even when the stop resets executionStatus_ to Inactive.
    if (pendingDisable_) {
        pendingDisable_ = false;
        DisableBehavior(pendingPause_);
    }
    return status;
}

// --- running tasks ---

TaskStatus BehaviorTree::RunTask(Task& task)
{
    if (!task.running_) {
        task.running_ = true;
        task.status_ = TaskStatus::Running;
        if (dynamic_cast<ParentTask*>(&task)) OnParentStart(task);
        Guard(this, task, "OnStart", [&task] { task.OnStart(); });
    }
    const TaskStatus status = UpdateGuarded(task);
    if (status != TaskStatus::Running) Finish(task, status);
    return status;
}

TaskStatus BehaviorTree::UpdateGuarded(Task& task)
{
    TaskStatus status = TaskStatus::Failure;
    Guard(this, task, "OnUpdate", [&] { status = task.OnUpdate(); });
    // Inactive is not a result: Parallel, for one, reads it as a child still to be run and would
    // start the task again.
    return status == TaskStatus::Inactive ? TaskStatus::Failure : status;
}

void BehaviorTree::Finish(Task& task, TaskStatus status)
{
    task.running_ = false;
    task.status_ = status;
    Guard(this, task, "OnEnd", [&task] { task.OnEnd(); });
    if (dynamic_cast<ParentTask*>(&task)) OnParentEnd(task, false);
    else if (dynamic_cast<Conditional*>(&task)) Register(task, status);
}

void BehaviorTree::Abort(Task& task)
{
    // A task that is not running is skipped with its whole subtree. Otherwise the children end
    // first, so OnEnd runs from the leaves up.
    if (!task.running_) return;
    if (auto* p = dynamic_cast<ParentTask*>(&task))
        for (const auto& child : p->Children()) Abort(*child);
    task.running_ = false;
    task.status_ = TaskStatus::Inactive;
    Guard(this, task, "OnEnd", [&task] { task.OnEnd(); });
    if (dynamic_cast<ParentTask*>(&task)) OnParentEnd(task, true);
}

// --- conditional aborts ---

void BehaviorTree::DropRegistrations(std::uint32_t begin, std::uint32_t end, const Task* keepComposite)
{
    std::erase_if(instance_->registrations, [&](const Registration& r) {
        const std::uint32_t at = TaskAccess::Preorder(*r.conditional);
        return at >= begin && at < end && r.composite != keepComposite;
    });
}

void BehaviorTree::OnParentStart(Task& task)
{
    // Its conditionals register again as they run.
    DropRegistrations(TaskAccess::Preorder(task) + 1, TaskAccess::SubtreeEnd(task), nullptr);
}

void BehaviorTree::OnParentEnd(Task& task, bool aborted)
{
    // A composite that finished keeps its lower-priority watch while its parent composite
    // goes on with later branches; every other registration inside it ends with it.
    const Task* keep = nullptr;
    // In a selector of a LowerPriority sequence and an Idle, the failed sequence keeps its own
    // conditionals' entries, so they are still checked while Idle runs. Under a Parallel nothing
    // is kept.
    if (!aborted)
        if (auto* c = dynamic_cast<Composite*>(&task); c && Has(c->abortType, AbortType::LowerPriority))
            if (Composite* scope = ScopeOf(*c); scope && scope->IsRunning() && !dynamic_cast<Parallel*>(scope)) keep = c;
    DropRegistrations(TaskAccess::Preorder(task) + 1, TaskAccess::SubtreeEnd(task), keep);
}

void BehaviorTree::Register(Task& conditional, TaskStatus status)
{
    Composite* composite = GoverningComposite(conditional);
    if (!composite) return;
    auto& regs = instance_->registrations;
    std::erase_if(regs, [&](const Registration& r) { return r.conditional == &conditional; });
    const std::uint32_t at = TaskAccess::Preorder(conditional);
    // Inserting before the first higher position keeps the list sorted: with entries at 2 and 7, a
    // conditional at 5 goes between them.
    auto pos = std::find_if(regs.begin(), regs.end(),
                            [at](const Registration& r) { return TaskAccess::Preorder(*r.conditional) > at; });
    regs.insert(pos, Registration{&conditional, composite, status});
}

TaskStatus BehaviorTree::Evaluate(Task& conditional)
{
    // Runs the hooks directly instead of through RunTask, so the conditional is not marked running
    // and Register is not called; the caller keeps the old result to compare with.
    Guard(this, conditional, "OnStart", [&conditional] { conditional.OnStart(); });
    const TaskStatus status = UpdateGuarded(conditional);
    Guard(this, conditional, "OnEnd", [&conditional] { conditional.OnEnd(); });
    conditional.status_ = status;
    return status;
}

bool BehaviorTree::Reevaluate()
{
    auto& regs = instance_->registrations;
    for (std::size_t i = 0; i < regs.size(); ++i) {
        const Registration r = regs[i];
        Task& conditional = *r.conditional;
        // A running composite is watched for Self, a finished one for LowerPriority, so at most
        // one of the two holds.
        const bool self = r.composite->IsRunning() && Has(r.composite->abortType, AbortType::Self);
        const bool lower = !r.composite->IsRunning() && Has(r.composite->abortType, AbortType::LowerPriority);
        // A conditional in mid-run is skipped, because Evaluate would call OnStart on it a second
        // time.
        if ((!self && !lower) || conditional.IsRunning()) continue;
        if (Evaluate(conditional) == r.last) continue;

        // For Self the composite itself goes back to the branch holding the conditional; for
        // LowerPriority the composite above it goes back to the branch holding the finished
        // composite.
        ParentTask* target = r.composite;
        if (lower) target = ScopeOf(*r.composite);
        if (!target) continue;
        // If HasTarget turns to Success while Idle, child 1 of a selector, runs, the index is 0,
        // the branch of the sequence around HasTarget, and the selector's current_ returns to 0.
        const std::size_t index = BranchIndex(*target, self ? static_cast<const Task&>(conditional) : *r.composite);
        // The branches that start again register their conditionals anew as they run.
        DropRegistrations(TaskAccess::Preorder(*target->Children()[index]), TaskAccess::SubtreeEnd(*target), nullptr);
        Guard(this, *target, "OnConditionalAbort", [target, index] { target->OnConditionalAbort(index); });
        // The first change in priority order wins; entries after it wait for the next evaluation
        // or were just dropped.
        return true;
    }
    return false;
}

// --- look-ups and tools ---

Task* BehaviorTree::RootTask() { return EnsureInstance().root.get(); }

const std::vector<Task*>& BehaviorTree::AllTasks() { return EnsureInstance().tasks; }

Task* BehaviorTree::FindTaskWithName(std::string_view name)
{
    for (Task* t : AllTasks())
        if (t->Name() == name) return t;
    return nullptr;
}

void BehaviorTree::DrawGizmos()
{
    for (Task* t : AllTasks()) Guard(this, *t, "OnDrawGizmos", [t] { t->OnDrawGizmos(); });
}

void BehaviorTree::ResetTasks()
{
    for (Task* t : AllTasks()) Guard(this, *t, "OnReset", [t] { t->OnReset(); });
}

// --- variables ---

const std::vector<std::shared_ptr<SharedVariable>>& BehaviorTree::Variables() { return EnsureInstance().variables; }

SharedVariable* BehaviorTree::GetVariable(std::string_view name)
{
    for (const auto& v : EnsureInstance().variables)
        if (v->Name() == name) return v.get();
    return nullptr;
}

bool BehaviorTree::SetVariable(std::string_view name, const SharedVariable& value)
{
    if (SharedVariable* existing = GetVariable(name)) {
        if (existing->SameVariable(value)) return true;
        // Types must match exactly here, unlike SetVariableValue, which goes straight to
        // AssignValue and leaves the conversion to SetValueAny.
        if (existing->ValueType() != value.ValueType()) {
            Debug::LogWarning("[BehaviorTree] the variable '" + std::string(name) + "' is a " +
                                  existing->GetType()->Name() + ", not a " + value.GetType()->Name(),
                              this);
            return false;
        }
        return AssignValue(*existing, value.GetValueAny());
    }
    AddVariable(name, value.Clone(std::string(name)));
    return true;
}

bool BehaviorTree::AssignValue(SharedVariable& variable, const std::any& value)
{
    if (variable.SetValueAny(value)) return true;
    Debug::LogWarning("[BehaviorTree] the variable '" + variable.Name() + "' (" + variable.GetType()->Name() +
                          ") cannot take a value of that type",
                      this);
    return false;
}

void BehaviorTree::AddVariable(std::string_view name, std::shared_ptr<SharedVariable> variable)
{
    VariableAccess::SetName(*variable, std::string(name));
    // No check for duplicates: callers add only after GetVariable found nothing of that name.
    EnsureInstance().variables.push_back(std::move(variable));
}

// --- component hooks ---

void BehaviorTree::OnEnable()
{
    // A paused tree resumes even when startWhenEnabled is off.
    if (state_ == State::Paused || (startWhenEnabled && externalBehavior)) EnableBehavior();
}

void BehaviorTree::OnDisable()
{
    if (state_ != State::Stopped) DisableBehavior(pauseWhenDisabled);
}

void BehaviorTree::OnDestroy()
{
    if (state_ != State::Stopped) DisableBehavior(false);
    instance_.reset();
}

void BehaviorTree::Update()
{
    if (autoTick) Tick();
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_COMPONENT(BehaviorTree, "Engine.BT")
