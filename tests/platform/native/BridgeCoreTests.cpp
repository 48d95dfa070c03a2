// The bridge's core: the main-thread record and thread attachment, the class facade,
// and the activity facade's calls, dialogs and visibility reports.
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/log/LogCapture.h"
#include "platform/native/ZuActivity.h"
#include "platform/native/ZuAndroidJavaSingletone.h"
#include "platform/native/internal/MainThreadHandOff.h"
#include "tests/platform/native/NativeFixture.h"

#include <thread>

using namespace ZunKit;
using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaProxyPtr;
using Engine::Sdk::JavaStringArray;
using Engine::Sdk::JavaValue;

namespace {

// Joins before it returns, so callers may capture locals by reference and read what the thread
// wrote. An exception that leaves fn would end the whole program, which is why tests that expect
// one catch it inside.
template <class F>
void OnOtherThread(F&& fn)
{
    std::thread(std::forward<F>(fn)).join();
}

// A facade of its own, so its class name can be registered without touching others.
struct Registered {
    // The facade is a template over a type like this one and keeps a class name for each, so what
    // a test registers here does not reach Unregistered or the real facades.
    static constexpr std::string_view TypeName = "Registered";
};
// No test registers a name for this one, so the facade falls back on TypeName. It becomes
// "com.zunkit.ZuActivity.ZuActivity", with the short name used both as package part and as class.
struct Unregistered {
    static constexpr std::string_view TypeName = "ZuActivity";
};

} // namespace

// ---------------------------------------------------------------- dispatcher

class ThreadDispatcherTest : public BrimTest::EngineTest {};

// Follows the main-thread record through its three states: no dispatcher yet, a live one, and a
// destroyed one. The first and the last have to answer alike.
TEST_F(ThreadDispatcherTest, IsMadeOnceAsAHiddenPersistentObjectThatRecordsTheMainThread)
{
    bool otherBefore = false;
    OnOtherThread([&] { otherBefore = ThreadDispatcher::IsMainThread(); });
    EXPECT_TRUE(otherBefore) << "before the dispatcher every thread counts as the main thread";

    ThreadDispatcher::Initialize();
    // The second call must leave the first dispatcher in place, and the object that Instance()
    // gives has to be the one a search by name finds.
    ThreadDispatcher::Initialize();
    ThreadDispatcher* dispatcher = ThreadDispatcher::Instance();
    ASSERT_NE(dispatcher, nullptr);
    Engine::GameObject* go = dispatcher->GetGameObject();
    EXPECT_EQ(go->Name(), "ThreadDispatcher");
    EXPECT_EQ(go->GetHideFlags(), Engine::HideFlags::HideAndDontSave);
    EXPECT_EQ(go->GetScene(), Engine::SceneManager::DontDestroyOnLoadScene());
    EXPECT_EQ(Engine::GameObject::Find("ThreadDispatcher"), go);

    // Starts as true so that the expected false can only come from the other thread's own answer.
    bool other = true;
    OnOtherThread([&] { other = ThreadDispatcher::IsMainThread(); });
    EXPECT_FALSE(other);
    EXPECT_TRUE(ThreadDispatcher::IsMainThread());

    Engine::DestroyImmediate(go);
    // With its object gone the dispatcher must not keep the old thread id, so another thread
    // counts as the main thread again.
    OnOtherThread([&] { other = ThreadDispatcher::IsMainThread(); });
    EXPECT_TRUE(other) << "a destroyed dispatcher records nothing";
}

class CheckThreadAttachTest : public BrimTest::NativeTest {};

