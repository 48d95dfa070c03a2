/*
 * Converts between Java argument lists and typed C++ delegates for the shapes in CallbackShapes.
 * An incoming call enters JavaProxyCallback::Invoke, is unboxed into the first shape it fits, and
 * goes to ZuAndroidCallback::DynamicInvoke, which runs the delegate at once or hands it to the
 * scheduler on the main thread. Compile-time recursion walks the shape table, and a variant's
 * index stands for the shape on both sides, so delegate and arguments must agree on it. Delayed
 * calls share one hidden object, whose handle is dropped at shutdown.
 */
#include "platform/native/ZuAndroidJavaCallback.h"

#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/threading/MainThread.h"
#include "engine/types/Exceptions.h"
#include "framework/scheduling/Scheduler.h"
#include "platform/native/ThreadDispatcher.h"

#include <utility>

namespace ZunKit {

namespace {

using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaType;
using Engine::Sdk::JavaValue;

// Any type other than the three tested counts as a string array, so a new parameter type in
// CallbackShapes needs its own branch here, and a look at Box and Unbox.
template <class T>
constexpr JavaType JavaTypeFor()
{
    if constexpr (std::is_same_v<T, bool>) return JavaType::Boolean;
    else if constexpr (std::is_same_v<T, std::int32_t>) return JavaType::Int;
    else if constexpr (std::is_same_v<T, std::string>) return JavaType::String;
    else return JavaType::StringArray;
}

template <class T>
JavaValue Box(const T& value)
{
    if constexpr (std::is_same_v<T, StringArray>) return Engine::Sdk::JavaStringArray(value.begin(), value.end());
    else return value;
}

template <class T>
T Unbox(const JavaValue& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        const auto* text = std::get_if<std::string>(&value);
        return text ? *text : std::string();
    } else if constexpr (std::is_same_v<T, StringArray>) {
        StringArray items;
        if (const auto* array = std::get_if<Engine::Sdk::JavaStringArray>(&value))
            for (const auto& item : *array) items.push_back(item.value_or(std::string()));
        return items;
    } else {
        // std::get throws when the value holds another type, so Fits has to have accepted the
        // arguments first. The string branches use get_if instead and turn a null into an empty
        // value.
        return std::get<T>(value);
    }
}

template <class Tuple>
struct ShapeOps;
template <class... A>
struct ShapeOps<std::tuple<A...>> {
    static std::string Text()
    {
        std::string out = "(";
        // Zero for the first type only, so separators go between types; an empty shape gives "()".
        std::size_t i = 0;
        ((out += (i++ ? ", " : "") + std::string(Engine::Sdk::JavaTypeName(JavaTypeFor<A>()))), ...);
        return out + ")";
    }
    static bool Fits(const JavaArgs& args)
    {
        // Tested first so that args[i++] below cannot run past the end. The fold goes left to
        // right and stops at the first misfit, which keeps i in step with the types.
        if (args.size() != sizeof...(A)) return false;
        std::size_t i = 0;
        return (Engine::Sdk::JavaValueFits(args[i++], JavaTypeFor<A>()) && ...);
    }
    static std::tuple<A...> Unboxed(const JavaArgs& args)
    {
        return [&]<std::size_t... N>(std::index_sequence<N...>) { return std::tuple<A...>(Unbox<A>(args[N])...); }(
            std::index_sequence_for<A...>{});
    }
};

template <std::size_t N = 0>
std::string ShapeTextAt(std::size_t shape)
{
    // Ends the recursion for an index outside the table: 19, for example, matches none of 0 to 18
    // and gives this text.
    if constexpr (N == CallbackShapeCount) return "(?)";
    else return shape == N ? ShapeOps<typename std::tuple_element_t<N, CallbackShapes>::Args>::Text() : ShapeTextAt<N + 1>(shape);
}

template <std::size_t N = 0>
std::optional<CallbackArgs> UnboxAt(const JavaArgs& args)
{
    if constexpr (N == CallbackShapeCount) {
        return std::nullopt;
    } else {
        using Ops = ShapeOps<typename std::tuple_element_t<N, CallbackShapes>::Args>;
        // Built by index, so the variant's index is the shape's place in the table. A call with a
        // String and an int fails shapes 0 to 2 and becomes shape 3.
        if (Ops::Fits(args)) return CallbackArgs(std::in_place_index<N>, Ops::Unboxed(args));
        return UnboxAt<N + 1>(args);
    }
}

struct DummyState {
    Engine::Handle<Engine::GameObject> object;
};

DummyState& Dummy()
{
    static auto* state = new DummyState();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { Dummy() = DummyState{}; }), true);
    (void)hooked;
    return *state;
}

