// The in-house framework's callbacks for native code: a wrapper kept alive by a strong
// handle whose number native code holds, and records {handle number, static entry} that
// native code calls back with.
//
//   auto wrapper = std::make_shared<BooleanCallbackWrapper>([](bool ok) { ... });
//   NativeRequest(BooleanCallbackWrapperBase::From(wrapper));   // native code later calls
//                                                               // record.callback(record.ptr, true)
//
// A transient wrapper (the default) serves exactly one native call: the call releases its
// handle. One made with CallbackWrapperOptions::None answers every call until disposed.
// Handle numbers are never reused, so a stale number finds nothing. Wrappers must be held
// by std::shared_ptr (the handle keeps a reference). Any thread.
#pragma once

#include "engine/types/Exceptions.h"
#include "platform/native/internal/JsonRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace Corvel::InteropServices::PInvoke {

enum class CallbackWrapperOptions : std::int32_t { None = 0, Transient = 1, Default = 1 };

class CallbackWrapper : public std::enable_shared_from_this<CallbackWrapper> {
public:
    explicit CallbackWrapper(CallbackWrapperOptions options = CallbackWrapperOptions::Default) : options_(options) {}
    virtual ~CallbackWrapper() = default;
    CallbackWrapper(const CallbackWrapper&) = delete;
    CallbackWrapper& operator=(const CallbackWrapper&) = delete;

    CallbackWrapperOptions Options() const { return options_; }
    bool IsTransient() const { return (static_cast<std::int32_t>(options_) & 1) != 0; }

    // The number of this wrapper's handle, allocated when it holds none (any more).
    std::intptr_t ToIntPtr();
    // Releases the handle while the wrapper still holds it.
    void Dispose();
    // Whether the wrapper's handle is allocated.
    bool HoldsHandle() const;

    // 0, or a number that is not allocated: null. Otherwise the handle's wrapper as a T: a
    // wrapper that is a T and not transient keeps its handle; else the handle is released
    // and the T (or null) returned.
    template <class T>
    static std::shared_ptr<T> FromIntPtr(std::intptr_t number)
    {
        auto target = Lookup(number);
        if (!target) return nullptr;
        auto typed = std::dynamic_pointer_cast<T>(target);
        if (!typed || target->IsTransient()) Release(number);
        return typed;
    }

private:
    static std::shared_ptr<CallbackWrapper> Lookup(std::intptr_t number);
    static void Release(std::intptr_t number);

    CallbackWrapperOptions options_;
    std::intptr_t handle_ = 0;
};

template <class V>
struct NativeValue {
    using Type = V;
    static V From(V value) { return value; }
};
// Native code hands text over as UTF-8; null reads as "".
template <>
struct NativeValue<std::string> {
    using Type = const char*;
    static std::string From(const char* value) { return value ? std::string(value) : std::string(); }
};

// One family: OnInvoke(V...) behind the static entry Invoke(number, value).
template <class... V>
class CallbackWrapperBase : public CallbackWrapper {
public:
    using Entry = void (*)(std::intptr_t, typename NativeValue<V>::Type...);
    // What native code receives; ptr is 0 for a static method.
    struct Callback {
        std::intptr_t ptr = 0;
        Entry callback = nullptr;
        static Callback ForStaticMethod(Entry entry) { return {0, entry}; }
    };

    using CallbackWrapper::CallbackWrapper;

    Callback GetCallback() { return {ToIntPtr(), &Invoke}; }
    // The record of a wrapper; Engine::ArgumentNullException naming "wrapper" for none.
    static Callback From(const std::shared_ptr<CallbackWrapperBase>& wrapper)
    {
        if (!wrapper) throw Engine::ArgumentNullException("wrapper");
        return wrapper->GetCallback();
    }

    // The entry native code calls.
    static void Invoke(std::intptr_t number, typename NativeValue<V>::Type... value)
    {
        if (auto wrapper = FromIntPtr<CallbackWrapperBase>(number)) wrapper->OnInvoke(NativeValue<V>::From(value)...);
    }

protected:
    virtual void OnInvoke(V... value) = 0;
};

template <class... V>
class DelegateCallbackWrapper final : public CallbackWrapperBase<V...> {
public:
    using Delegate = std::function<void(V...)>;
    explicit DelegateCallbackWrapper(Delegate callback, CallbackWrapperOptions options = CallbackWrapperOptions::Default)
        : CallbackWrapperBase<V...>(options), callback(std::move(callback)) {}

    Delegate callback;

protected:
    void OnInvoke(V... value) override
    {
        if (callback) callback(value...);
    }
};

using BooleanCallbackWrapperBase = CallbackWrapperBase<bool>;
using Int32CallbackWrapperBase = CallbackWrapperBase<std::int32_t>;
using StringCallbackWrapperBase = CallbackWrapperBase<std::string>;
using VoidCallbackWrapperBase = CallbackWrapperBase<>;
using BooleanCallbackWrapper = DelegateCallbackWrapper<bool>;
using Int32CallbackWrapper = DelegateCallbackWrapper<std::int32_t>;
using StringCallbackWrapper = DelegateCallbackWrapper<std::string>;
using VoidCallbackWrapper = DelegateCallbackWrapper<>;
using BooleanCallback = BooleanCallbackWrapperBase::Callback;
using Int32Callback = Int32CallbackWrapperBase::Callback;
using StringCallback = StringCallbackWrapperBase::Callback;
using VoidCallback = VoidCallbackWrapperBase::Callback;

// Text that is JSON of a T (see JniCallbackWrappers.h); Engine::ArgumentException when not.
template <class T>
class JsonCallbackWrapper final : public StringCallbackWrapperBase {
public:
    using Delegate = std::function<void(T)>;
    explicit JsonCallbackWrapper(Delegate callback, CallbackWrapperOptions options = CallbackWrapperOptions::Default)
        : StringCallbackWrapperBase(options), callback(std::move(callback)) {}

    Delegate callback;

protected:
    void OnInvoke(std::string text) override
    {
        if (callback) callback(Internal::ParseJsonRecord<T>(text));
    }
};

} // namespace Corvel::InteropServices::PInvoke