TEST_F(CheckThreadAttachTest, AttachesOnlyThreadsThatNeedIt)
{
    // An attach is expected in just one combination: the dispatcher exists, the caller is another
    // thread, and that thread is not attached yet. Each other row breaks one of these conditions.
    struct Case {
        const char* name;
        bool dispatcher;
        bool otherThread;
        bool attachedBefore;
        int attaches;
    };
    const Case cases[] = {
        {"main thread", true, false, false, 0},
        {"before the dispatcher, another thread", false, true, false, 0},
        {"another thread", true, true, false, 1},
        {"another thread, attached already", true, true, true, 0},
    };
    for (const auto& c : cases) {
        // A new simulator for each row starts with its own attach count and no attached threads,
        // so rows cannot affect each other.
        sim = std::make_shared<Engine::Sdk::NativeSimulator>();
        Engine::Sdk::JavaBridge::Install(sim);
        // Instance() is used without a null check, so a dispatcher has to exist when this row
        // begins. The order of the rows sees to that: the first row makes sure of one, the second
        // removes it, and the third makes it again.
        if (!c.dispatcher) Engine::DestroyImmediate(ThreadDispatcher::Instance()->GetGameObject());
        else ThreadDispatcher::Initialize();
        bool ran = false, attachedInside = false, attachedAfter = false;
        auto run = [&] {
            // Attachment belongs to a thread, so this has to happen inside run, on the thread
            // under test. The count is read afterwards, which keeps this attach out of the
            // difference: the last row expects 0 although its thread is attached.
            if (c.attachedBefore) sim->AttachCurrentThread();
            const int before = sim->AttachCount();
            ThreadDispatcher::CheckThreadAttach([&] {
                ran = true;
                attachedInside = sim->IsCurrentThreadAttached();
            });
            attachedAfter = sim->IsCurrentThreadAttached();
            EXPECT_EQ(sim->AttachCount() - before, c.attaches) << c.name;
        };
        if (c.otherThread) OnOtherThread(run);
        else run();
        EXPECT_TRUE(ran) << c.name;
        // The action runs attached if the check attached the thread or it was attached before. In
        // the first two rows it runs unattached.
        EXPECT_EQ(attachedInside, c.attaches > 0 || c.attachedBefore) << c.name;
        // The thread must be left as it was found: the third row is detached again, while the
        // fourth keeps the attachment it came with.
        EXPECT_EQ(attachedAfter, c.attachedBefore) << c.name;
    }
}

// The detach has to happen on the way out of a throwing action too, or the thread would stay
// attached after the call.
TEST_F(CheckThreadAttachTest, AFailingActionPropagatesAndStillDetaches)
{
    bool threw = false, attachedAfter = true;
    OnOtherThread([&] {
        // Caught on the thread itself, because an exception that leaves a std::thread's function
        // ends the program.
        try {
            ThreadDispatcher::CheckThreadAttach([] { throw std::runtime_error("java failed"); });
        } catch (const std::runtime_error&) {
            threw = true;
        }
        attachedAfter = sim->IsCurrentThreadAttached();
    });
    EXPECT_TRUE(threw);
    EXPECT_FALSE(attachedAfter);
    EXPECT_EQ(sim->DetachCount(), 1);
}

// ---------------------------------------------------------------- class facade

class JavaFacadeTest : public BrimTest::InlineNativeTest {};

// The class name stays empty until the first call, which fills it in from TypeName and looks the
// class up. Later calls reuse that result, also from another thread, so two calls make a single
// lookup.
TEST_F(JavaFacadeTest, ResolvesTheTypeNameOnceAndCallsFromAnyThread)
{
    EXPECT_EQ(ZuAndroidJavaSingletone<Unregistered>::ClassName(), "");
    EXPECT_FALSE(ZuAndroidJavaSingletone<Unregistered>::CallStatic<bool>("ZuActivityIsNeedToUpdate"));
    EXPECT_EQ(ZuAndroidJavaSingletone<Unregistered>::ClassName(), "ZuActivity");
    OnOtherThread([] { ZuAndroidJavaSingletone<Unregistered>::CallStatic("ZuActivityShowToast", {std::string("x")}); });
    EXPECT_EQ(ZuAndroidJavaSingletone<Unregistered>::Instance()->Name(), "com.zunkit.ZuActivity.ZuActivity");

    EXPECT_EQ(sim->ClassLookups(), std::vector<std::string>{"com.zunkit.ZuActivity.ZuActivity"});
    ASSERT_EQ(sim->Calls().size(), 2u);
    EXPECT_EQ(sim->Calls()[1].className, "com.zunkit.ZuActivity.ZuActivity");
    // The first call came from the main thread and needed no attach, so the one counted here
    // belongs to the toast.
    EXPECT_EQ(sim->AttachCount(), 1) << "the other thread's call attached it";
}

// The registered name takes the place of TypeName as long as the class has not been looked up.
TEST_F(JavaFacadeTest, UsesARegisteredNameAndIgnoresOneRegisteredAfterFirstUse)
{
    ZuAndroidJavaSingletone<Registered>::RegisterClassName("ZuNetworkReachability");
    ZuAndroidJavaSingletone<Registered>::CallStatic<std::int32_t>("ZuNetworkReachabilityNetworkStatus");
    // Comes after the first call, so it changes nothing. The single lookup below shows that the
    // second call still went to the first class.
    ZuAndroidJavaSingletone<Registered>::RegisterClassName("ZuActivity");
    ZuAndroidJavaSingletone<Registered>::CallStatic<std::int32_t>("ZuNetworkReachabilityNetworkStatus");
    EXPECT_EQ(sim->ClassLookups(), std::vector<std::string>{"com.zunkit.ZuNetworkReachability.ZuNetworkReachability"});
}

