// The headless animator: event timing across loops and speeds, trigger and exit-time
// transitions, state behaviours, Play, Rebind and name hashes.
#include "engine/anim/Animator.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

using namespace Engine;

namespace AnimTest {

// Records the named messages that reach its object (animation events, state reports).
struct Recorder : MonoBehaviour {
    // One received message. The argument keeps its exact type: tests take it out with
    // std::any_cast, which throws on any other type, so events are read as float and state hashes
    // as std::int32_t.
    struct Entry {
        std::string name;
        std::any argument;
    };
    // In order of arrival. Tests rely on this when they read the first or the last entry, and
    // clear the list themselves between cases.
    std::vector<Entry> entries;

    bool OnMessage(std::string_view method, const std::any& argument) override
    {
        // The view does not own its characters, so the entry stores a copy of the name. No name is
        // turned away, which means unexpected messages are recorded too.
        entries.push_back({std::string(method), argument});
        return true;
    }
    int Count(std::string_view name) const
    {
        int n = 0;
        // The comparison adds 1 for an exact match and 0 otherwise.
        for (const auto& e : entries) n += e.name == name;
        return n;
    }
};

// Reports its state's enter and exit to the animator's object, with the state's hash.
struct StateReporter : StateMachineBehaviour {
    void OnStateEnter(Animator* animator, const AnimatorStateInfo& info, int) override
    {
        // The hash is the one Animator::StringToHash gives for the bare state name, so a test can
        // tell which state reported.
        animator->GetGameObject()->SendMessage("Enter", info.shortNameHash);
    }
    void OnStateExit(Animator* animator, const AnimatorStateInfo& info, int) override
    {
        animator->GetGameObject()->SendMessage("Exit", info.shortNameHash);
    }
};

// Reports its state's steps as well.
struct StepReporter : StateReporter {
    void OnStateUpdate(Animator* animator, const AnimatorStateInfo& info, int) override
    {
        animator->GetGameObject()->SendMessage("Update", info.shortNameHash);
    }
};

// Says it has nothing to do on the steps: its OnStateUpdate must not be called.
struct QuietStepReporter : StepReporter {
    // OnStateUpdate is inherited and still sends "Update", so a call made in spite of this answer
    // would show up in the recorder's count.
    bool UpdatesEachStep() const override { return false; }
};

} // namespace AnimTest

using namespace AnimTest;

// Registers the types with the engine. The controller JSON further down names the behaviours by
// "$type", so the names here and there must agree. StepReporter and QuietStepReporter declare
// StateMachineBehaviour as their base, although in C++ they derive from it through StateReporter.
BRIM_COMPONENT(Recorder, "AnimTest")
BRIM_RECORD(StateReporter, "AnimTest", .Base<StateMachineBehaviour>())
BRIM_RECORD(StepReporter, "AnimTest", .Base<StateMachineBehaviour>())
BRIM_RECORD(QuietStepReporter, "AnimTest", .Base<StateMachineBehaviour>())

namespace {

// Puts an Animator and a Recorder on the same object, "Hero", because animation events and state
// reports are sent to the animator's own object. A fresh pair is made for each test.
class AnimatorTest : public BrimTest::EngineTest {
protected:
    // Points the runtime at the animation fixtures, where SetUp finds "Animators/Hero".
    void Configure(RuntimeConfig& config) override { config.contentDir = BRIM_ANIM_FIXTURES; }
    void SetUp() override
    {
        EngineTest::SetUp();
        GameObject* go = GameObject::Create("Hero");
        // The recorder is in place before the animator gets its controller, so it can receive
        // whatever entering the first state sends.
        recorder = go->AddComponent<Recorder>();
        animator = go->AddComponent<Animator>();
        animator->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animators/Hero"));
        ASSERT_NE(animator->RuntimeAnimatorController(), nullptr);
    }
    // Names the state of layer 0 for readable failures. A state outside the three names gives "?",
    // which matches no expectation.
    std::string Current() const
    {
        const auto info = animator->GetCurrentAnimatorStateInfo(0);
        for (const char* name : {"Idle", "Walk", "Attack"})
            if (info.IsName(name)) return name;
        return "?";
    }

