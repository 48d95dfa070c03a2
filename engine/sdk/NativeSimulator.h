// The phone's Java side on this machine: a Java bridge that answers the makers' native
// library and the Android classes the game calls from call tables, records every call,
// and plays the phone's events (visibility, network, dialog buttons) through the proxies
// the game registered.
//
//   auto sim = std::make_shared<NativeSimulator>();          // fresh per run and per test
//   sim->SetAnswer("ZuNetworkReachabilityNetworkStatus", 1);  // or LoadAnswersFile(path)
//   JavaBridge::Install(sim);
//   ... game code calls through the bridge ...
//   sim->ReportVisibility(false);                            // from the native thread
//   sim->WaitUntilIdle(3, [] { MainThread::Pump(); });
//   EXPECT_EQ(sim->CallsTo("ZuActivityShowToast").size(), 1u);
//
// Call tables: one SimClass per Java class, added by the tables in internal/ (one file a
// class, listed in internal/ClassTables.cpp). A method has a Java signature; a call whose
// arguments do not fit it, of an unknown method, or on an unknown class fails as the VM
// would, naming class and method. Methods with a result answer a configurable answer
// named like the method (DeclareAnswer gives its default and type; DeclareOpenAnswer one
// that may take any shape, for tables that play the native side's odd answers too).
// Arguments that carry secrets (keys, purchase data) are kept in the record but printed
// as "***".
//
// Threads: callbacks into the game run on the simulator's own thread, "the native thread"
// (attached to the VM for its whole life), in the order they were reported; with
// inlineCallbacks they run on the reporting thread instead, before the report returns.
// Every member is safe to call from any thread.
#pragma once

#include "engine/sdk/JavaBridge.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Sdk {

class NativeSimulator;

// One static method of a simulated class.
struct SimMethod {
    std::vector<JavaType> parameters;
    JavaType result = JavaType::Void;
    // Answers a call whose arguments fit. Empty: a void method answers null, any other the
    // answer named like the method (keyed by the first argument when one was set for it).
    std::function<JavaValue(NativeSimulator&, const JavaArgs&)> body;
};

struct SimClass {
    // The full Java name: "com.zunkit.ZuActivity.ZuActivity".
    std::string name;
    std::map<std::string, SimMethod> methods;
    // Static String fields; each answers the answer "<class name>.<field>".
    std::vector<std::string> stringFields;
    // Per method, the positions of arguments that NativeCall::Text prints as "***".
    std::map<std::string, std::vector<std::size_t>> secretArguments;
};

struct NativeCall {
    std::string className;
    std::string method;
    JavaArgs args;
    // Positions of secret arguments (SimClass::secretArguments of the method).
    std::vector<std::size_t> secretArguments;
    // com.zunkit.ZuActivity.ZuActivity.ZuActivityShowToast("Saved"); a secret argument
    // reads ***.
    std::string Text() const;
};

struct NativeSimOptions {
    // Run callbacks on the reporting thread (tests that want no second thread).
    bool inlineCallbacks = false;
};

class NativeSimulator final : public IJavaBridge {
public:
    // Where the tables keep the proxies the game registered (Report* below reads them).
    static constexpr const char* VisibilitySlot = "ZuActivity.visibility";
    static constexpr const char* NetworkSlot = "ZuNetworkReachability.status";
    // "ZuActivity.popup.<button index>".
    static std::string PopupSlot(int index);
    // The method every makers' library callback proxy implements.
    static constexpr const char* CallbackMethod = "OnCallback";

    // Has every class table of internal/ClassTables.cpp.
    explicit NativeSimulator(NativeSimOptions options = {});
    // Runs what is still queued for the native thread, then stops it. The last reference
    // must not go on the native thread itself (its jobs hold proxies, not the simulator).
    ~NativeSimulator() override;
    NativeSimulator(const NativeSimulator&) = delete;
    NativeSimulator& operator=(const NativeSimulator&) = delete;

    // ---- call tables
    void AddClass(SimClass table);
    // A configurable answer and its default; the default's type is the answer's type.
    void DeclareAnswer(const std::string& key, JavaValue defaultValue);
    // An answer whose value may be of any type (from a file: a whole number, a text, a
    // boolean, null or an array of texts); the table that reads it decides what it means.
    void DeclareOpenAnswer(const std::string& key, JavaValue defaultValue);