// A class found through one bridge cannot serve the next, so the facade has to look it up again
// after Install.
TEST_F(JavaFacadeTest, FindsTheClassAgainThroughANewBridge)
{
    // Forces the lookup through the first bridge, so that there is an earlier result to replace.
    ZuAndroidJavaSingletone<Unregistered>::Instance();
    auto next = std::make_shared<Engine::Sdk::NativeSimulator>(Engine::Sdk::NativeSimOptions{.inlineCallbacks = true});
    Engine::Sdk::JavaBridge::Install(next);
    ZuAndroidJavaSingletone<Unregistered>::CallStatic("ZuActivityProcessReferrer");
    EXPECT_EQ(next->ClassLookups().size(), 1u);
    EXPECT_EQ(next->Calls().size(), 1u);
}

TEST_F(JavaFacadeTest, JavaErrorsAndWrongResultTypesReachTheCaller)
{
    EXPECT_THROW(ZuAndroidJavaSingletone<Unregistered>::CallStatic("ZuActivityFly"), Engine::Sdk::JavaException);
    try {
        // The method answers with a boolean, and asking for a string is an error instead of a
        // conversion. The message names the method and both types.
        ZuAndroidJavaSingletone<Unregistered>::CallStatic<std::string>("ZuActivityIsNeedToUpdate");
        FAIL() << "no error";
    } catch (const Engine::Sdk::JavaException& e) {
        EXPECT_EQ(e.JavaClass(), "java.lang.ClassCastException");
        EXPECT_NE(std::string(e.what()).find("ZuActivity.ZuActivityIsNeedToUpdate returned boolean where String"),
                  std::string::npos);
    }
    // Without a bridge the call fails with the same exception type as an unknown method, so
    // callers have one type to catch.
    Engine::Sdk::JavaBridge::Install(nullptr);
    EXPECT_THROW(ZuAndroidJavaSingletone<Unregistered>::CallStatic("ZuActivityProcessReferrer"), Engine::Sdk::JavaException);
}

// ---------------------------------------------------------------- activity calls

class ZuActivityTest : public BrimTest::InlineNativeTest {};

// The Java names do not always follow the C++ ones: IsNeedUpdate calls ZuActivityIsNeedToUpdate,
// and IsReferrerInfoValid calls ZuActivityGetIsReferrerInfoValid. Answers are set under the Java
// name.
TEST_F(ZuActivityTest, EachOperationCallsItsJavaMethodAndReturnsItsAnswer)
{
    sim->SetAnswer("ZuActivityIsNeedToUpdate", true);
    sim->SetAnswer("ZuActivityGetIsReferrerInfoValid", true);
    sim->SetAnswer("ZuActivityGetReferrerScheme", std::string("brim"));
    sim->SetAnswer("ZuActivityGetReferrerInfo", std::string("info"));
    sim->SetAnswer("ZuActivityGetReferrerString", std::string("utm=1"));

    EXPECT_TRUE(ZuActivity::IsNeedUpdate());
    ZuActivity::SetDebugEnable(true);
    ZuActivity::ShowToast("Saved");
    EXPECT_TRUE(ZuActivity::IsReferrerInfoValid());
    EXPECT_EQ(ZuActivity::ReferrerScheme(), "brim");
    EXPECT_EQ(ZuActivity::ReferrerInfo(), "info");
    EXPECT_EQ(ZuActivity::ReferrerString(), "utm=1");
    ZuActivity::ProcessReferrer();

    const std::vector<std::string> expected = {
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityIsNeedToUpdate()",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivitySetDebugEnable(true)",
        R"(com.zunkit.ZuActivity.ZuActivity.ZuActivityShowToast("Saved"))",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityGetIsReferrerInfoValid()",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityGetReferrerScheme()",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityGetReferrerInfo()",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityGetReferrerString()",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityProcessReferrer()",
    };
    // Compares the whole record, so an extra call, a missing one or a different order fails as
    // well.
    EXPECT_EQ(sim->CallRecordLines(), expected);
}

