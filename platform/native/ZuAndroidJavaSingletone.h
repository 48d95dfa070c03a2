// The facade of one Java class of the makers' native library: the class handle, made on
// first use, and its static calls. One independent set of statics per type argument T,
// which names its simple type name as T::TypeName.
//
//   class ZuActivity { public: static constexpr std::string_view TypeName = "ZuActivity"; ... };
//   bool needed = ZuAndroidJavaSingletone<ZuActivity>::CallStatic<bool>("ZuActivityIsNeedToUpdate");
//
// The Java class is "com.zunkit.{0}.{1}" with the class name in both places: the name
// registered before the first use, else T::TypeName. A type that names its whole path as
// T::ClassPath is found by that path (a class in another class's package:
// "com.zunkit.ZuSocialGPGS.ZuLocalUserGPGS"). The handle is kept while the Java bridge
// that made it stays installed (a new bridge is a new VM: the class is found again).
// Every call goes through ThreadDispatcher::CheckThreadAttach, so any thread may call.
// Java errors propagate to the caller.
#pragma once

#include "engine/sdk/JavaBridge.h"
#include "platform/native/ThreadDispatcher.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace ZunKit {

namespace Internal {

struct FacadeState {
    std::mutex mutex;
    std::string className;
    std::shared_ptr<Engine::Sdk::JavaClass> handle;
    std::weak_ptr<Engine::Sdk::IJavaBridge> bridge;
};

// Registers the state to be cleared when the runtime shuts down; returns it.
FacadeState& TrackFacade(FacadeState& state);
// "com.zunkit.{0}.{1}".
std::string JavaClassPath(const std::string& className);
// The handle of the facade's class through `bridge`, found when missing; an empty
// classPath derives the path from the class name.
std::shared_ptr<Engine::Sdk::JavaClass> FacadeClass(FacadeState& state, std::string_view typeName, std::string_view classPath,
                                                    const std::shared_ptr<Engine::Sdk::IJavaBridge>& bridge);

template <class T>
constexpr std::string_view FixedClassPath()
{
    if constexpr (requires { T::ClassPath; }) return T::ClassPath;
    else return {};
}

} // namespace Internal

template <class T>
class ZuAndroidJavaSingletone {
public:
    static std::shared_ptr<Engine::Sdk::JavaClass> Instance()
    {
        std::shared_ptr<Engine::Sdk::JavaClass> handle;
        ThreadDispatcher::CheckThreadAttach([&] {
            handle = Internal::FacadeClass(State(), T::TypeName, Internal::FixedClassPath<T>(), Engine::Sdk::JavaBridge::Require());
        });
        return handle;
    }

    // Takes effect only before the first use.
    static void RegisterClassName(std::string name)
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        s.className = std::move(name);
    }

    // Empty until registered or first used.
    static std::string ClassName()
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        return s.className;
    }

    // R is void, bool, std::int32_t, std::string, or Engine::Sdk::JavaValue for the result
    // as it came.
    template <class R = void>
    static R CallStatic(const std::string& methodName, const Engine::Sdk::JavaArgs& args = {})
    {
        Engine::Sdk::JavaValue result;
        std::shared_ptr<Engine::Sdk::JavaClass> handle;
        ThreadDispatcher::CheckThreadAttach([&] {
            auto bridge = Engine::Sdk::JavaBridge::Require();
            handle = Internal::FacadeClass(State(), T::TypeName, Internal::FixedClassPath<T>(), bridge);
            result = bridge->CallStatic(*handle, methodName, args);
        });
        if constexpr (std::is_same_v<R, Engine::Sdk::JavaValue>) return result;
        else if constexpr (!std::is_void_v<R>) return Engine::Sdk::JavaValueAs<R>(result, *handle, methodName);
    }

private:
    static Internal::FacadeState& State()
    {
        static Internal::FacadeState& state = Internal::TrackFacade(*new Internal::FacadeState());
        return state;
    }
};

} // namespace ZunKit
