// The native simulator as the game's bridge code meets it: call tables that fail like the
// VM, the call record, configurable answers (in code and from JSON), and callbacks on the
// simulator's own thread or inline.
#include "engine/log/LogCapture.h"
#include "engine/sdk/NativeSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Engine::Sdk;

namespace {

// These must match the simulator's table exactly, since FindClass throws for a class name it
// doesn't know.
constexpr const char* Activity = "com.zunkit.ZuActivity.ZuActivity";
constexpr const char* Network = "com.zunkit.ZuNetworkReachability.ZuNetworkReachability";

// A proxy that notes every call with the thread it ran on.
class RecordingProxy final : public JavaProxy {
public:
    RecordingProxy() : JavaProxy("test.Callback") {}
    JavaValue Invoke(const std::string& methodName, const JavaArgs& args) override
    {
        // The throw comes before anything is noted, so a failed callback leaves no entry in calls
        // or threads.
        if (fail) throw std::runtime_error("callback failed");
        // Invoke may run on the simulator's thread. The tests read the vectors without the lock,
        // which holds only because they first wait for idle or use inline callbacks.
        std::lock_guard lock(mutex);
        calls.push_back({methodName, args});
        threads.push_back(std::this_thread::get_id());
        return {};
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, JavaArgs>> calls;
    // Filled together with calls, so the same index in both describes one invocation.
    std::vector<std::thread::id> threads;
    // A plain bool without the lock: change it only while no callback is queued or running, that
    // is before a report or after WaitUntilIdle.
    bool fail = false;
};

// Looks the class up anew each time, so one Call adds to the class lookups as well as to the call
// record. An unknown class throws before any method is tried.
JavaValue Call(NativeSimulator& sim, const std::string& cls, const std::string& method, const JavaArgs& args = {})
{
    return sim.CallStatic(*sim.FindClass(cls), method, args);
}

// Turns the exception into its text so that it can be compared. If nothing is thrown the result is
// "no error", which makes the comparison fail with a readable message.
std::string ErrorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(NativeSimulator, FailsLikeTheVmNamingClassAndMethod)
{
    NativeSimulator sim({.inlineCallbacks = true});
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* error;
    };
    // A method is found by name and argument types together, so a wrong or missing argument is
    // reported as a missing method. The text lists the types that were passed: an int32 3 gives
    // "(int)", no argument gives "()".
    const Case cases[] = {
        {"unknown class", [&] { sim.FindClass("com.zunkit.Nope.Nope"); }, "java.lang.ClassNotFoundException: com.zunkit.Nope.Nope"},
        {"unknown method", [&] { Call(sim, Activity, "ZuActivityFly"); },
         "java.lang.NoSuchMethodError: no static method com.zunkit.ZuActivity.ZuActivity.ZuActivityFly()"},
        {"wrong argument type", [&] { Call(sim, Activity, "ZuActivityShowToast", {std::int32_t{3}}); },
         "java.lang.NoSuchMethodError: no static method com.zunkit.ZuActivity.ZuActivity.ZuActivityShowToast(int)"},
        {"missing argument", [&] { Call(sim, Activity, "ZuActivitySetDebugEnable"); },
         "java.lang.NoSuchMethodError: no static method com.zunkit.ZuActivity.ZuActivity.ZuActivitySetDebugEnable()"},
        {"unknown field", [&] { sim.GetStaticStringField(*sim.FindClass("android.os.Build$VERSION"), "SDK"); },
         "java.lang.NoSuchFieldError: no static field android.os.Build$VERSION.SDK"},
    };
    // All cases share one simulator, so a failed call must also leave it fit for the next one.
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.call), c.error) << c.name;
}

TEST(NativeSimulator, NullFitsStringArrayAndProxyParametersOnly)
{
    NativeSimulator sim({.inlineCallbacks = true});
    // std::monostate stands for Java's null, here in the place of a string.
    EXPECT_NO_THROW(Call(sim, Activity, "ZuActivityShowToast", {std::monostate{}}));
    // The array fills the place of the button texts and the three nulls after it fill the proxy
    // parameters; the last argument is a bool again.
    EXPECT_NO_THROW(Call(sim, Activity, "ZuActivityShowPopup",
                         {std::string("t"), std::string("m"), true, JavaStringArray(3), std::monostate{}, std::monostate{},
                          std::monostate{}, false}));
    // A primitive boolean has no null, so no method fits this argument.
    EXPECT_THROW(Call(sim, Activity, "ZuActivitySetDebugEnable", {std::monostate{}}), JavaException);
}