// The Java call has a fixed form of eight arguments: title, message, a flag, an array of three
// labels, three click handlers and a second flag. Positive, Negative and Neutral are the slots 0,
// 1 and 2, and slot n has its label at args[3][n] and its handler at args[4 + n].
TEST_F(ZuActivityTest, ShowPopupPutsEachButtonInTheSlotOfItsIndex)
{
    Engine::LogCapture log;
    std::vector<std::string> clicks;
    ZuActivity::ShowPopup("Quit?", "Progress is saved", true,
                          {{"No", [&] { clicks.push_back("no"); }, ButtonIndex::Negative},
                           {"Yes", [&] { clicks.push_back("yes"); }, ButtonIndex::Positive},
                           {"Odd", [&] { clicks.push_back("odd"); }, static_cast<ButtonIndex>(5)}},
                          false);
    EXPECT_TRUE(log.Contains(Engine::LogType::Log, "ShowPopup Quit?: Progress is saved"));

    ASSERT_EQ(sim->CallsTo("ZuActivityShowPopup").size(), 1u);
    const JavaArgs args = sim->CallsTo("ZuActivityShowPopup")[0].args;
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[0], JavaValue(std::string("Quit?")));
    EXPECT_EQ(args[1], JavaValue(std::string("Progress is saved")));
    EXPECT_EQ(args[2], JavaValue(true));
    // The buttons were given as No, Yes, Odd, but the array follows their indices. Odd has index
    // 5, for which there is no slot, so it is dropped and slot 2 stays null.
    EXPECT_EQ(args[3], JavaValue(JavaStringArray{std::string("Yes"), std::string("No"), std::nullopt}));
    EXPECT_TRUE(std::holds_alternative<JavaProxyPtr>(args[4]));
    EXPECT_TRUE(std::holds_alternative<JavaProxyPtr>(args[5]));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(args[6])) << "an empty slot passes null";
    EXPECT_EQ(args[7], JavaValue(false));

    // Pressed in the reverse of the slot order, so that a handler paired with the wrong label
    // would change the list of clicks.
    EXPECT_TRUE(sim->PressPopupButton(1));
    EXPECT_TRUE(sim->PressPopupButton(0));
    EXPECT_FALSE(sim->PressPopupButton(2));
    EXPECT_EQ(clicks, (std::vector<std::string>{"no", "yes"}));
}

// Both the label and the handler come from the later button, so the two can never belong to
// different buttons.
TEST_F(ZuActivityTest, ALaterButtonOfTheSameIndexReplacesTheEarlierOne)
{
    std::vector<std::string> clicks;
    ZuActivity::ShowPopup("T", "M", false,
                          {{"First", [&] { clicks.push_back("first"); }, ButtonIndex::Neutral},
                           {"Second", [&] { clicks.push_back("second"); }, ButtonIndex::Neutral}},
                          true);
    const JavaArgs args = sim->CallsTo("ZuActivityShowPopup")[0].args;
    EXPECT_EQ(args[3], JavaValue(JavaStringArray{std::nullopt, std::nullopt, std::string("Second")}));
    sim->PressPopupButton(2);
    EXPECT_EQ(clicks, std::vector<std::string>{"second"});

    // With no buttons the call keeps its eight arguments: the label array still has three entries,
    // all null, and each handler is null.
    ZuActivity::ShowPopup("T", "M", false, {}, false);
    EXPECT_EQ(sim->CallRecordLines().back(),
              R"(com.zunkit.ZuActivity.ZuActivity.ZuActivityShowPopup("T", "M", false, [null, null, null], null, null, null, false))");
}

// ---------------------------------------------------------------- visibility

class VisibilityTest : public BrimTest::NativeTest {
protected:
    // The subscribers capture this fixture, while ZuActivity holds them outside it. They have to
    // go before the fixture does, or a later report would call into a destroyed object.
    void TearDown() override
    {
        for (auto token : tokens) ZuActivity::RemoveOnChangeVisibleState(token);
        BrimTest::NativeTest::TearDown();
    }
    void Subscribe(const std::string& name)
    {
        tokens.push_back(ZuActivity::AddOnChangeVisibleState([this, name](bool visible) {
            std::lock_guard lock(mutex);
            // A call off the main thread marks its own entry, so the exact comparisons in the
            // tests check the thread as well as the order.
            seen.push_back(name + (visible ? " visible" : " hidden") + (Engine::MainThread::IsMainThread() ? "" : " OFF MAIN"));
        }));
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard lock(mutex);
        return seen;
    }