    Recorder* recorder = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, AnEventFiresOncePerLoopAtAnySpeed)
{
    // Walk: a looping 0.5 s clip with an event at 0.3 s; 1/60 s frames.
    struct Case {
        float speed;
        float multiplier;
        int frames;
        int events;
    };
    // The clip advances by frames / 60 * speed * multiplier seconds, and the event falls at 0.3,
    // 0.8, 1.3 and 1.8 s. So 60 frames at rate 1 reach 1 s and pass two events, the same frames at
    // rate 2 reach 2 s and pass four, and at rate 0.5 they reach 0.5 s and pass one.
    const Case cases[] = {{1, 1, 30, 1}, {1, 1, 60, 2}, {2, 1, 60, 4}, {1, 2, 60, 4}, {0.5f, 1, 60, 1}, {1, 1, 120, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE("speed " + std::to_string(c.speed) + " multiplier " + std::to_string(c.multiplier) + " frames " +
                     std::to_string(c.frames));
        recorder->entries.clear();
        // Rebind puts the parameters back to their defaults, so it has to come before they are
        // set. Play comes last and starts Walk from its beginning with the new values.
        animator->Rebind();
        animator->SetSpeed(c.speed);
        animator->SetFloat("SpeedMultiplier", c.multiplier);
        animator->SetBool("isWalking", true); // else Walk turns back to Idle
        animator->Play("Walk");
        Runtime::Run(c.frames);
        EXPECT_EQ(recorder->Count("OnStep"), c.events);
        // Stops the test here if nothing was recorded, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(recorder->entries.empty());
        EXPECT_FLOAT_EQ(std::any_cast<float>(recorder->entries.front().argument), 0.5f);
    }
}

TEST_F(AnimatorTest, ATriggerStartsAttackWhichExitsAtItsEnd)
{
    const std::int32_t attack = Animator::StringToHash("Attack");
    animator->SetTrigger("attack");
    // This step both takes the transition and plays Attack, so it already counts as 1/60 s there.
    // With the 28 frames below that makes 29/60 s, about 0.483 s and just short of the clip's end.
    Runtime::Step();
    EXPECT_EQ(Current(), "Attack");
    EXPECT_FALSE(animator->GetBool("attack")) << "the transition consumed the trigger";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsTag("Combat"));
    ASSERT_EQ(recorder->Count("Enter"), 1);
    EXPECT_EQ(std::any_cast<std::int32_t>(recorder->entries.back().argument), attack);

    // Attack is a 0.5 s clip without loop and an exit transition at its end.
    Runtime::Run(28); // 29/60 s in Attack
    EXPECT_EQ(Current(), "Attack");
    EXPECT_EQ(recorder->Count("OnHit"), 1);
    EXPECT_EQ(recorder->Count("Exit"), 0);
    Runtime::Run(2); // 31/60 s
    EXPECT_EQ(Current(), "Idle");
    ASSERT_EQ(recorder->Count("Exit"), 1);
    // The exit is the last message: a report from entering Idle would have come after it with
    // another hash.
    EXPECT_EQ(std::any_cast<std::int32_t>(recorder->entries.back().argument), attack);
    // Leaving the state must not fire the clip's event a second time.
    EXPECT_EQ(recorder->Count("OnHit"), 1);
    // The part of the frame after the exit point played in Idle (a 1 s clip).
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 31.0 / 60.0 - 0.5, 1e-4);
}