    // ---- answers. std::invalid_argument for an undeclared key or a value of another type.
    void SetAnswer(const std::string& key, JavaValue value);
    // The answer to calls whose first argument is `argument` (a meta-data key, say).
    void SetAnswerFor(const std::string& key, const std::string& argument, JavaValue value);
    JavaValue Answer(const std::string& key) const;
    JavaValue AnswerFor(const std::string& key, const std::string& argument) const;
    // A JSON object of answers: {"ZuNetworkReachabilityNetworkStatus": 1,
    // "UtilitiesGetMetaDataInt": {"splash_mode": 2}, "android.os.Build$VERSION.RELEASE": "14"}
    // (an object value sets answers by first argument). Throws std::runtime_error naming
    // `source` and the fault (bad JSON, unknown key, wrong type); nothing is applied then.
    void LoadAnswers(std::string_view json, const std::string& source);
    void LoadAnswersFile(const std::string& path);

    // ---- proxies the Java side holds, by slot.
    void SetCallback(const std::string& slot, JavaProxyPtr proxy);
    JavaProxyPtr Callback(const std::string& slot) const;
    // Calls the slot's proxy with `method` and `args` on the native thread; false (and
    // nothing called) when the slot is empty.
    bool Deliver(const std::string& slot, const std::string& method, JavaArgs args);

    // ---- the record: every static call and field read, in order, and class look-ups.
    std::vector<NativeCall> Calls() const;
    std::vector<NativeCall> CallsTo(const std::string& method) const;
    std::vector<std::string> ClassLookups() const;
    // NativeCall::Text of each call.
    std::vector<std::string> CallRecordLines() const;
    void ClearCalls();

    // ---- the phone's events, through the registered proxies (dropped when none is).
    // The activity became visible (true) or went to the background (false).
    bool ReportVisibility(bool visible);
    // The network changed: later status queries answer it too.
    bool ReportNetworkStatus(std::int32_t status);
    // The user pressed the shown dialog's button in slot `index` (0..2).
    bool PressPopupButton(int index);

    // ---- threads
    // Runs the job on the native thread (inline: at once). A job's error is logged there
    // (inline: it propagates).
    void RunOnNativeThread(std::function<void()> job);
    bool IsNativeThread() const;
    bool InlineCallbacks() const { return options_.inlineCallbacks; }
    // Nothing queued or running on the native thread.
    bool IsIdle() const;
    // Waits until idle, calling `whileWaiting` (say, the main thread's queue) in between;
    // false when `timeoutSeconds` ran out first.
    bool WaitUntilIdle(double timeoutSeconds, const std::function<void()>& whileWaiting = {});
    int AttachCount() const;
    int DetachCount() const;

    // ---- IJavaBridge
    std::shared_ptr<JavaClass> FindClass(const std::string& name) override;
    JavaValue CallStatic(const JavaClass& javaClass, const std::string& methodName, const JavaArgs& args) override;
    std::string GetStaticStringField(const JavaClass& javaClass, const std::string& fieldName) override;
    void AttachCurrentThread() override;
    void DetachCurrentThread() override;
    bool IsCurrentThreadAttached() const override;

private:
    void NativeThreadMain();
    void Record(const std::string& className, const std::string& method, const JavaArgs& args);
    void CheckAnswer(const std::string& key, const JavaValue& value) const;

    NativeSimOptions options_;

    mutable std::mutex mutex_;
    std::map<std::string, SimClass> classes_;
    std::map<std::string, JavaValue> answers_;
    std::set<std::string> openAnswers_;
    std::map<std::string, std::map<std::string, JavaValue>> answersByArgument_;
    std::map<std::string, JavaProxyPtr> callbacks_;
    std::vector<NativeCall> calls_;
    std::vector<std::string> lookups_;
    std::set<std::thread::id> attached_;
    int attachCount_ = 0;
    int detachCount_ = 0;

    mutable std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread nativeThread_;
    std::thread::id nativeThreadId_;
};

} // namespace Engine::Sdk
