// The library's callback proxies: the 19 OnCallback shapes, a call of the wrong shape,
// and the delayed form that runs on the main thread.
#include "engine/core/Time.h"
#include "engine/types/Exceptions.h"
#include "platform/native/ZuAndroidJavaCallback.h"
#include "tests/platform/native/NativeFixture.h"

#include <thread>

using namespace ZunKit;
using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaValue;

namespace {

// Sample arguments of one shape, different at each position.
template <class T>
T Sample(std::size_t position)
{
    // The position goes into the value, so two swapped arguments of the same type would be
    // noticed. The shape (String, String, boolean, boolean) gives "s0", "s1", true, false.
    if constexpr (std::is_same_v<T, bool>) return position % 2 == 0;
    else if constexpr (std::is_same_v<T, std::int32_t>) return static_cast<std::int32_t>(10 + position);
    else if constexpr (std::is_same_v<T, std::string>) return "s" + std::to_string(position);
    else return StringArray{"a" + std::to_string(position), "b"};
}

// Declared without a body, so only the tuple form below can be used and anything else fails to
// compile.
template <class Tuple>
struct ShapeCase;
template <class... A>
struct ShapeCase<std::tuple<A...>> {
    static CallbackArgs SampleArgs()
    {
        // The lambda is called on the spot, just to get the positions N as a pack beside the types
        // A, so that each type is paired with its own position.
        return []<std::size_t... N>(std::index_sequence<N...>) { return CallbackArgs(std::tuple<A...>(Sample<A>(N)...)); }(
            std::index_sequence_for<A...>{});
    }
    // A delegate of this shape that boxes what it receives into `got`.
    static std::function<void(A...)> Recorder(JavaArgs& got, int& calls)
    {
        // Holds references to got and calls, which must outlive the delegate. The values are boxed
        // again so that they can be compared with the arguments that were sent.
        return [&got, &calls](A... values) {
            ++calls;
            got = BoxCallbackArgs(CallbackArgs(std::tuple<A...>(values...)));
        };
    }
};

// Both lists are indexed by shape number: entry n of each belongs to alternative n of
// CallbackShapes.
struct ShapeTable {
    std::vector<CallbackArgs> samples;
    std::vector<std::function<CallbackDelegate(JavaArgs&, int&)>> recorders;
};

// The comma folds run in the order of N, and that is what puts each entry at the index of its
// shape.
template <std::size_t... N>
ShapeTable MakeTable(std::index_sequence<N...>)
{
    ShapeTable table;
    (table.samples.push_back(ShapeCase<typename std::tuple_element_t<N, CallbackShapes>::Args>::SampleArgs()), ...);
    (table.recorders.push_back([](JavaArgs& got, int& calls) {
        // Picks the alternative by its number, so the recorder cannot end up in a different one
        // through a conversion.
        return CallbackDelegate(std::in_place_index<N>,
                                ShapeCase<typename std::tuple_element_t<N, CallbackShapes>::Args>::Recorder(got, calls));
    }),
     ...);
    return table;
}

} // namespace

class CallbackShapes_ : public BrimTest::InlineNativeTest {};

TEST_F(CallbackShapes_, EveryShapeReachesItsDelegateAndAnyOtherShapeIsAnArgumentError)
{
    const ShapeTable table = MakeTable(std::make_index_sequence<CallbackShapeCount>{});
    ASSERT_EQ(table.samples.size(), 19u);
    for (std::size_t shape = 0; shape < CallbackShapeCount; ++shape) {
        JavaArgs got;
        int calls = 0;
        // A negative delay means no delay at all: the delegate runs inside Invoke, so calls can be
        // checked right after it.
        auto proxy = ZuAndroidJavaCallback::ProxyCallback(table.recorders[shape](got, calls), -1);
        EXPECT_EQ(proxy->InterfaceName(), "com.zunkit.ZuActivity.IZunKitCallback");

        const JavaArgs boxed = BoxCallbackArgs(table.samples[shape]);
        // The shape is recognised from the arguments alone, so no two shapes may box to the same
        // list of types.
        ASSERT_EQ(UnboxCallbackArgs(boxed)->index(), shape) << "shape " << shape << " is found again from its arguments";
        proxy->Invoke("OnCallback", boxed);
        EXPECT_EQ(calls, 1) << CallbackShapeText(shape);
        EXPECT_EQ(got, boxed) << CallbackShapeText(shape);

        // The next shape serves as the wrong one, and the last wraps around: 18 is tried with 0.
        const std::size_t other = (shape + 1) % CallbackShapeCount;
        try {
            proxy->Invoke("OnCallback", BoxCallbackArgs(table.samples[other]));
            // Records the failure without leaving the test, so the remaining shapes are still
            // tried.
            ADD_FAILURE() << CallbackShapeText(shape) << " took " << CallbackShapeText(other);
        } catch (const Engine::ArgumentException& e) {
            EXPECT_EQ(std::string(e.what()), "The callback takes " + CallbackShapeText(shape) + " and cannot be called with " +
                                                 CallbackShapeText(other));
        }
        EXPECT_EQ(calls, 1) << "the delegate does not run for " << CallbackShapeText(other);
    }
    EXPECT_EQ(CallbackShapeText(5), "(String, String, boolean, boolean)");
    EXPECT_EQ(CallbackShapeText(12), "(String[])");
}

