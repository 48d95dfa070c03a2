/*
 * Tests the order in which components get their callbacks as objects are created, activated,
 * ticked and destroyed. Recorder writes each callback as "tag:name" into the vector behind g_log,
 * which the fixture owns, and the tests compare that log with an expected list. They clear it
 * between phases, so a list covers just the calls since the last clear. Other components add a
 * component or throw during Update, to show that the loop copes with both.
 */
#include "engine/core/GameObject.h"
#include "engine/core/ActiveSelfWatch.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

#include <algorithm>
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

using namespace Engine;

namespace {

// Points at the running test's log; null outside a test, when Note drops its message.
std::vector<std::string>* g_log = nullptr;

struct Recorder : MonoBehaviour {
    std::string tag = "r";
    void Note(const char* what) { if (g_log) g_log->push_back(tag + ":" + what); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

struct LateRecorder : Recorder {
    // Set in the constructor because Awake runs inside AddComponent, before the caller could
    // change the tag.
    LateRecorder() { tag = "late"; }
};

// Adds another recorder from inside its own Update, once.
struct Spawner : MonoBehaviour {
    bool done = false;
    void Update() override
    {
        if (done) return;
        done = true;
        GetGameObject()->AddComponent<LateRecorder>();
    }
};

struct Thrower : MonoBehaviour {
    int updates = 0;
    void Update() override
    {
        // Counted before the throw, so the count shows that the loop called again after an earlier
        // exception.
        ++updates;
        throw std::runtime_error("boom in update");
    }
};

struct NoTicks : MonoBehaviour {};

class Lifecycle : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        log.clear();
        g_log = &log;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        // Cleared only after the base teardown, so callbacks that run during it still find a valid
        // log.
        g_log = nullptr;
    }
    std::vector<std::string> log;
};

using Steps = std::vector<std::string>;

} // namespace