    // Guards seen, which is written by subscribers on the main thread and, in the first test, by
    // the native thread too.
    std::mutex mutex;
    std::vector<std::string> seen;
    // Holds live subscriptions only. A test that removes one itself has to take its token out, or
    // TearDown would remove it a second time.
    std::vector<Engine::SignalToken> tokens;
};

// Two subscribers share one Java registration, and the report blocks the native thread until both
// have run.
TEST_F(VisibilityTest, GoingToTheBackgroundRunsEverySubscriberOnTheMainThreadBeforeTheReportReturns)
{
    Subscribe("first");
    Subscribe("second");
    EXPECT_EQ(sim->CallsTo("ZuActivitySetCallbackChangeVisibleState").size(), 1u);

    // The native thread adds its own entry once ReportVisibility is back. That entry standing last
    // is the proof that the report waited for the subscribers.
    sim->RunOnNativeThread([this] {
        sim->ReportVisibility(false);
        std::lock_guard lock(mutex);
        seen.push_back("report returned");
    });
    Settle();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"first hidden", "second hidden", "report returned"}));
}

// Unlike going to the background, coming back does not run the subscribers at once: nothing has
// arrived after Settle, and it takes a frame to deliver the report.
TEST_F(VisibilityTest, ComingBackRunsTheSubscribersOnTheNextFrame)
{
    Subscribe("first");
    Subscribe("second");
    sim->ReportVisibility(true);
    Settle();
    EXPECT_TRUE(Seen().empty());
    Engine::Runtime::Step();
    EXPECT_EQ(Seen(), (std::vector<std::string>{"first visible", "second visible"}));
}

TEST_F(VisibilityTest, AReportOnTheMainThreadRunsInline)
{
    Subscribe("first");
    // Nothing is settled or stepped after this, so the subscriber has to run inside the call.
    // Waiting for the main thread here would be the main thread waiting for itself.
    ZuActivity::InvokeOnChangeVisibleState(false);
    EXPECT_EQ(Seen(), std::vector<std::string>{"first hidden"});
}

TEST_F(VisibilityTest, TheLastSubscriberGoneAndANewOneRegistersAgainWithANewProxy)
{
    Subscribe("first");
    ASSERT_TRUE(ZuActivity::RemoveOnChangeVisibleState(tokens.back()));
    tokens.pop_back();
    EXPECT_EQ(sim->CallsTo("ZuActivitySetCallbackChangeVisibleState").size(), 1u) << "removing keeps the registration";
    // The registration stays, but nobody hears the report.
    sim->ReportVisibility(false);
    Settle();
    EXPECT_TRUE(Seen().empty());

    Subscribe("second");
    const auto registrations = sim->CallsTo("ZuActivitySetCallbackChangeVisibleState");
    // Stops the test if the second registration is missing, since the next line reads both by
    // index.
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_NE(std::get<JavaProxyPtr>(registrations[0].args[0]), std::get<JavaProxyPtr>(registrations[1].args[0]));
    sim->ReportVisibility(false);
    Settle();
    // A single entry also shows that the first proxy does not deliver the report a second time.
    EXPECT_EQ(Seen(), std::vector<std::string>{"second hidden"});
}

class MainThreadHandOffTest : public BrimTest::NativeTest {};

TEST_F(MainThreadHandOffTest, AWaitThatRunsOutIsLoggedAndTheWorkStillRunsLater)
{
    Engine::LogCapture log;
    bool ran = false;
    // The main thread is stuck in the join while the other one waits for it, so the 0.05 s must
    // run out. The work stays queued after that, so whatever it captures by reference has to
    // outlive the wait, as ran does.
    OnOtherThread([&] { ZunKit::Internal::RunOnMainThreadAndWait([&] { ran = true; }, 0.05, "The test switch"); });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "The test switch did not run on the main thread within 0.05 s"));
    // Running the queue now delivers the work that the waiter had already given up on.
    Engine::MainThread::Pump();
    EXPECT_TRUE(ran);
}

// The exception is thrown on the main thread but has to surface from RunOnMainThreadAndWait on the
// native one, where the catch stores its text. This time the main thread is free, so the five
// seconds are only an upper limit.
TEST_F(MainThreadHandOffTest, AnErrorOnTheMainThreadReachesTheWaitingThread)
{
    std::string error;
    sim->RunOnNativeThread([&] {
        try {
            ZunKit::Internal::RunOnMainThreadAndWait([] { throw std::runtime_error("subscriber failed"); }, 5, "The switch");
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    Settle();
    EXPECT_EQ(error, "subscriber failed");
}
