// Callbacks from the makers' native library: a C++ delegate wrapped into a Java proxy of
// the library's one callback interface, IZunKitCallback, whose 19 OnCallback overloads
// are the 19 shapes below.
//
//   auto proxy = ZuAndroidJavaCallback::ProxyCallback<bool>([](bool visible) { ... }, -1);
//   ZuAndroidJavaSingletone<ZuActivity>::CallStatic("ZuActivitySetCallbackChangeVisibleState", {proxy});
//
// Every proxy answers all 19 overloads; the native side calls the one that matches the
// delegate it was given. A call of another shape fails with Engine::ArgumentException and
// the delegate does not run. With a negative delay (what every caller passes) the
// delegate runs at once on the native caller's thread; handlers that need the main thread
// hop there themselves. A delay of 0 or more hands the call to the scheduler (unscaled
// time, owned by the hidden object "AndroidCallbacksDummy"), so it runs on the main thread.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/sdk/JavaBridge.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace ZunKit {

using StringArray = std::vector<std::string>;

template <class... A>
struct CallbackShape {
    using Args = std::tuple<A...>;
    using Delegate = std::function<void(A...)>;
};

namespace Internal::ShapeTypes {
using S = std::string;
using I = std::int32_t;
// In the order of the Java interface's overloads.
using List = std::tuple<
    CallbackShape<>, CallbackShape<S>, CallbackShape<S, bool>, CallbackShape<S, I>, CallbackShape<S, S>,
    CallbackShape<S, S, bool, bool>, CallbackShape<bool>, CallbackShape<I>, CallbackShape<S, S, S, I>,
    CallbackShape<S, S, I>, CallbackShape<S, S, I, I>, CallbackShape<I, bool>, CallbackShape<StringArray>,
    CallbackShape<I, S, S>, CallbackShape<I, S>, CallbackShape<I, I, S>, CallbackShape<I, I, S, S>,
    CallbackShape<I, I, I, S>, CallbackShape<I, I, I, S, S>>;
} // namespace Internal::ShapeTypes
using CallbackShapes = Internal::ShapeTypes::List;
static_assert(std::tuple_size_v<CallbackShapes> == 19);

namespace Internal {
template <class Shapes>
struct ShapeVariants;
template <class... Shape>
struct ShapeVariants<std::tuple<Shape...>> {
    using Args = std::variant<typename Shape::Args...>;
    using Delegate = std::variant<typename Shape::Delegate...>;
};
} // namespace Internal

// The arguments of one OnCallback call, and a delegate of one shape; the variant index is
// the shape's place in CallbackShapes.
using CallbackArgs = Internal::ShapeVariants<CallbackShapes>::Args;
using CallbackDelegate = Internal::ShapeVariants<CallbackShapes>::Delegate;
inline constexpr std::size_t CallbackShapeCount = std::tuple_size_v<CallbackShapes>;

// "(String, boolean)".
std::string CallbackShapeText(std::size_t shape);
// The arguments as the Java side passes them, and back: the first shape the boxed values
// fit, in table order (a null String reads as "", a null String[] as empty); nullopt when
// none fits.
Engine::Sdk::JavaArgs BoxCallbackArgs(const CallbackArgs& args);
std::optional<CallbackArgs> UnboxCallbackArgs(const Engine::Sdk::JavaArgs& args);

// A delegate with its delay.
class ZuAndroidCallback {
public:
    ZuAndroidCallback(std::optional<CallbackDelegate> proxyCallback, float time)
        : proxyCallback(std::move(proxyCallback)), time(time) {}

    // Nothing without a delegate; ArgumentException when the shape is not the delegate's.
    void DynamicInvoke(const CallbackArgs& args) const;

    std::optional<CallbackDelegate> proxyCallback;
    // Seconds; negative: at once, on the calling thread.
    float time = -1;
};

class ZuAndroidJavaCallback {
public:
    static constexpr const char* ZUNKIT_INTERFACE_CALLBACK = "com.zunkit.ZuActivity.IZunKitCallback";
    static constexpr const char* CallbackMethodName = "OnCallback";
    static constexpr const char* DummyObjectName = "AndroidCallbacksDummy";

    class JavaProxyCallback final : public Engine::Sdk::JavaProxy {
    public:
        explicit JavaProxyCallback(std::shared_ptr<ZuAndroidCallback> callback)
            : JavaProxy(ZUNKIT_INTERFACE_CALLBACK), proxyCallback(std::move(callback)) {}
        // "OnCallback" with the arguments of one of the 19 overloads.
        Engine::Sdk::JavaValue Invoke(const std::string& methodName, const Engine::Sdk::JavaArgs& args) override;

        std::shared_ptr<ZuAndroidCallback> proxyCallback;
    };

    static Engine::Sdk::JavaProxyPtr ProxyCallback(CallbackDelegate callback, float time);
    // The shape named by A...: ProxyCallback<std::string, bool>(handler, -1).
    template <class... A, class F>
        requires(!std::is_same_v<std::decay_t<F>, CallbackDelegate>)
    static Engine::Sdk::JavaProxyPtr ProxyCallback(F&& callback, float time)
    {
        return ProxyCallback(CallbackDelegate(std::function<void(A...)>(std::forward<F>(callback))), time);
    }

    // The owner of delayed calls, made with the first proxy; null before. Main thread.
    static Engine::GameObject* DummyObject();
};

} // namespace ZunKit