// Two booleans match none of the shapes, and the method name is compared with its case. Both are a
// JavaException, while a known shape given to the wrong delegate is an ArgumentException.
TEST_F(CallbackShapes_, ArgumentsNoOverloadTakesAreNoSuchMethod)
{
    int calls = 0;
    auto proxy = ZuAndroidJavaCallback::ProxyCallback<bool>([&](bool) { ++calls; }, -1);
    EXPECT_THROW(proxy->Invoke("OnCallback", {true, true}), Engine::Sdk::JavaException);
    EXPECT_THROW(proxy->Invoke("onCallback", {true}), Engine::Sdk::JavaException);
    EXPECT_EQ(calls, 0);
}

TEST_F(CallbackShapes_, NullStringsArriveEmpty)
{
    // Starts with a text of its own, so the empty string at the end proves that the delegate ran.
    std::string text = "unset";
    auto proxy = ZuAndroidJavaCallback::ProxyCallback<std::string>([&](std::string s) { text = s; }, -1);
    proxy->Invoke("OnCallback", {std::monostate{}});
    EXPECT_EQ(text, "");
}

TEST_F(CallbackShapes_, ProxiesRunOnTheCallersThreadAndTheFirstMakesTheDummyObject)
{
    EXPECT_EQ(ZuAndroidJavaCallback::DummyObject(), nullptr);
    std::thread::id ranOn;
    auto proxy = ZuAndroidJavaCallback::ProxyCallback<>([&] { ranOn = std::this_thread::get_id(); }, -1);
    ASSERT_NE(ZuAndroidJavaCallback::DummyObject(), nullptr);
    EXPECT_EQ(ZuAndroidJavaCallback::DummyObject()->Name(), "AndroidCallbacksDummy");
    std::thread caller([&] { proxy->Invoke("OnCallback", {}); });
    // Read before the join, because a joined thread no longer has its id.
    const auto callerId = caller.get_id();
    caller.join();
    EXPECT_EQ(ranOn, callerId);
}

class DelayedCallback : public BrimTest::NativeTest {};

TEST_F(DelayedCallback, ADelayOfZeroOrMoreRunsOnTheMainThreadAfterItInUnscaledTime)
{
    // Scaled time stands still at 0, so the callback can only come due by the unscaled clock.
    Engine::Time::SetTimeScale(0.0f);
    std::vector<std::pair<int, bool>> runs;
    auto proxy = ZuAndroidJavaCallback::ProxyCallback<std::int32_t>(
        [&](std::int32_t v) { runs.emplace_back(v, Engine::MainThread::IsMainThread()); }, 0.1f);
    sim->RunOnNativeThread([&] { proxy->Invoke("OnCallback", {std::int32_t{4}}); });
    Settle();
    // The call has reached the proxy by now, but the delay has not passed, so nothing may have
    // run.
    EXPECT_TRUE(runs.empty());
    // Stops at the first run and gives up after 12 frames, so a callback that never comes fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 12 && runs.empty(); ++i) Engine::Runtime::Step();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], std::make_pair(4, true));
    EXPECT_GE(Engine::Time::UnscaledTime(), 0.1f);
}
