// The in-house framework's callback wrappers: Java proxies of the five onComplete
// interfaces, and the handle-based wrappers that native code calls back.
#include "engine/core/Reflect.h"
#include "platform/native/JniCallbackWrappers.h"
#include "platform/native/PInvokeCallbackWrappers.h"

#include <gtest/gtest.h>

using Engine::Sdk::JavaArgs;

namespace {

// Calls the callback wrappers the way Java or native code would and checks what reaches the C++
// delegate. The JNI wrappers are invoked by method name with typed arguments, while the PInvoke
// wrappers hand out a record of a function pointer and a handle, and the handle leads back to the
// wrapper. A held handle keeps its wrapper alive; a transient wrapper gives it up on the first
// call, others on Dispose. Score is the small record that the JSON variants of both kinds read.
struct Score {
    std::int32_t points = 0;
    std::string name;
    // Names the fields for the JSON reader; the keys in the test texts match these names.
    BRIM_FIELDS(points, name)
};

} // namespace

namespace Jni = Corvel::InteropServices::AndroidJni;
namespace Native = Corvel::InteropServices::PInvoke;

TEST(JniCallbackWrappers, OnCompleteHandsTheValueToTheDelegate)
{
    // All five delegates write into one list, so a single comparison checks the values and their
    // order.
    std::vector<std::string> got;
    Jni::BooleanCallbackWrapper boolean([&](bool v) { got.push_back(v ? "true" : "false"); });
    Jni::Int32CallbackWrapper int32([&](std::int32_t v) { got.push_back(std::to_string(v)); });
    Jni::StringCallbackWrapper text([&](std::string v) { got.push_back(v); });
    Jni::VoidCallbackWrapper none([&] { got.push_back("void"); });
    Jni::JsonCallbackWrapper<Score> json([&](Score s) { got.push_back(s.name + "=" + std::to_string(s.points)); });

    boolean.Invoke("onComplete", {true});
    int32.Invoke("onComplete", {std::int32_t{42}});
    text.Invoke("onComplete", {std::string("path")});
    none.Invoke("onComplete", {});
    json.Invoke("onComplete", {std::string(R"({"points": 7, "name": "ada"})")});
    EXPECT_EQ(got, (std::vector<std::string>{"true", "42", "path", "void", "ada=7"}));

    EXPECT_EQ(boolean.InterfaceName(), "org.corvel.foundation.callbacks.EngineBooleanCallback");
    EXPECT_EQ(int32.InterfaceName(), "org.corvel.foundation.callbacks.EngineInt32Callback");
    EXPECT_EQ(text.InterfaceName(), "org.corvel.foundation.callbacks.EngineStringCallback");
    EXPECT_EQ(none.InterfaceName(), "org.corvel.foundation.callbacks.EngineVoidCallback");
    EXPECT_EQ(json.InterfaceName(), "org.corvel.foundation.callbacks.EngineJsonCallback");
    // The interface name can also be given by the caller, and reading it needs no delegate.
    EXPECT_EQ(Jni::BooleanCallbackWrapper("com.example.Done", nullptr).InterfaceName(), "com.example.Done");
}

TEST(JniCallbackWrappers, OtherCallsFailAndAnUnsetDelegateDoesNothing)
{
    int calls = 0;
    Jni::Int32CallbackWrapper int32([&](std::int32_t) { ++calls; });
    // The method name is right but the argument is a bool: it is refused, not converted to a
    // number.
    EXPECT_THROW(int32.Invoke("onComplete", {true}), Engine::Sdk::JavaException);
    EXPECT_THROW(int32.Invoke("onFailure", {std::int32_t{1}}), Engine::Sdk::JavaException);
    EXPECT_EQ(calls, 0);
    Jni::StringCallbackWrapper unset(nullptr);
    EXPECT_NO_THROW(unset.Invoke("onComplete", {std::string("x")}));
    Jni::JsonCallbackWrapper<Score> json([&](Score) { ++calls; });
    // Broken JSON fails while it is being read, before the delegate could see a half-filled Score.
    EXPECT_THROW(json.Invoke("onComplete", {std::string("{points")}), Engine::ArgumentException);
    EXPECT_EQ(calls, 0);
}

