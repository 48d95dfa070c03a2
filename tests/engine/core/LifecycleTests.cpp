/*
 * Drives small script components through creation, activation, frame steps and destruction, and
 * compares the callbacks they receive with exact expected lists. Recorders append "tag:callback"
 * strings through the shared pointer g_log into the fixture's log, so one vector holds the order
 * across components. Tests clear that log between phases, so a comparison covers only what
 * happened since the last clear. Objects are built by hand and time passes only when a test calls
 * Runtime::Step, which is where Start and the tick callbacks are expected. The last test leaves
 * the log aside and checks the active-and-enabled answer and the transform directly.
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

// Null except between the fixture's SetUp and TearDown; Note drops its entry when it is null.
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

// The tag is set in the constructor, so it is in place before AddComponent runs Awake, and even
// the first entry reads "late:Awake".
struct LateRecorder : Recorder {
    LateRecorder() { tag = "late"; }
};

// Adds another recorder from inside its own Update, once.
struct Spawner : MonoBehaviour {
    bool done = false;
    void Update() override
    {
        if (done) return;
        // Set before the add, so later frames add nothing and the log holds the callbacks of a
        // single LateRecorder.
        done = true;
        GetGameObject()->AddComponent<LateRecorder>();
    }
};

struct Thrower : MonoBehaviour {
    int updates = 0;
    void Update() override
    {
        // Counted before the throw, so the count covers calls that began, not calls that finished.
        ++updates;
        throw std::runtime_error("boom in update");
    }
};

// Overrides no callback, so its tick mask is 0; it also serves as a plain neighbour component
// further down.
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
        // The base teardown goes first, while g_log still points at a living vector, so a callback
        // fired during it has somewhere to write. The pointer is cleared before the fixture's log
        // is destroyed.
        EngineTest::TearDown();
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
    // No step follows before the check, so both callbacks must have run by the time Destroy
    // returns.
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
    // In the second row the object is active, so adding logs Awake and OnEnable, and
    // SetEnabled(false) then logs OnDisable. Later SetActive(true) changes nothing and
    // SetEnabled(true) logs OnEnable alone: Awake is not repeated. Start appears nowhere because
    // no frame is stepped.
    const Case cases[] = {
        {"inactive object waits", false, true, {}, {"r:Awake", "r:OnEnable"}},
        {"disabled component wakes only", true, false, {"r:Awake", "r:OnEnable", "r:OnDisable"}, {"r:OnEnable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        GameObject* go = GameObject::Create(c.name);
        // Must come before AddComponent: the first row needs an object that is already inactive,
        // so that Awake is held back.
        go->SetActive(c.objectActive);
        auto* r = go->AddComponent<Recorder>();
        if (!c.componentEnabled) r->SetEnabled(false);
        EXPECT_EQ(log, c.onAdd);
        log.clear();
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
    // Uses up the one Start, so that its absence after the reactivation below means something.
    Runtime::Step(0.02);
    log.clear();
    parent->SetActive(false);
    EXPECT_EQ(log, (Steps{"r:OnDisable"}));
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
    // Static, so the lambda can reach it without a capture.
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
    // Watcher and recorder write to the same log, which makes their relative order visible.
    heard = &log;
    AddActiveSelfWatcher(watcher);
    // Added twice on purpose: the expected list has each change once, and the single removal below
    // silences the watcher.
    AddActiveSelfWatcher(watcher);
    child->SetActive(false);
    child->SetActive(false);
    parent->SetActive(false);
    // The parent is still off, so the watcher hears the child's own change but OnEnable waits
    // until the parent is switched on.
    child->SetActive(true);
    parent->SetActive(true);
    RemoveActiveSelfWatcher(watcher);
    child->SetActive(false);
    heard = nullptr;
    EXPECT_EQ(log, (Steps{"child:off", "r:OnDisable", "parent:off", "child:on", "parent:on", "r:OnEnable", "r:OnDisable"}));
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame)
{
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Spawner>();
    // A frame of zero length still runs Update but no fixed step, so FixedUpdate is missing from
    // the lists here.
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
    // Added after the thrower, so its Update count shows that a throw does not cost the next
    // component its turn.
    go->AddComponent<Recorder>();
    log.clear();
    Runtime::Step(0.0);
    // The second step shows that the thrower is still called after it has failed once.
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
    // With a fixed step of 0.02, a frame of 0.05 at scale 1 holds two whole steps, scale 0 gives
    // none, and 0.02 at scale 2 is 0.04, again two. A remainder of 0.01 carried over from the
    // first row would not change the last count.
    for (const Row& row : {Row{1.0f, 0.05, 2}, Row{0.0f, 0.05, 0}, Row{2.0f, 0.02, 2}}) {
        log.clear();
        Time::SetTimeScale(row.timeScale);
        Runtime::Step(row.frame);
        EXPECT_EQ(std::count(log.begin(), log.end(), "r:FixedUpdate"), row.fixedSteps) << "scale " << row.timeScale;
    }
}

TEST_F(Lifecycle, ComponentsWithoutTicksAreNotWalked)
{
    EXPECT_EQ(detail::TickMaskOf<NoTicks>(), 0);
    EXPECT_EQ(detail::TickMaskOf<Recorder>(), detail::kTickFixed | detail::kTickUpdate | detail::kTickLate);
}

// A component answers active-and-enabled from its own state and a copy of its object's:
// the copy must follow the object, its parents, the switch and a replaced transform, and
// already read false for the components that wait for their OnDisable while the object
// is being switched off.
TEST_F(Lifecycle, ActiveAndEnabledAndTheTransformFollowTheObject)
{
    struct Watcher : MonoBehaviour {
        Component* other = nullptr;
        std::vector<bool> seen;
        void OnDisable() override
        {
            if (other) seen.push_back(other->IsActiveAndEnabled());
        }
    };
    struct WideTransform : Transform {};
    GameObject* parent = GameObject::Create("parent");
    GameObject* go = GameObject::Create("go");
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    // The watcher is added before the component it observes, so its OnDisable runs while the other
    // still waits for its own.
    auto* watcher = go->AddComponent<Watcher>();
    auto* later = go->AddComponent<NoTicks>();
    watcher->other = later;
    GameObject* off = GameObject::Create("off");
    off->SetActive(false);
    // Stays null until its row adds it, so the onOff column is not checked in the rows before
    // that.
    NoTicks* onOff = nullptr;

    struct Row {
        const char* step;
        void (*act)(GameObject* parent, GameObject* go, NoTicks* later, GameObject* off);
        bool later;
        bool onOff;
    };
    // The rows build on one another: each starts from the state the previous one left, so their
    // order matters.
    const Row rows[] = {
        {"at the start", [](GameObject*, GameObject*, NoTicks*, GameObject*) {}, true, false},
        {"switched off", [](GameObject*, GameObject*, NoTicks* c, GameObject*) { c->SetEnabled(false); }, false, false},
        {"switched on", [](GameObject*, GameObject*, NoTicks* c, GameObject*) { c->SetEnabled(true); }, true, false},
        {"object off", [](GameObject*, GameObject* g, NoTicks*, GameObject*) { g->SetActive(false); }, false, false},
        {"object on", [](GameObject*, GameObject* g, NoTicks*, GameObject*) { g->SetActive(true); }, true, false},
        {"parent off", [](GameObject* p, GameObject*, NoTicks*, GameObject*) { p->SetActive(false); }, false, false},
        {"parent on", [](GameObject* p, GameObject*, NoTicks*, GameObject*) { p->SetActive(true); }, true, false},
        {"the inactive object on", [](GameObject*, GameObject*, NoTicks*, GameObject* o) { o->SetActive(true); }, true,
         true},
        {"moved under an inactive parent",
         [](GameObject* p, GameObject*, NoTicks*, GameObject* o) {
             // The moved object's own switch stays on; it reads inactive only because its new
             // parent is off.
             p->SetActive(false);
             o->GetTransform()->SetParent(p->GetTransform(), false);
         },
         false, false},
    };
    for (const Row& row : rows) {
        if (std::string(row.step) == "the inactive object on") {
            onOff = off->AddComponent<NoTicks>();
            EXPECT_FALSE(onOff->IsActiveAndEnabled()) << "added to an inactive object";
        }
        row.act(parent, go, later, off);
        EXPECT_EQ(later->IsActiveAndEnabled(), row.later) << row.step;
        if (onOff) {
            EXPECT_EQ(onOff->IsActiveAndEnabled(), row.onOff) << row.step;
        }
    }
    // Each time the object went off (by itself, then twice by its parent) the later
    // component was no longer active and enabled when its neighbour's OnDisable ran.
    EXPECT_EQ(watcher->seen, (std::vector<bool>{false, false, false}));

    // A replaced transform is the transform of every component, old and new.
    parent->SetActive(true);
    // WideTransform derives from Transform, so adding it replaces the object's transform instead
    // of adding a second one.
    auto* wide = go->AddComponent<WideTransform>();
    auto* added = go->AddComponent<NoTicks>();
    // The casts give the braced list a single element type, which the loop needs.
    for (Component* c : {static_cast<Component*>(watcher), static_cast<Component*>(later),
                         static_cast<Component*>(added), static_cast<Component*>(wide)})
        EXPECT_EQ(c->GetTransform(), wide);
    EXPECT_EQ(go->GetTransform(), wide);
    EXPECT_TRUE(added->IsActiveAndEnabled());
}