TEST_F(Lifecycle, FullOrderOnAnActiveObject)
{
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(log, (Steps{"r:Awake", "r:OnEnable"})) << "Awake and OnEnable run inside AddComponent";
    log.clear();
    Runtime::Step(0.02); // exactly one fixed step
    EXPECT_EQ(log, (Steps{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
    log.clear();
    Destroy(go);
    EXPECT_EQ(log, (Steps{"r:OnDisable", "r:OnDestroy"}));
}

TEST_F(Lifecycle, ActivationTable)
{
    struct Case {
        const char* name;
        bool objectActive;
        bool componentEnabled;
        Steps onAdd;
        Steps onActivate; // after SetActive(true) and enabled = true
    };
    // In the second row the component is added to an active object, so it wakes and enables before
    // SetEnabled(false) reaches it; that is why onAdd ends in OnDisable and onActivate has no
    // second Awake.
    const Case cases[] = {
        {"inactive object waits", false, true, {}, {"r:Awake", "r:OnEnable"}},
        {"disabled component wakes only", true, false, {"r:Awake", "r:OnEnable", "r:OnDisable"}, {"r:OnEnable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject* go = GameObject::Create(c.name);
        go->SetActive(c.objectActive);
        auto* r = go->AddComponent<Recorder>();
        if (!c.componentEnabled) r->SetEnabled(false);
        EXPECT_EQ(log, c.onAdd);
        log.clear();
        // Each row needs just one of these two calls; the other changes nothing and must add
        // nothing to the log.
        go->SetActive(true);
        r->SetEnabled(true);
        EXPECT_EQ(log, c.onActivate);
        DestroyImmediate(go);
    }
}

TEST_F(Lifecycle, DeactivatingAParentDisablesChildrenAndReactivatingStartsOnlyOnce)
{
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->GetTransform()->SetParent(parent->GetTransform());
    child->AddComponent<Recorder>();
    // Lets Start run before the parent goes inactive, or the later check for a second Start would
    // prove nothing.
    Runtime::Step(0.02);
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (Steps{"r:OnDisable"}));
    // The child's own flag is untouched by the parent; only its state in the hierarchy changes.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    log.clear();
    Runtime::Step(0.02);
    EXPECT_TRUE(log.empty()) << "an inactive object gets no ticks";
    parent->SetActive(true);
    Runtime::Step(0.02);
    EXPECT_EQ(log, (Steps{"r:OnEnable", "r:FixedUpdate", "r:Update", "r:LateUpdate"})) << "no second Start";
}

// A watcher hears each change of an object's own state, before its components do, and
// nothing of a parent's change or of a call that changes nothing.
TEST_F(Lifecycle, ActiveSelfWatchersHearOwnChangesBeforeTheComponents)
{
    // Static, so the lambda can reach it without a capture; null turns the watcher's logging off.
    static std::vector<std::string>* heard = nullptr;
    const ActiveSelfWatcher watcher = [](GameObject& object) {
        if (heard) heard->push_back(object.Name() + (object.ActiveSelf() ? ":on" : ":off"));
    };
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child");
    child->GetTransform()->SetParent(parent->GetTransform());
    child->AddComponent<Recorder>();
    Runtime::Step(0.02);
    log.clear();
    heard = &log;
    AddActiveSelfWatcher(watcher);
    // Adding the same watcher again must not double its messages: the expected log has one entry
    // per change.
    AddActiveSelfWatcher(watcher);
    child->SetActive(false);
    child->SetActive(false);
    parent->SetActive(false);
    child->SetActive(true);
    parent->SetActive(true);
    RemoveActiveSelfWatcher(watcher);
    child->SetActive(false);
    heard = nullptr;
    // The repeated child:off is silent. Parent:off brings no OnDisable because the child is
    // already off, and child:on brings no OnEnable until the parent is on too. The last OnDisable
    // stands alone since the watcher was removed before it.
    EXPECT_EQ(log, (Steps{"child:off", "r:OnDisable", "parent:off", "child:on", "parent:on", "r:OnEnable", "r:OnDisable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame)
{
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Spawner>();
    // A step of zero length gives a frame without FixedUpdate. The new component wakes inside the
    // spawner's Update but gets neither Start nor LateUpdate in that frame.
    Runtime::Step(0.0);
    EXPECT_EQ(log, (Steps{"late:Awake", "late:OnEnable"}));
    log.clear();
    Runtime::Step(0.0);
    EXPECT_EQ(log, (Steps{"late:Start", "late:Update", "late:LateUpdate"}));
}

TEST_F(Lifecycle, AnExceptionInACallbackIsLoggedAndTheLoopGoesOn)
{
    LogCapture capture;
    GameObject* go = GameObject::Create("a");
    auto* thrower = go->AddComponent<Thrower>();
    // Added after the thrower on the same object, so its two updates show that an exception does
    // not cut off the components that follow.
    go->AddComponent<Recorder>();
    log.clear();
    Runtime::Step(0.0);
    Runtime::Step(0.0);
    EXPECT_EQ(thrower->updates, 2);
    EXPECT_EQ(capture.Count(LogType::Exception), 2u);
    EXPECT_TRUE(capture.Contains(LogType::Exception, "boom in update"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "r:Update"), 2);
}

TEST_F(Lifecycle, FixedStepsFollowScaledTime)
{
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    struct Row {
        float timeScale;
        double frame;
        long fixedSteps;
    };
    // With a fixed step of 0.02, a scaled frame of 0.05 holds two whole steps, a scale of 0 gives
    // none, and 0.02 at scale 2 makes 0.04, two again.
    for (const Row& row : {Row{1.0f, 0.05, 2}, Row{0.0f, 0.05, 0}, Row{2.0f, 0.02, 2}}) {
        log.clear();
        Time::SetTimeScale(row.timeScale);
        Runtime::Step(row.frame);
        EXPECT_EQ(std::count(log.begin(), log.end(), "r:FixedUpdate"), row.fixedSteps) << "scale " << row.timeScale;
    }
}

TEST_F(Lifecycle, ComponentsWithoutTicksAreNotWalked)
{
    // The mask follows from which tick methods the type overrides: none gives 0, and Recorder
    // overrides all three.
    EXPECT_EQ(detail::TickMaskOf<NoTicks>(), 0);
    EXPECT_EQ(detail::TickMaskOf<Recorder>(), detail::kTickFixed | detail::kTickUpdate | detail::kTickLate);
}