// Main thread.
Engine::GameObject* EnsureDummyObject()
{
    // Reuses the object while the handle still yields it, so repeated calls share one owner.
    if (Engine::GameObject* go = Dummy().object.Get()) return go;
    Engine::GameObject* go = Engine::GameObject::Create(ZuAndroidJavaCallback::DummyObjectName);
    go->SetHideFlags(Engine::HideFlags::HideAndDontSave);
    Dummy().object = go;
    return go;
}

// Both hold shape N.
template <std::size_t N = 0>
void InvokeAt(const CallbackDelegate& delegate, const CallbackArgs& args)
{
    if constexpr (N < CallbackShapeCount) {
        if (delegate.index() != N) return InvokeAt<N + 1>(delegate, args);
        // std::get on the arguments relies on the index check in the caller, Invoke. An empty
        // function is skipped without an error.
        if (const auto& fn = std::get<N>(delegate)) std::apply(fn, std::get<N>(args));
    }
}

void Invoke(const CallbackDelegate& delegate, const CallbackArgs& args)
{
    // A delegate for a boolean has index 6 and arguments of one int have index 7, so that pair
    // throws here and the delegate does not run.
    if (delegate.index() != args.index())
        throw Engine::ArgumentException("The callback takes " + CallbackShapeText(delegate.index()) +
                                        " and cannot be called with " + CallbackShapeText(args.index()));
    InvokeAt(delegate, args);
}

} // namespace

std::string CallbackShapeText(std::size_t shape) { return ShapeTextAt(shape); }

Engine::Sdk::JavaArgs BoxCallbackArgs(const CallbackArgs& args)
{
    return std::visit([](const auto& values) {
        return std::apply([](const auto&... v) { return JavaArgs{Box(v)...}; }, values);
    }, args);
}

std::optional<CallbackArgs> UnboxCallbackArgs(const Engine::Sdk::JavaArgs& args) { return UnboxAt(args); }

void ZuAndroidCallback::DynamicInvoke(const CallbackArgs& args) const
{
    if (!proxyCallback) return;
    if (time < 0) {
        Invoke(*proxyCallback, args);
        return;
    }
    // The shape is checked where the native side called, not later on the main thread.
    if (proxyCallback->index() != args.index()) Invoke(*proxyCallback, args);
    // Captures copies instead of this, because the call runs later and the ZuAndroidCallback may
    // be gone by then. The owner is looked up inside the lambda, which runs on the main thread and
    // makes the object if it is missing.
    auto schedule = [delegate = *proxyCallback, args, delay = time] {
        Corvel::Scheduling::Scheduler::Instance()->CallMethodWithDelay(
            EnsureDummyObject(), [delegate, args] { Invoke(delegate, args); }, delay, true);
    };
    // The scheduler and the scene belong to the main thread.
    if (ThreadDispatcher::IsMainThread()) schedule();
    else Engine::MainThread::Post(schedule);
}

Engine::Sdk::JavaValue ZuAndroidJavaCallback::JavaProxyCallback::Invoke(const std::string& methodName,
                                                                       const Engine::Sdk::JavaArgs& args)
{
    // Stays empty both for another method name and for arguments that fit no shape, so both end in
    // ThrowNoSuchMethod. The dereference below depends on that call not returning.
    std::optional<CallbackArgs> unboxed;
    if (methodName == CallbackMethodName) unboxed = UnboxCallbackArgs(args);
    if (!unboxed) ThrowNoSuchMethod(methodName, args);
    if (proxyCallback) proxyCallback->DynamicInvoke(*unboxed);
    // Delegates return void, so there is no result to pass back, whether the call ran or was only
    // scheduled.
    return {};
}

Engine::Sdk::JavaProxyPtr ZuAndroidJavaCallback::ProxyCallback(CallbackDelegate callback, float time)
{
    Engine::Sdk::JavaProxyPtr proxy;
    ThreadDispatcher::CheckThreadAttach([&] {
        // Scene objects are made on the main thread. From another thread the creation is posted,
        // so the proxy may be returned before the object exists; a delayed call therefore ensures
        // it again.
        if (ThreadDispatcher::IsMainThread()) EnsureDummyObject();
        else Engine::MainThread::Post([] { EnsureDummyObject(); });
        // Moving from the captured parameter and writing to the captured local is sound because
        // CheckThreadAttach runs the action once, before it returns.
        proxy = std::make_shared<JavaProxyCallback>(std::make_shared<ZuAndroidCallback>(std::move(callback), time));
    });
    return proxy;
}

// Reads the handle without making the object, so it also gives null while a creation posted from
// another thread is still waiting.
Engine::GameObject* ZuAndroidJavaCallback::DummyObject() { return Dummy().object.Get(); }

} // namespace ZunKit
