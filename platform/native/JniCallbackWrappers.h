// The in-house framework's Java callback proxies: one managed delegate behind each of the
// five single-method interfaces of org.corvel.foundation.callbacks (onComplete with a
// boolean, an int, a String, nothing, or a String of JSON). The delegate runs on the Java
// caller's thread; an unset delegate makes the call do nothing.
//
//   auto done = std::make_shared<BooleanCallbackWrapper>([](bool ok) { ... });
//   bridge->CallStatic(*storage, "requestAccess", {done});
#pragma once

#include "engine/sdk/JavaBridge.h"
#include "platform/native/internal/JsonRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace Corvel::InteropServices::AndroidJni {

inline constexpr const char* CallbackMethodName = "onComplete";

template <class... V>
struct DefaultInterface;
template <>
struct DefaultInterface<bool> {
    static constexpr const char* Name = "org.corvel.foundation.callbacks.EngineBooleanCallback";
};
template <>
struct DefaultInterface<std::int32_t> {
    static constexpr const char* Name = "org.corvel.foundation.callbacks.EngineInt32Callback";
};
template <>
struct DefaultInterface<std::string> {
    static constexpr const char* Name = "org.corvel.foundation.callbacks.EngineStringCallback";
};
template <>
struct DefaultInterface<> {
    static constexpr const char* Name = "org.corvel.foundation.callbacks.EngineVoidCallback";
};

// The proxy side: onComplete with arguments of types V... reaches OnComplete.
template <class... V>
class CallbackWrapperBase : public Engine::Sdk::JavaProxy {
public:
    explicit CallbackWrapperBase(std::string interfaceName) : JavaProxy(std::move(interfaceName)) {}

    Engine::Sdk::JavaValue Invoke(const std::string& methodName, const Engine::Sdk::JavaArgs& args) override
    {
        if (methodName != CallbackMethodName || !Fits(args)) ThrowNoSuchMethod(methodName, args);
        [&]<std::size_t... N>(std::index_sequence<N...>) { OnComplete(Unbox<V>(args[N])...); }(std::index_sequence_for<V...>{});
        return {};
    }

protected:
    virtual void OnComplete(V... value) = 0;

private:
    template <class T>
    static constexpr Engine::Sdk::JavaType TypeOf()
    {
        if constexpr (std::is_same_v<T, bool>) return Engine::Sdk::JavaType::Boolean;
        else if constexpr (std::is_same_v<T, std::int32_t>) return Engine::Sdk::JavaType::Int;
        else return Engine::Sdk::JavaType::String;
    }
    template <class T>
    static T Unbox(const Engine::Sdk::JavaValue& value)
    {
        if constexpr (std::is_same_v<T, std::string>) {
            const auto* text = std::get_if<std::string>(&value);
            return text ? *text : std::string();
        } else {
            return std::get<T>(value);
        }
    }
    static bool Fits(const Engine::Sdk::JavaArgs& args)
    {
        if (args.size() != sizeof...(V)) return false;
        std::size_t i = 0;
        return (Engine::Sdk::JavaValueFits(args[i++], TypeOf<V>()) && ...);
    }
};

// The sealed wrappers with their delegate.
template <class... V>
class DelegateCallbackWrapper final : public CallbackWrapperBase<V...> {
public:
    using Callback = std::function<void(V...)>;
    explicit DelegateCallbackWrapper(Callback callback)
        : CallbackWrapperBase<V...>(DefaultInterface<V...>::Name), callback(std::move(callback)) {}
    DelegateCallbackWrapper(std::string interfaceName, Callback callback)
        : CallbackWrapperBase<V...>(std::move(interfaceName)), callback(std::move(callback)) {}

    Callback callback;

protected:
    void OnComplete(V... value) override
    {
        if (callback) callback(value...);
    }
};

using BooleanCallbackWrapper = DelegateCallbackWrapper<bool>;
using Int32CallbackWrapper = DelegateCallbackWrapper<std::int32_t>;
using StringCallbackWrapper = DelegateCallbackWrapper<std::string>;
using VoidCallbackWrapper = DelegateCallbackWrapper<>;
using StringCallbackWrapperBase = CallbackWrapperBase<std::string>;

// onComplete(String) whose text is JSON of a T (read as a content record: BRIM_FIELDS or
// its own ReadJson). Text that is no JSON of a T fails with Engine::ArgumentException.
template <class T>
class JsonCallbackWrapper final : public StringCallbackWrapperBase {
public:
    static constexpr const char* DefaultInterfaceName = "org.corvel.foundation.callbacks.EngineJsonCallback";
    using Callback = std::function<void(T)>;
    explicit JsonCallbackWrapper(Callback callback) : StringCallbackWrapperBase(DefaultInterfaceName), callback(std::move(callback)) {}

    Callback callback;

protected:
    void OnComplete(std::string text) override
    {
        if (callback) callback(Internal::ParseJsonRecord<T>(text));
    }
};

} // namespace Corvel::InteropServices::AndroidJni