TEST_F(AnimatorTest, ExitTimeScalesWithTheStateSpeed)
{
    struct Case {
        float multiplier;
        int frames;
        const char* state;
    };
    // At a multiplier of 2 the 0.5 s attack lasts 0.25 s (15 frames).
    const Case cases[] = {{1, 29, "Attack"}, {1, 31, "Idle"}, {2, 14, "Attack"}, {2, 16, "Idle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.multiplier) + " x " + std::to_string(c.frames));
        // Brings the multiplier back to its default and leaves the state the previous case ended
        // in.
        animator->Rebind();
        animator->SetFloat("SpeedMultiplier", c.multiplier);
        animator->Play("Attack");
        // The frame counts stay one off the exact end (30 frames, or 15 at double speed), so
        // rounding cannot decide a case. At a multiplier of 2, 14 frames play 28/60 = 0.467 s and
        // stay in Attack, while 16 play 32/60 = 0.533 s and leave it.
        Runtime::Run(c.frames);
        EXPECT_EQ(Current(), c.state);
    }
}

TEST_F(AnimatorTest, BoolsSwitchStatesAndAnyStateTransitionsDoNotReenter)
{
    animator->SetBool("isWalking", true);
    Runtime::Step();
    EXPECT_EQ(Current(), "Walk");
    animator->SetBool("isWalking", false);
    Runtime::Step();
    EXPECT_EQ(Current(), "Idle");

    animator->SetTrigger("attack");
    Runtime::Step();
    // Set again while Attack is already playing. The transition from any state leads to Attack
    // itself and is not taken, so nothing uses this trigger up.
    animator->SetTrigger("attack");
    // Six frames in total are far from the 30 of the clip, so Attack cannot have ended and been
    // entered again.
    Runtime::Run(5);
    EXPECT_EQ(recorder->Count("Enter"), 1) << "canTransitionToSelf is false";
    EXPECT_TRUE(animator->GetBool("attack")) << "an unused trigger stays set";
}

// The step skips the search for a condition transition while neither the values nor the
// state changed since one found none; each way of changing either must still be seen.
TEST_F(AnimatorTest, AConditionThatComesToHoldIsSeenHoweverItCame)
{
    struct Case {
        const char* name;
        std::function<void(Animator&)> play;
        const char* state;
    };
    const Case cases[] = {
        {"a bool set after quiet frames", [](Animator& a) {
             // Quiet frames let a search find nothing, so that the later steps are ones that may
             // skip it.
             Runtime::Run(5);
             a.SetBool("isWalking", true);
             Runtime::Step();
         }, "Walk"},
        {"set to what it was, then changed", [](Animator& a) {
             Runtime::Run(3);
             // Writes the value the parameter already has. Whatever this does to the skipping, the
             // real change after the next step must still be seen.
             a.SetBool("isWalking", false);
             Runtime::Step();
             a.SetBool("isWalking", true);
             Runtime::Step();
         }, "Walk"},
        {"a state entered by Play whose condition already holds", [](Animator& a) {
             Runtime::Run(3);
             // No parameter changes here, only the state: isWalking is still false, which is the
             // condition for going from Walk back to Idle. A skip that watched the values alone
             // would stay in Walk.
             a.Play("Walk");
             Runtime::Step();
         }, "Idle"},
        {"a state reached by exit time whose condition was set before", [](Animator& a) {
             a.SetTrigger("attack");
             Runtime::Step();
             // The bool is set during Attack and has no effect there. Of the 41 frames in this
             // case about 30 finish the attack, and the rest leave time for Idle to be reached and
             // for its condition, true all along, to lead on to Walk.
             a.SetBool("isWalking", true);
             Runtime::Run(40);
         }, "Walk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object per case, so nothing an earlier case left in an animator can make a later
        // one pass.
        GameObject* go = GameObject::Create("Another");
        go->AddComponent<Recorder>();
        auto* fresh = go->AddComponent<Animator>();
        fresh->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animators/Hero"));
        c.play(*fresh);
        const auto info = fresh->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName(c.state));
        Destroy(go);
    }
}

// A layer that only plays on in its state is stepped without looking for transitions,
// events or behaviours; whatever changes around it must still be seen at the next step.
TEST_F(AnimatorTest, ALayerThatOnlyPlaysOnSeesWhatChangesAroundIt)
{
    // Base Layer starts in Idle, whose clip has no events, and Face starts with weight 0, at which
    // its OnBlink is not sent. Both layers therefore begin with nothing to do but play on.
    const char* json = R"({
      "parameters": [{"name": "isWalking", "type": "Bool"}],
      "clips": [
        {"name": "Idle", "length": 1, "loop": true},
        {"name": "Walk", "length": 0.5, "loop": true},
        {"name": "Blink", "length": 0.5, "loop": true, "events": [{"time": 0.25, "functionName": "OnBlink"}]}
      ],
      "layers": [
        {"name": "Base Layer", "defaultState": "Idle",
         "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"}],
         "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "isWalking", "mode": "If"}]}]},
        {"name": "Face", "weight": 0, "defaultState": "Blink", "states": [{"name": "Blink", "clip": "Blink"}]}
      ]})";
    struct Case {
        const char* name;
        // Applied between two runs of frames, when the animator has settled into plain playing.
        void (*change)(Animator&);
        int idle;  // events named OnIdle in the 40 frames after the change
        int blink; // and OnBlink
        const char* state;
    };
    // The change comes at 0.5 s and the run ends at 70/60, about 1.167 s. An event at 0.75 s in
    // the 1 s Idle clip lies ahead of the change and comes round again only at 1.75 s, so it fires
    // once.
    const Case cases[] = {
        {"nothing", [](Animator&) {}, 0, 0, "Idle"},
        {"an event added to the playing clip", [](Animator& a) {
             AnimationEvent e;
             e.time = 0.75f;
             e.functionName = "OnIdle";
             // The first clip in the JSON is Idle, the one now playing. The event goes into the
             // controller's own clip, so the animator has to see it without being told.
             a.AnimationClips().front()->AddEvent(e);
         }, 1, 0, "Idle"},
        {"the upper layer's weight raised", [](Animator& a) { a.SetLayerWeight(1, 1.0f); }, 0, 1, "Idle"},
        {"a bool that opens a transition", [](Animator& a) { a.SetBool("isWalking", true); }, 0, 0, "Walk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        // Parsed anew for each case, because one case adds an event to a clip and a shared
        // controller would carry it into the next.
        auto controller = AnimatorController::Parse(json, &errors);
        ASSERT_NE(controller, nullptr) << (errors.empty() ? "" : errors.front());
        GameObject* go = GameObject::Create("Quiet");
        auto* events = go->AddComponent<Recorder>();
        auto* quiet = go->AddComponent<Animator>();
        quiet->SetRuntimeAnimatorController(controller);
        // 30 frames of Idle (0.5 s of its 1 s clip), then the change, then 40 frames (to 70/60 s).
        Runtime::Run(30);
        // The clocks are not reset, so the second run continues from frame 30.
        c.change(*quiet);
        Runtime::Run(40);
        EXPECT_EQ(events->Count("OnIdle"), c.idle);
        EXPECT_EQ(events->Count("OnBlink"), c.blink);
        EXPECT_TRUE(quiet->GetCurrentAnimatorStateInfo(0).IsName(c.state));
        Destroy(go);
    }
}