TEST(PInvokeCallbackWrappers, ATransientWrapperAnswersItsFirstCallOnly)
{
    int calls = 0;
    auto wrapper = std::make_shared<Native::BooleanCallbackWrapper>([&](bool) { ++calls; });
    EXPECT_TRUE(wrapper->IsTransient());
    const Native::BooleanCallback record = Native::BooleanCallbackWrapperBase::From(wrapper);
    EXPECT_NE(record.ptr, 0);
    record.callback(record.ptr, true);
    // The first call released the handle, so this one finds no wrapper and the count stays at 1.
    record.callback(record.ptr, true);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(wrapper->HoldsHandle());
    EXPECT_EQ(Native::CallbackWrapper::FromIntPtr<Native::BooleanCallbackWrapperBase>(record.ptr), nullptr);
    // Disposing after the call is harmless, and a new record gets a new handle.
    wrapper->Dispose();
    const auto again = wrapper->GetCallback();
    // With a fresh value for each new handle, native code that still holds the old record cannot
    // reach the new registration.
    EXPECT_NE(again.ptr, record.ptr);
    again.callback(again.ptr, false);
    EXPECT_EQ(calls, 2);
}

TEST(PInvokeCallbackWrappers, AWrapperWithoutOptionsAnswersUntilDisposed)
{
    std::vector<std::string> got;
    auto wrapper = std::make_shared<Native::StringCallbackWrapper>([&](std::string s) { got.push_back(s); },
                                                                   Native::CallbackWrapperOptions::None);
    const auto record = wrapper->GetCallback();
    EXPECT_EQ(wrapper->ToIntPtr(), record.ptr) << "one handle while it is held";
    record.callback(record.ptr, "a");
    // A null text arrives as an empty string, so the delegate needs no null check.
    record.callback(record.ptr, nullptr);
    wrapper->Dispose();
    // The record outlives the wrapper's registration: a call after Dispose is dropped and adds
    // nothing to the list.
    record.callback(record.ptr, "late");
    EXPECT_EQ(got, (std::vector<std::string>{"a", ""}));
}

TEST(PInvokeCallbackWrappers, TheHandleKeepsTheWrapperAliveUntilItIsReleased)
{
    int calls = 0;
    std::weak_ptr<Native::VoidCallbackWrapper> weak;
    Native::VoidCallback record;
    {
        auto wrapper = std::make_shared<Native::VoidCallbackWrapper>([&] { ++calls; });
        weak = wrapper;
        record = wrapper->GetCallback();
    }
    // The local shared pointer is gone here, so only the handle still owns the wrapper.
    EXPECT_FALSE(weak.expired());
    record.callback(record.ptr);
    EXPECT_EQ(calls, 1);
    // The wrapper is transient by default, so its one call released the handle and with it the
    // last owner.
    EXPECT_TRUE(weak.expired());
}

TEST(PInvokeCallbackWrappers, LookUpsOfNothingFindNothing)
{
    EXPECT_EQ(Native::CallbackWrapper::FromIntPtr<Native::CallbackWrapper>(0), nullptr);
    EXPECT_EQ(Native::CallbackWrapper::FromIntPtr<Native::CallbackWrapper>(987654321), nullptr);
    EXPECT_THROW(Native::Int32CallbackWrapperBase::From(nullptr), Engine::ArgumentNullException);
    try {
        Native::Int32CallbackWrapperBase::From(nullptr);
    } catch (const Engine::ArgumentNullException& e) {
        EXPECT_EQ(e.ParamName(), "wrapper");
    }
    auto entry = &Native::Int32CallbackWrapperBase::Invoke;
    // A static method needs no wrapper, so its record carries handle 0; calling it with that
    // handle looks up nothing and returns quietly.
    const auto forStatic = Native::Int32Callback::ForStaticMethod(entry);
    EXPECT_EQ(forStatic.ptr, 0);
    EXPECT_EQ(forStatic.callback, entry);
    EXPECT_NO_THROW(forStatic.callback(forStatic.ptr, 3));
}

TEST(PInvokeCallbackWrappers, AJsonWrapperReadsItsRecord)
{
    Score got;
    auto wrapper = std::make_shared<Native::JsonCallbackWrapper<Score>>([&](Score s) { got = s; });
    // JSON travels as text, so the wrapper hands out the plain string record and parses inside the
    // call.
    const Native::StringCallback record = Native::StringCallbackWrapperBase::From(wrapper);
    record.callback(record.ptr, R"({"points": 3, "name": "bo"})");
    EXPECT_EQ(got.points, 3);
    EXPECT_EQ(got.name, "bo");
}
