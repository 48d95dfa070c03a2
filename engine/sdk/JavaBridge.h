// The Java bridge: what the game's platform layer sees of the phone's Java VM.
//
//   auto bridge = JavaBridge::Current();                       // null when none is installed
//   auto cls = bridge->FindClass("com.zunkit.ZuActivity.ZuActivity");
//   JavaValue answer = bridge->CallStatic(*cls, "ZuActivityIsNeedToUpdate", {});
//   bool needed = JavaValueAs<bool>(answer, *cls, "ZuActivityIsNeedToUpdate");
//
// Values cross the bridge boxed: Java boolean, int, long, String, String[] and proxy
// objects (a C++ handler behind a named Java interface), plus null. Java errors reach the
// caller as JavaException, named after the Java exception class.
//
// On this machine no VM exists: the native simulator (NativeSimulator.h) is installed in
// its place. A window or a real device backend would be one more IJavaBridge.
//
// Threads: a bridge is called from any thread. A thread other than the one the VM made
// must be attached before its calls and detached afterwards (see the platform layer's
// CheckThreadAttach); proxies are called on whatever thread the Java side uses.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine::Sdk {

class JavaProxy;
using JavaProxyPtr = std::shared_ptr<JavaProxy>;
// A Java String[]; an element may be null.
using JavaStringArray = std::vector<std::optional<std::string>>;
// std::monostate is Java null (and the result of a void method).
using JavaValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, std::string, JavaStringArray, JavaProxyPtr>;
using JavaArgs = std::vector<JavaValue>;

// The Java types of parameters and results; the order follows JavaValue's alternatives.
enum class JavaType { Void = 0, Boolean = 1, Int = 2, Long = 3, String = 4, StringArray = 5, Proxy = 6 };

// "void", "boolean", "int", "long", "String", "String[]", "proxy".
std::string_view JavaTypeName(JavaType type);
// The type a value carries; null reads as Void.
JavaType JavaTypeOf(const JavaValue& value);
// Whether the value can be passed where `type` is expected: null fits String, String[]
// and proxy parameters, as in Java.
bool JavaValueFits(const JavaValue& value, JavaType type);
// The value as a Java literal: true, 12, 12L, "text" (escaped), ["a", null], null, or
// proxy(<interface>).
std::string JavaValueText(const JavaValue& value);
// "(String, boolean)".
std::string JavaArgsText(const JavaArgs& args);

// A Java error that reached the caller. javaClass is the Java exception class
// ("java.lang.NoSuchMethodError"); what() reads "<javaClass>: <message>".
class JavaException : public std::runtime_error {
public:
    JavaException(std::string javaClass, const std::string& message);
    const std::string& JavaClass() const { return javaClass_; }

private:
    std::string javaClass_;
};

// A Java object that implements the interface `interfaceName` by C++ code: the Java side
// calls Invoke with a method name and boxed arguments. Invoke runs on the caller's thread.
class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    const std::string& InterfaceName() const { return interfaceName_; }
    // What the Java side calls. An unknown method or unfit arguments throw JavaException
    // (java.lang.NoSuchMethodError).
    virtual JavaValue Invoke(const std::string& methodName, const JavaArgs& args) = 0;

protected:
    [[noreturn]] void ThrowNoSuchMethod(const std::string& methodName, const JavaArgs& args) const;

private:
    std::string interfaceName_;
};

// A handle of a Java class, made by the bridge that found it.
class JavaClass {
public:
    explicit JavaClass(std::string name) : name_(std::move(name)) {}
    // The full name: "com.zunkit.ZuActivity.ZuActivity".
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

class IJavaBridge {
public:
    virtual ~IJavaBridge() = default;
    // java.lang.ClassNotFoundException for an unknown class.
    virtual std::shared_ptr<JavaClass> FindClass(const std::string& name) = 0;
    // A static method call; the result is null for a void method. java.lang.NoSuchMethodError
    // when the class has no static method of that name taking these arguments.
    virtual JavaValue CallStatic(const JavaClass& javaClass, const std::string& methodName, const JavaArgs& args) = 0;
    // A static String field ("android.os.Build$VERSION".RELEASE); java.lang.NoSuchFieldError
    // when there is none.
    virtual std::string GetStaticStringField(const JavaClass& javaClass, const std::string& fieldName) = 0;

    virtual void AttachCurrentThread() = 0;
    virtual void DetachCurrentThread() = 0;
    virtual bool IsCurrentThreadAttached() const = 0;
};

// The bridge of the process. Installing replaces the previous one; the runtime's shutdown
// drops it (each run, and each test, installs its own).
class JavaBridge {
public:
    static std::shared_ptr<IJavaBridge> Current();
    static void Install(std::shared_ptr<IJavaBridge> bridge);
    // Current(), or a JavaException when no bridge is installed.
    static std::shared_ptr<IJavaBridge> Require();
};

// A method result as bool, int32 or std::string; a result of another type throws
// JavaException (java.lang.ClassCastException) naming the class and method. A null
// String result reads as "".
template <class R>
R JavaValueAs(const JavaValue& value, const JavaClass& javaClass, const std::string& methodName);

} // namespace Engine::Sdk