TEST(NativeSimulator, RecordsEveryCallInOrderWithItsArguments)
{
    NativeSimulator sim({.inlineCallbacks = true});
    auto proxy = std::make_shared<RecordingProxy>();
    // The quotes inside the text check that the record escapes them, as the first expected line
    // shows.
    Call(sim, Activity, "ZuActivityShowToast", {std::string("Say \"hi\"")});
    Call(sim, Activity, "ZuActivityShowPopup",
         {std::string("T"), std::string("M"), false, JavaStringArray{std::string("Yes"), std::nullopt, std::nullopt}, proxy,
          std::monostate{}, std::monostate{}, true});
    // The call fails, yet it must appear in the record, in its place and with its empty argument
    // list.
    EXPECT_THROW(Call(sim, Activity, "ZuActivityFly"), JavaException);
    // A field read goes into the same record, written like a call without arguments: "RELEASE()".
    sim.GetStaticStringField(*sim.FindClass("android.os.Build$VERSION"), "RELEASE");

    const std::vector<std::string> expected = {
        R"(com.zunkit.ZuActivity.ZuActivity.ZuActivityShowToast("Say \"hi\""))",
        R"(com.zunkit.ZuActivity.ZuActivity.ZuActivityShowPopup("T", "M", false, ["Yes", null, null], proxy(test.Callback), null, null, true))",
        "com.zunkit.ZuActivity.ZuActivity.ZuActivityFly()",
        "android.os.Build$VERSION.RELEASE()",
    };
    EXPECT_EQ(sim.CallRecordLines(), expected);
    // Three lookups come from Call, including the one for the method that failed, and one from the
    // explicit FindClass.
    EXPECT_EQ(sim.ClassLookups().size(), 4u);
    // The filter takes the bare method name, without the class.
    EXPECT_EQ(sim.CallsTo("ZuActivityShowToast").size(), 1u);
    sim.ClearCalls();
    EXPECT_TRUE(sim.Calls().empty());
}

TEST(NativeSimulator, AnswersItsDefaultsUntilConfigured)
{
    NativeSimulator sim({.inlineCallbacks = true});
    EXPECT_EQ(Call(sim, Network, "ZuNetworkReachabilityNetworkStatus"), JavaValue(std::int32_t{2}));
    EXPECT_EQ(Call(sim, Activity, "ZuActivityIsNeedToUpdate"), JavaValue(false));
    EXPECT_EQ(Call(sim, Activity, "ZuActivityGetIsReferrerInfoValid"), JavaValue(false));
    // With no answer set for the key, the method's general answer is given, whatever the key is.
    EXPECT_EQ(Call(sim, "com.zunkit.Utilities.Utilities", "UtilitiesGetMetaDataInt", {std::string("any")}), JavaValue(std::int32_t{1}));
    EXPECT_EQ(sim.GetStaticStringField(*sim.FindClass("android.os.Build$VERSION"), "RELEASE"), "13");
    // A method that returns nothing answers with an empty JavaValue.
    EXPECT_EQ(Call(sim, Activity, "ZuActivityShowToast", {std::string("x")}), JavaValue());

    sim.SetAnswer("ZuActivityIsNeedToUpdate", true);
    // Applies only when the argument is "mode"; the check with "other" below still gets the
    // general answer 1.
    sim.SetAnswerFor("UtilitiesGetMetaDataInt", "mode", std::int32_t{2});
    EXPECT_EQ(Call(sim, Activity, "ZuActivityIsNeedToUpdate"), JavaValue(true));
    EXPECT_EQ(Call(sim, "com.zunkit.Utilities.Utilities", "UtilitiesGetMetaDataInt", {std::string("mode")}), JavaValue(std::int32_t{2}));
    EXPECT_EQ(Call(sim, "com.zunkit.Utilities.Utilities", "UtilitiesGetMetaDataInt", {std::string("other")}), JavaValue(std::int32_t{1}));

    // An answer must have the type the method returns, so an int is refused for a boolean method
    // and not converted.
    EXPECT_THROW(sim.SetAnswer("ZuActivityIsNeedToUpdate", std::int32_t{1}), std::invalid_argument);
    // An unknown name is refused too, so a misspelt answer shows up at once and isn't silently
    // left unused.
    EXPECT_THROW(sim.SetAnswer("ZuActivityNothing", true), std::invalid_argument);
}

