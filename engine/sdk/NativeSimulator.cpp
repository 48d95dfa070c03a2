/*
 * Plays the Java side of the bridge from tables. A static call is written to the record first,
 * then looked up by class, method and argument types, and answered by the method's own body or by
 * a stored answer. Phone events go the other way: Deliver takes the proxy from its slot and hands
 * a job to RunOnNativeThread, which queues it for NativeThreadMain or runs it at once. One mutex
 * guards the tables, answers, proxies, record and attach state, and a second one guards the job
 * queue. Neither is recursive, so a method that holds a lock must not call a member that takes the
 * same one.
 */
#include "engine/sdk/NativeSimulator.h"

#include "engine/content/Json.h"
#include "engine/io/File.h"
#include "engine/log/Debug.h"
#include "engine/sdk/internal/ClassTables.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

namespace Engine::Sdk {

namespace {

// Marked noreturn, so CallStatic can go on after its check knowing that the method was found.
[[noreturn]] void ThrowNoSuchMethod(const std::string& className, const std::string& method, const JavaArgs& args)
{
    throw JavaException("java.lang.NoSuchMethodError",
                        "no static method " + className + "." + method + JavaArgsText(args));
}

// "an int", "a boolean", "an array of strings".
std::string WithArticle(JavaType type)
{
    if (type == JavaType::StringArray) return "an array of strings";
    if (type == JavaType::Int) return "an int";
    return "a " + std::string(JavaTypeName(type));
}

bool ArgsFit(const SimMethod& method, const JavaArgs& args)
{
    // The counts must agree before the loop, because it uses the same index for both lists.
    if (args.size() != method.parameters.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!JavaValueFits(args[i], method.parameters[i])) return false;
    return true;
}

// A JSON answer as a value of the declared answer's type.
JavaValue FromJson(const Json::Value& json, JavaType type, const std::string& where)
{
    // It only throws, but has a JavaValue result so that every case below can end with "return
    // fail()".
    auto fail = [&]() -> JavaValue {
        throw std::runtime_error(where + " must be " + WithArticle(type));
    };
    switch (type) {
    case JavaType::Boolean:
        if (!json.is_boolean()) return fail();
        return json.get<bool>();
    case JavaType::Int:
        if (!json.is_number_integer()) return fail();
        // Compared as 64 bits before narrowing: 2147483648 is refused here, where a plain cast
        // would turn it into a negative int.
        if (json.get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
            json.get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
            return fail();
        return static_cast<std::int32_t>(json.get<std::int64_t>());
    case JavaType::Long:
        if (!json.is_number_integer()) return fail();
        return json.get<std::int64_t>();
    case JavaType::String:
        if (!json.is_string()) return fail();
        return json.get<std::string>();
    case JavaType::StringArray: {
        if (!json.is_array()) return fail();
        JavaStringArray items;
        for (const auto& item : json) {
            // A Java String array may hold null elements, so a JSON null is kept as an empty
            // optional. An element of any other type fails the whole array.
            if (item.is_null()) items.emplace_back(std::nullopt);
            else if (item.is_string()) items.emplace_back(item.get<std::string>());
            else return fail();
        }
        return items;
    }
    // Neither type can be written in JSON, so both leave the switch and fail like a mismatch.
    case JavaType::Void:
    case JavaType::Proxy: break;
    }
    return fail();
}

// A JSON answer of any shape, typed by its JSON type.
JavaValue FromJsonAnyShape(const Json::Value& json, const std::string& where)
{
    if (json.is_null()) return std::monostate{};
    if (json.is_boolean()) return json.get<bool>();
    if (json.is_number_integer()) {
        // Checked before the signed read below, which would wrap a larger unsigned number to a
        // negative one.
        if (json.is_number_unsigned() && json.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw std::runtime_error(where + " is too large");
        const auto value = json.get<std::int64_t>();
        if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max())
            return static_cast<std::int32_t>(value);
        return value;
    }
    if (json.is_string()) return json.get<std::string>();
    // The declared-type reader applies its element rules here too: texts and nulls pass, anything
    // else throws.
    if (json.is_array()) return FromJson(json, JavaType::StringArray, where);
    throw std::runtime_error(where + " must be a whole number, a text, a boolean, null or an array of texts");
}

bool IsSecret(const std::vector<std::size_t>& secrets, std::size_t index)
{
    return std::find(secrets.begin(), secrets.end(), index) != secrets.end();
}

} // namespace

std::string NativeCall::Text() const
{
    std::string out = className + "." + method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        // Masking happens only in the printed text, by position; args keeps the real value for
        // callers that compare it.
        out += IsSecret(secretArguments, i) ? std::string("***") : JavaValueText(args[i]);
    }
    return out + ")";
}

std::string NativeSimulator::PopupSlot(int index) { return "ZuActivity.popup." + std::to_string(index); }

NativeSimulator::NativeSimulator(NativeSimOptions options) : options_(options)
{
    // The tables are installed before the thread starts, so no job can run against a half-filled
    // simulator.
    Internal::InstallClassTables(*this);
    if (!options_.inlineCallbacks) {
        nativeThread_ = std::thread([this] { NativeThreadMain(); });
        std::unique_lock lock(queueMutex_);
        // Waits until the new thread has stored its id. IsNativeThread reads that id without a
        // lock, which holds only because it no longer changes once the constructor returns.
        queueChanged_.wait(lock, [this] { return nativeThreadId_ != std::thread::id(); });
    }
}

NativeSimulator::~NativeSimulator()
{
    // With inlineCallbacks no thread was started, so there is nothing to drain or join.
    if (!nativeThread_.joinable()) return;
    {
        std::lock_guard lock(queueMutex_);
        // Set under the queue's lock, so the thread cannot test its wait condition, miss the
        // change and then sleep through the notification.
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // Returns once the queue is drained, because the thread leaves its loop only when it finds no
    // job left.
    nativeThread_.join();
}

// ---------------------------------------------------------------- call tables and answers

void NativeSimulator::AddClass(SimClass table)
{
    std::lock_guard lock(mutex_);
    // The name is copied first because the next line moves the table, name included. A class added
    // under a name already in use replaces the earlier table as a whole.
    std::string name = table.name;
    classes_[name] = std::move(table);
}

void NativeSimulator::DeclareAnswer(const std::string& key, JavaValue defaultValue)
{
    // Declaring a key again resets its general value, but leaves the values set for single
    // arguments in place. A key once declared open also stays open.
    std::lock_guard lock(mutex_);
    answers_[key] = std::move(defaultValue);
}

void NativeSimulator::DeclareOpenAnswer(const std::string& key, JavaValue defaultValue)
{
    std::lock_guard lock(mutex_);
    answers_[key] = std::move(defaultValue);
    openAnswers_.insert(key);
}

void NativeSimulator::CheckAnswer(const std::string& key, const JavaValue& value) const
{
    // Reads the maps without locking, so the caller must already hold mutex_, as both setters do.
    auto it = answers_.find(key);
    if (it == answers_.end()) throw std::invalid_argument("the native simulator has no answer '" + key + "'");
    if (openAnswers_.count(key)) return;
    // Compares the kind of value held, not whether it could be converted: a 32-bit int is refused
    // for an answer that holds a 64-bit one. Since a replacement must match the current value, a
    // closed answer keeps the type of its default.
    if (it->second.index() != value.index())
        throw std::invalid_argument("the answer '" + key + "' must be " + WithArticle(JavaTypeOf(it->second)));
}

void NativeSimulator::SetAnswer(const std::string& key, JavaValue value)
{
    std::lock_guard lock(mutex_);
    CheckAnswer(key, value);
    answers_[key] = std::move(value);
}

void NativeSimulator::SetAnswerFor(const std::string& key, const std::string& argument, JavaValue value)
{
    std::lock_guard lock(mutex_);
    CheckAnswer(key, value);
    // The key must be declared first. The value set here wins over the general answer for this one
    // argument, and other arguments still get the general one.
    answersByArgument_[key][argument] = std::move(value);
}

JavaValue NativeSimulator::Answer(const std::string& key) const
{
    std::lock_guard lock(mutex_);
    auto it = answers_.find(key);
    if (it == answers_.end()) throw std::invalid_argument("the native simulator has no answer '" + key + "'");
    return it->second;
}

JavaValue NativeSimulator::AnswerFor(const std::string& key, const std::string& argument) const
{
    {
        // The lock covers the lookup only. Answer below takes the same mutex, so calling it inside
        // this block would deadlock.
        std::lock_guard lock(mutex_);
        if (auto byKey = answersByArgument_.find(key); byKey != answersByArgument_.end())
            if (auto it = byKey->second.find(argument); it != byKey->second.end()) return it->second;
    }
    return Answer(key);
}

void NativeSimulator::LoadAnswers(std::string_view json, const std::string& source)
{
    Json::Value root;
    std::string error;
    if (!Json::Parse(json, root, error)) throw std::runtime_error(source + ": " + error);
    if (!root.is_object()) throw std::runtime_error(source + ": the answers must be a JSON object");

    // One value that has been read but not yet applied. All entries are collected first, so that
    // an error in a later one leaves the earlier answers untouched.
    struct Pending {
        std::string key;
        std::string argument;
        bool byArgument = false;
        JavaValue value;
    };
    std::vector<Pending> pending;
    {
        // Held from the first check to the last assignment, so another thread cannot see half of
        // the file applied or have a key redeclared in between.
        std::lock_guard lock(mutex_);
        for (const auto& [key, value] : root.items()) {
            auto declared = answers_.find(key);
            if (declared == answers_.end()) throw std::runtime_error(source + ": unknown answer '" + key + "'");
            const JavaType type = JavaTypeOf(declared->second);
            const bool open = openAnswers_.count(key) > 0;
            auto read = [&](const Json::Value& item, const std::string& where) {
                return open ? FromJsonAnyShape(item, where) : FromJson(item, type, where);
            };
            // An object is always read as values by first argument, also for an open answer:
            // {"splash_mode": 2} under a key stores 2 for the argument "splash_mode" and leaves
            // the key's general value alone.
            if (value.is_object()) {
                for (const auto& [argument, item] : value.items())
                    pending.push_back({key, argument, true, read(item, source + ": '" + key + "'.'" + argument + "'")});
            } else {
                pending.push_back({key, {}, false, read(value, source + ": '" + key + "'")});
            }
        }
        // From here on every key is known and every value has passed its type check.
        for (auto& p : pending) {
            if (p.byArgument) answersByArgument_[p.key][p.argument] = std::move(p.value);
            else answers_[p.key] = std::move(p.value);
        }
    }
}

void NativeSimulator::LoadAnswersFile(const std::string& path)
{
    auto text = File::TryReadAllText(path);
    // A file that cannot be read is an error, not an empty set of answers. The path also serves as
    // the source named in later messages.
    if (!text) throw std::runtime_error("native-sim: cannot read '" + path + "'");
    LoadAnswers(*text, path);
}

// ---------------------------------------------------------------- callbacks

void NativeSimulator::SetCallback(const std::string& slot, JavaProxyPtr proxy)
{
    std::lock_guard lock(mutex_);
    // A null proxy empties the slot instead of being stored, so a slot that is found holds a proxy
    // to call.
    if (proxy) callbacks_[slot] = std::move(proxy);
    else callbacks_.erase(slot);
}

JavaProxyPtr NativeSimulator::Callback(const std::string& slot) const
{
    std::lock_guard lock(mutex_);
    auto it = callbacks_.find(slot);
    // Returns a shared pointer, so the proxy outlives the lock and can still be called after the
    // slot is cleared or replaced.
    return it == callbacks_.end() ? nullptr : it->second;
}

bool NativeSimulator::Deliver(const std::string& slot, const std::string& method, JavaArgs args)
{
    // The proxy is picked when the event is reported, not when it runs: changing the slot
    // afterwards does not redirect a job already queued.
    JavaProxyPtr proxy = Callback(slot);
    if (!proxy) return false;
    // The job owns its proxy, method name and arguments, because it may run after this call has
    // returned.
    RunOnNativeThread([proxy, method, args = std::move(args)] { proxy->Invoke(method, args); });
    return true;
}

bool NativeSimulator::ReportVisibility(bool visible) { return Deliver(VisibilitySlot, CallbackMethod, {visible}); }

bool NativeSimulator::ReportNetworkStatus(std::int32_t status)
{
    // Set before the delivery, so a callback that asks for the status already reads the new one.
    // It stays set even when no proxy is registered and the result is false.
    SetAnswer("ZuNetworkReachabilityNetworkStatus", status);
    return Deliver(NetworkSlot, CallbackMethod, {status});
}

bool NativeSimulator::PressPopupButton(int index) { return Deliver(PopupSlot(index), CallbackMethod, {}); }

// ---------------------------------------------------------------- record

void NativeSimulator::Record(const std::string& className, const std::string& method, const JavaArgs& args)
{
    std::lock_guard lock(mutex_);
    // The secret positions are copied into the call, so Text needs neither the table nor the lock
    // later. An unknown class or method simply has none and is recorded all the same.
    std::vector<std::size_t> secrets;
    if (auto cls = classes_.find(className); cls != classes_.end())
        if (auto it = cls->second.secretArguments.find(method); it != cls->second.secretArguments.end()) secrets = it->second;
    calls_.push_back({className, method, args, std::move(secrets)});
}

std::vector<NativeCall> NativeSimulator::Calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<NativeCall> NativeSimulator::CallsTo(const std::string& method) const
{
    std::vector<NativeCall> out;
    // Calls returns a copy, so the filter runs without the lock. Only the method name is compared,
    // whatever the class, and field reads are found by their field name.
    for (auto& call : Calls())
        if (call.method == method) out.push_back(call);
    return out;
}

std::vector<std::string> NativeSimulator::ClassLookups() const
{
    std::lock_guard lock(mutex_);
    return lookups_;
}

std::vector<std::string> NativeSimulator::CallRecordLines() const
{
    std::vector<std::string> lines;
    for (const auto& call : Calls()) lines.push_back(call.Text());
    return lines;
}

void NativeSimulator::ClearCalls()
{
    // Clears the calls and look-ups together; answers, proxies and attach counts stay as they are.
    std::lock_guard lock(mutex_);
    calls_.clear();
    lookups_.clear();
}

// ---------------------------------------------------------------- IJavaBridge

std::shared_ptr<JavaClass> NativeSimulator::FindClass(const std::string& name)
{
    std::lock_guard lock(mutex_);
    // Noted before the check, so look-ups of unknown classes show up too.
    lookups_.push_back(name);
    if (!classes_.count(name)) throw JavaException("java.lang.ClassNotFoundException", name);
    return std::make_shared<JavaClass>(name);
}

JavaValue NativeSimulator::CallStatic(const JavaClass& javaClass, const std::string& methodName, const JavaArgs& args)
{
    // Recorded before any check, so a call that then fails is still in the record. Record takes
    // mutex_ itself and must therefore stay outside the block below.
    Record(javaClass.Name(), methodName, args);
    SimMethod method;
    {
        std::lock_guard lock(mutex_);
        auto cls = classes_.find(javaClass.Name());
        if (cls == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", javaClass.Name());
        auto it = cls->second.methods.find(methodName);
        if (it == cls->second.methods.end() || !ArgsFit(it->second, args))
            ThrowNoSuchMethod(javaClass.Name(), methodName, args);
        // Copied out, so the body stays valid after the lock is released, even if AddClass
        // replaces the class meanwhile.
        method = it->second;
    }
    // The body may call back into the simulator: no lock held.
    if (method.body) return method.body(*this, args);
    if (method.result == JavaType::Void) return std::monostate{};
    // A first argument of type String selects a value of its own: with 2 set for "splash_mode", a
    // call with that text returns 2, and any other text gets the general answer.
    if (!args.empty())
        if (const auto* first = std::get_if<std::string>(&args.front())) return AnswerFor(methodName, *first);
    return Answer(methodName);
}

std::string NativeSimulator::GetStaticStringField(const JavaClass& javaClass, const std::string& fieldName)
{
    // A field read is recorded like a call without arguments, under the field's name.
    Record(javaClass.Name(), fieldName, {});
    {
        std::lock_guard lock(mutex_);
        auto cls = classes_.find(javaClass.Name());
        if (cls == classes_.end()) throw JavaException("java.lang.ClassNotFoundException", javaClass.Name());
        const auto& fields = cls->second.stringFields;
        if (std::find(fields.begin(), fields.end(), fieldName) == fields.end())
            throw JavaException("java.lang.NoSuchFieldError", "no static field " + javaClass.Name() + "." + fieldName);
    }
    // The field must be listed in the class table and also have a declared answer under its full
    // name. Answer locks mutex_ again, so the block above has to end first. An answer that does
    // not hold a String makes std::get throw.
    return std::get<std::string>(Answer(javaClass.Name() + "." + fieldName));
}

void NativeSimulator::AttachCurrentThread()
{
    std::lock_guard lock(mutex_);
    // Counts calls, while the set holds each thread once: two attaches and one detach on the same
    // thread count 2 and 1 and leave it detached.
    ++attachCount_;
    attached_.insert(std::this_thread::get_id());
}

void NativeSimulator::DetachCurrentThread()
{
    std::lock_guard lock(mutex_);
    ++detachCount_;
    attached_.erase(std::this_thread::get_id());
}

bool NativeSimulator::IsCurrentThreadAttached() const
{
    // The simulator's own thread counts as attached without an entry in the set.
    if (IsNativeThread()) return true;
    std::lock_guard lock(mutex_);
    return attached_.count(std::this_thread::get_id()) > 0;
}

int NativeSimulator::AttachCount() const
{
    std::lock_guard lock(mutex_);
    return attachCount_;
}

int NativeSimulator::DetachCount() const
{
    std::lock_guard lock(mutex_);
    return detachCount_;
}

// ---------------------------------------------------------------- native thread

void NativeSimulator::RunOnNativeThread(std::function<void()> job)
{
    // A job handed over from the native thread itself runs at once, nested in the current job and
    // ahead of those still queued, and its exception reaches the caller.
    if (options_.inlineCallbacks || IsNativeThread()) {
        job();
        return;
    }
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(job));
    }
    queueChanged_.notify_all();
}

bool NativeSimulator::IsNativeThread() const
{
    // Without a second thread joinable is false, so the answer is false for every thread in inline
    // mode.
    return nativeThread_.joinable() && std::this_thread::get_id() == nativeThreadId_;
}

bool NativeSimulator::IsIdle() const
{
    std::lock_guard lock(queueMutex_);
    // The queue alone is not enough: a running job has already been taken out of it.
    return queue_.empty() && !busy_;
}

bool NativeSimulator::WaitUntilIdle(double timeoutSeconds, const std::function<void()>& whileWaiting)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        // Called before the lock is taken, so it may report events or query the simulator. It runs
        // at least once, even when the simulator is idle from the start.
        if (whileWaiting) whileWaiting();
        std::unique_lock lock(queueMutex_);
        // Tested before the deadline, so a timeout of 0 still returns true when nothing is
        // pending.
        if (queue_.empty() && !busy_) return true;
        if (Clock::now() >= deadline) return false;
        // The short wait brings the loop back to whileWaiting about every millisecond, which lets
        // work on the waiting thread go on while a job is still running.
        queueChanged_.wait_for(lock, std::chrono::milliseconds(1));
    }
}

void NativeSimulator::NativeThreadMain()
{
    {
        std::lock_guard lock(queueMutex_);
        nativeThreadId_ = std::this_thread::get_id();
    }
    queueChanged_.notify_all();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queueMutex_);
            queueChanged_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // The wait ends on a stop or on a job, so an empty queue here means stop. Jobs queued
            // before the stop are run first.
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the removal; otherwise a waiter could see an empty queue
            // and no running job, and report idle too early.
            busy_ = true;
        }
        // An exception that left a thread's main function would end the whole process, so it is
        // logged and the loop goes on with the next job.
        try {
            job();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("native thread: a callback failed: ") + e.what());
        } catch (...) {
            Debug::LogError("native thread: a callback failed");
        }
        {
            std::lock_guard lock(queueMutex_);
            busy_ = false;
        }
        // Wakes WaitUntilIdle, which shares this condition variable with the thread's own wait for
        // jobs.
        queueChanged_.notify_all();
    }
}

} // namespace Engine::Sdk