TEST_F(AnimatorTest, OnlyBehavioursThatUpdateEachStepAreCalledOnTheSteps)
{
    // Builds a controller whose Idle state carries the given behaviours. The text goes between the
    // brackets of a JSON array, so an empty string means none and several are separated by commas.
    const auto controllerWith = [](const std::string& behaviours) {
        const std::string json = R"({
          "parameters": [{"name": "go", "type": "Trigger"}],
          "clips": [{"name": "Idle", "length": 0.7, "loop": true}, {"name": "Walk", "length": 0.5, "loop": true}],
          "layers": [{"name": "Base Layer", "defaultState": "Idle",
             "states": [{"name": "Idle", "clip": "Idle", "behaviours": [)" + behaviours + R"(]}, {"name": "Walk", "clip": "Walk"}],
             "transitions": [{"from": "Idle", "to": "Walk", "conditions": [{"parameter": "go", "mode": "If"}]}]}]})";
        std::vector<std::string> errors;
        auto controller = AnimatorController::Parse(json, &errors);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this lambda
        // must return one. The caller asserts on the result instead.
        EXPECT_NE(controller, nullptr) << (errors.empty() ? "" : errors.front());
        return controller;
    };
    struct Case {
        const char* behaviours;
        int updates; // over the 37 frames in Idle
        int enters;  // and enters and exits by the switch to Walk
    };
    // Counts add up over the behaviours of the state. In the last case both report the enter and
    // the exit, giving 2 of each, but only one of them reports the 37 steps. The case without
    // behaviours stands first because its clock becomes the reference for the others.
    const Case cases[] = {
        {"", 0, 0},
        {R"({"$type": "StateReporter"})", 0, 1},
        {R"({"$type": "StepReporter"})", 37, 1},
        {R"({"$type": "QuietStepReporter"})", 0, 1},
        {R"({"$type": "QuietStepReporter"}, {"$type": "StepReporter"})", 37, 2},
    };
    // Negative means no reference yet; the time measured after 37 frames is above zero.
    double plainTime = -1.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.behaviours);
        auto controller = controllerWith(c.behaviours);
        ASSERT_NE(controller, nullptr);
        GameObject* go = GameObject::Create("Stepped");
        auto* seen = go->AddComponent<Recorder>();
        auto* stepped = go->AddComponent<Animator>();
        stepped->SetRuntimeAnimatorController(controller);
        // 37/60 s is about 0.617 s, still inside the first pass of the 0.7 s clip.
        Runtime::Run(37);
        EXPECT_EQ(seen->Count("Update"), c.updates);
        // Behaviours or none, the state's clock runs the same to the bit.
        const double time = stepped->GetCurrentAnimatorStateInfo(0).normalizedTime;
        if (plainTime < 0.0) plainTime = time;
        EXPECT_EQ(time, plainTime);
        stepped->SetTrigger("go");
        Runtime::Run(1);
        EXPECT_TRUE(stepped->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
        EXPECT_EQ(seen->Count("Enter"), c.enters);
        EXPECT_EQ(seen->Count("Exit"), c.enters);
        // The count has not moved: the step that leaves Idle sends an exit but no further update
        // for it.
        EXPECT_EQ(seen->Count("Update"), c.updates);
        Destroy(go);
    }
}