TEST(NativeSimulator, LoadsAnswersFromJson)
{
    NativeSimulator sim({.inlineCallbacks = true});
    // A plain value replaces a method's answer, an object gives answers by key, and a static field
    // is named by its class and field joined with a dot. The second argument is the name that
    // error messages use for the source.
    sim.LoadAnswers(R"({"ZuNetworkReachabilityNetworkStatus": 0, "ZuActivityGetReferrerScheme": "game",
                        "UtilitiesGetMetaDataInt": {"splash_scaling_mode": 2}, "android.os.Build$VERSION.RELEASE": "14"})",
                    "answers.json");
    EXPECT_EQ(sim.Answer("ZuNetworkReachabilityNetworkStatus"), JavaValue(std::int32_t{0}));
    EXPECT_EQ(sim.Answer("ZuActivityGetReferrerScheme"), JavaValue(std::string("game")));
    EXPECT_EQ(sim.AnswerFor("UtilitiesGetMetaDataInt", "splash_scaling_mode"), JavaValue(std::int32_t{2}));
    // The keyed answer from the file leaves the general one at its default.
    EXPECT_EQ(sim.Answer("UtilitiesGetMetaDataInt"), JavaValue(std::int32_t{1}));
    EXPECT_EQ(sim.GetStaticStringField(*sim.FindClass("android.os.Build$VERSION"), "RELEASE"), "14");
}

TEST(NativeSimulator, RefusesBadAnswerFilesWholeNamingTheFault)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // Most of the texts put a valid entry, true for ZuActivityIsNeedToUpdate, before the fault, so
    // a loader that applied entries as it went would be caught by the check in the loop.
    // 4294967296 is 2 to the power of 32: it must be refused, since cutting it to 32 bits would
    // quietly give 0.
    const Case cases[] = {
        {R"({"ZuActivityIsNeedToUpdate": true, )", "a.json: "},
        {"[1, 2]", "a.json: the answers must be a JSON object"},
        {R"({"ZuActivityIsNeedToUpdate": true, "ZuActivityFly": 1})", "a.json: unknown answer 'ZuActivityFly'"},
        {R"({"ZuActivityIsNeedToUpdate": true, "ZuNetworkReachabilityNetworkStatus": "wifi"})",
         "a.json: 'ZuNetworkReachabilityNetworkStatus' must be an int"},
        {R"({"ZuActivityIsNeedToUpdate": true, "ZuNetworkReachabilityNetworkStatus": 4294967296})",
         "a.json: 'ZuNetworkReachabilityNetworkStatus' must be an int"},
        {R"({"ZuActivityIsNeedToUpdate": true, "UtilitiesGetMetaDataInt": {"k": false}})",
         "a.json: 'UtilitiesGetMetaDataInt'.'k' must be an int"},
    };
    for (const auto& c : cases) {
        // A fresh simulator for each text, so that one case can't hide or cause the result of
        // another.
        NativeSimulator sim({.inlineCallbacks = true});
        const std::string error = ErrorOf([&] { sim.LoadAnswers(c.json, "a.json"); });
        // Only the beginning is compared, because for broken JSON the text after "a.json: " is
        // left open. rfind from position 0 gives 0 exactly when the message starts with the
        // expected text.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.json << " gave " << error;
        // Nothing of a refused file is applied.
        EXPECT_EQ(sim.Answer("ZuActivityIsNeedToUpdate"), JavaValue(false)) << c.json;
    }
    NativeSimulator sim({.inlineCallbacks = true});
    EXPECT_EQ(ErrorOf([&] { sim.LoadAnswersFile("/nonexistent/answers.json"); }),
              "native-sim: cannot read '/nonexistent/answers.json'");
}

TEST(NativeSimulator, DeliversCallbacksOnItsNativeThreadInReportOrder)
{
    // Without inlineCallbacks the simulator runs callbacks on a thread of its own.
    NativeSimulator sim;
    auto proxy = std::make_shared<RecordingProxy>();
    // Registers the proxy; the two reports below return true because of it.
    Call(sim, Network, "ZuNetworkReachabilityInit", {proxy});
    EXPECT_TRUE(sim.ReportNetworkStatus(1));
    EXPECT_TRUE(sim.ReportNetworkStatus(0));
    // The test must stop if the wait runs out, since the native thread could still be writing the
    // vectors read below.
    ASSERT_TRUE(sim.WaitUntilIdle(5));

    ASSERT_EQ(proxy->calls.size(), 2u);
    EXPECT_EQ(proxy->calls[0].second, JavaArgs{std::int32_t{1}});
    EXPECT_EQ(proxy->calls[1].second, JavaArgs{std::int32_t{0}});
    EXPECT_EQ(proxy->calls[0].first, "OnCallback");
    EXPECT_NE(proxy->threads[0], std::this_thread::get_id());
    EXPECT_EQ(proxy->threads[0], proxy->threads[1]);
    // The device's status follows its reports.
    EXPECT_EQ(Call(sim, Network, "ZuNetworkReachabilityNetworkStatus"), JavaValue(std::int32_t{0}));
}

TEST(NativeSimulator, InlineCallbacksRunBeforeTheReportReturns)
{
    NativeSimulator sim({.inlineCallbacks = true});
    auto proxy = std::make_shared<RecordingProxy>();
    Call(sim, Activity, "ZuActivitySetCallbackChangeVisibleState", {proxy});
    // Nothing waits or pumps between the report and the checks, so the callback must have finished
    // inside this call.
    EXPECT_TRUE(sim.ReportVisibility(false));
    ASSERT_EQ(proxy->calls.size(), 1u);
    EXPECT_EQ(proxy->calls[0].second, JavaArgs{false});
    EXPECT_EQ(proxy->threads[0], std::this_thread::get_id());
    // Inline, an error of the game's callback reaches the reporter.
    proxy->fail = true;
    EXPECT_THROW(sim.ReportVisibility(true), std::runtime_error);
}

TEST(NativeSimulator, DropsReportsNobodyRegisteredFor)
{
    NativeSimulator sim({.inlineCallbacks = true});
    // False tells the reporter that no callback was there to receive the event; it is not an
    // error.
    EXPECT_FALSE(sim.ReportVisibility(false));
    EXPECT_FALSE(sim.PressPopupButton(0));
    // A status still becomes the device's status.
    EXPECT_FALSE(sim.ReportNetworkStatus(1));
    // The default is 2, so the 1 can only come from the report that found no listener.
    EXPECT_EQ(sim.Answer("ZuNetworkReachabilityNetworkStatus"), JavaValue(std::int32_t{1}));
}

TEST(NativeSimulator, AFailingCallbackIsLoggedAndTheNativeThreadGoesOn)
{
    // Declared before the simulator and so destroyed after it, which keeps the capture in place
    // for as long as the simulator exists.
    Engine::LogCapture log;
    NativeSimulator sim;
    auto proxy = std::make_shared<RecordingProxy>();
    Call(sim, Network, "ZuNetworkReachabilityInit", {proxy});
    proxy->fail = true;
    sim.ReportNetworkStatus(1);
    // The first callback must be over before fail is cleared; otherwise it might see false and
    // succeed.
    ASSERT_TRUE(sim.WaitUntilIdle(5));
    proxy->fail = false;
    sim.ReportNetworkStatus(2);
    ASSERT_TRUE(sim.WaitUntilIdle(5));
    EXPECT_TRUE(log.Contains(Engine::LogType::Error, "native thread: a callback failed: callback failed"));
    // Only the callback for status 2 is noted, because the failing one threw before it recorded
    // anything.
    EXPECT_EQ(proxy->calls.size(), 1u);
}

TEST(NativeSimulator, TracksAttachedThreads)
{
    NativeSimulator sim;
    // Atomic because it is written on the native thread and read on this one.
    std::atomic<bool> onNative{false};
    // The simulator's thread counts as attached although nothing here attached it.
    sim.RunOnNativeThread([&] { onNative = sim.IsCurrentThreadAttached() && sim.IsNativeThread(); });
    ASSERT_TRUE(sim.WaitUntilIdle(5));
    EXPECT_TRUE(onNative);

    // A new thread starts out unattached, which the first check inside confirms before attaching.
    std::thread([&] {
        EXPECT_FALSE(sim.IsCurrentThreadAttached());
        sim.AttachCurrentThread();
        EXPECT_TRUE(sim.IsCurrentThreadAttached());
        sim.DetachCurrentThread();
        EXPECT_FALSE(sim.IsCurrentThreadAttached());
    }).join();
    // One attach and one detach, both from the worker above: the simulator's own thread appears in
    // neither count.
    EXPECT_EQ(sim.AttachCount(), 1);
    EXPECT_EQ(sim.DetachCount(), 1);
}