TEST_F(AnimatorTest, PlaySwitchesAtOnce)
{
    // The start is given as a share of the clip, so 0.25 of the 0.5 s Walk clip is 0.125 s. No
    // frame is stepped before the state is read, which shows that the switch happens inside the
    // call.
    animator->Play("Walk", 0, 0.25f);
    auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Walk"));
    // A state answers to its bare name and to the name with its layer in front.
    EXPECT_TRUE(info.IsName("Base Layer.Walk"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.25f);
    EXPECT_FLOAT_EQ(info.length, 0.5f);

    animator->Play(Animator::StringToHash("Attack"));
    EXPECT_EQ(Current(), "Attack");
    // Two states were entered but only Attack reports it, so the count is 1.
    EXPECT_EQ(recorder->Count("Enter"), 1);
    animator->Play("Idle");
    EXPECT_EQ(recorder->Count("Exit"), 1) << "state behaviours are called by Play itself";

    LogCapture capture;
    animator->Play("Fly");
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'Fly'"));
    // An unknown state costs a warning and leaves the current one playing.
    EXPECT_EQ(Current(), "Idle");
    EXPECT_TRUE(animator->HasState(0, Animator::StringToHash("Walk")));
    EXPECT_FALSE(animator->HasState(0, Animator::StringToHash("Fly")));
}

TEST_F(AnimatorTest, RebindRestoresDefaults)
{
    animator->SetBool("isWalking", true);
    animator->SetFloat("SpeedMultiplier", 3);
    // The controller's default for combo is 2, not 0, so the check below can tell restored
    // defaults from values that were merely zeroed.
    animator->SetInteger("combo", 7);
    animator->SetTrigger("attack");
    Runtime::Run(3);
    // Makes sure the animator has really left Idle; otherwise finding it there after Rebind would
    // prove nothing.
    ASSERT_EQ(Current(), "Attack");
    animator->Rebind();
    EXPECT_EQ(Current(), "Idle");
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_FALSE(animator->GetBool("isWalking"));
    EXPECT_FALSE(animator->GetBool("attack"));
    EXPECT_FLOAT_EQ(animator->GetFloat("SpeedMultiplier"), 1.0f);
    EXPECT_EQ(animator->GetInteger("combo"), 2);
}

TEST_F(AnimatorTest, StringToHashIsStableAndServesAsParameterId)
{
    // This is the well-known CRC-32 check value for "123456789". Its top bit is set, so the signed
    // result is negative, and the cast keeps the same 32 bits.
    EXPECT_EQ(Animator::StringToHash("123456789"), static_cast<std::int32_t>(0xCBF43926u));
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // Case matters: the trigger "attack" and the state "Attack" are told apart by their hashes.
    EXPECT_NE(Animator::StringToHash("attack"), Animator::StringToHash("Attack"));

    const std::int32_t walking = Animator::StringToHash("isWalking");
    // A parameter can be set by hash and read by name, so both ways must lead to the same value.
    animator->SetBool(walking, true);
    EXPECT_TRUE(animator->GetBool("isWalking"));

    LogCapture capture;
    // Setting an unknown parameter is reported as a warning and does not stop the test.
    animator->SetTrigger("jump");
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'jump' does not exist"));
}

TEST_F(AnimatorTest, TheControllerListsItsClips)
{
    std::vector<std::pair<std::string, float>> clips;
    // The clips carry their own names, which differ from the state names used elsewhere. Comparing
    // the whole list checks their order along with the names and lengths.
    for (const auto& clip : animator->AnimationClips()) clips.emplace_back(clip->Name(), clip->length);
    const std::vector<std::pair<std::string, float>> expected = {
        {"A_hero_Idle", 1.0f}, {"A_hero_Walk", 0.5f}, {"A_hero_Attack", 0.5f}, {"A_hero_Windup", 0.3f}};
    EXPECT_EQ(clips, expected);
}

TEST_F(AnimatorTest, ControllerErrorsNameTheProblem)
{
    struct Case {
        const char* layer;
        const char* error;
    };
    // Apart from the mistake it shows, each fragment is meant to be acceptable. The wrapper below
    // declares a single Float parameter "f", so "f" with mode "If" is a known parameter of the
    // wrong type, while "g" is not known at all.
    const Case cases[] = {
        {R"({"states": [{"name": "A", "clip": "Missing"}]})", "names a clip"},
        {R"({"states": [{"name": "A"}, {"name": "B"}], "transitions": [{"from": "A", "to": "B"}]})", "conditions or an exit time"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "f", "mode": "If"}]}]})",
         "does not fit"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "g"}]}]})",
         "unknown parameter 'g'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "Any State", "to": "A", "hasExitTime": true}]})",
         "cannot have an exit time"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "default state"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        std::vector<std::string> errors;
        // Completes the layer fragment into a whole controller document.
        const std::string json = std::string(R"({"parameters": [{"name": "f", "type": "Float"}], "layers": [)") + c.layer + "]}";
        // A faulty document yields no controller, even if parts of it could be read, and the
        // reasons come back through the vector.
        EXPECT_EQ(AnimatorController::Parse(json, &errors), nullptr);
        ASSERT_FALSE(errors.empty());
        // Looks for a telling part of the first message only, so the rest of its wording may
        // change freely.
        EXPECT_NE(errors.front().find(c.error), std::string::npos) << errors.front();
    }
}

} // namespace
