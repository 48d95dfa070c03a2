/*
 * Holds the process's one installed bridge and the helpers that name, print, match and unbox the
 * values crossing it. Current hands out shared ownership, so a caller can finish its calls after
 * another thread has replaced the bridge. A result comes back as a JavaValue and goes through
 * JavaValueAs, which checks its type and reports a mismatch as a Java exception. The type helpers
 * rest on JavaType numbering the variant's alternatives in order.
 */
#include "engine/sdk/JavaBridge.h"

#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace Engine::Sdk {

namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<IJavaBridge> bridge;
};

Installed& TheBridge()
{
    static auto* installed = new Installed();
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { JavaBridge::Install(nullptr); }), true);
    (void)hooked;
    return *installed;
}

// JSON escaping supplies the quotes and backslashes; text that is not valid UTF-8 makes dump
// throw.
std::string Quoted(const std::string& text) { return nlohmann::json(text).dump(); }

} // namespace

std::string_view JavaTypeName(JavaType type)
{
    switch (type) {
    case JavaType::Void: return "void";
    case JavaType::Boolean: return "boolean";
    case JavaType::Int: return "int";
    case JavaType::Long: return "long";
    case JavaType::String: return "String";
    case JavaType::StringArray: return "String[]";
    case JavaType::Proxy: return "proxy";
    }
    return "?";
}

// The variant's index is the enumeration's number: an int32 12 sits at index 2, which is Int.
// Adding or moving an alternative means changing JavaType in step.
JavaType JavaTypeOf(const JavaValue& value) { return static_cast<JavaType>(value.index()); }

bool JavaValueFits(const JavaValue& value, JavaType type)
{
    const JavaType own = JavaTypeOf(value);
    if (own == type) return true;
    // A null carries Void, so it passes for the three reference types but not for boolean, int or
    // long. Numbers are not widened: an Int does not fit Long.
    return own == JavaType::Void && (type == JavaType::String || type == JavaType::StringArray || type == JavaType::Proxy);
}

std::string JavaValueText(const JavaValue& value)
{
    struct Text {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        std::string operator()(std::int64_t v) const { return std::to_string(v) + "L"; }
        std::string operator()(const std::string& v) const { return Quoted(v); }
        std::string operator()(const JavaStringArray& v) const
        {
            std::string out = "[";
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) out += ", ";
                out += v[i] ? Quoted(*v[i]) : "null";
            }
            return out + "]";
        }
        // A null proxy pointer prints as null, though its type still reads as Proxy.
        std::string operator()(const JavaProxyPtr& v) const { return v ? "proxy(" + v->InterfaceName() + ")" : "null"; }
    };
    return std::visit(Text{}, value);
}

std::string JavaArgsText(const JavaArgs& args)
{
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        // A null argument prints as "void": a string, a null and true give "(String, void,
        // boolean)".
        out += JavaTypeName(JavaTypeOf(args[i]));
    }
    return out + ")";
}

// The base is built first, reading javaClass before the member initializer moves it away.
JavaException::JavaException(std::string javaClass, const std::string& message)
    : std::runtime_error(javaClass + ": " + message), javaClass_(std::move(javaClass))
{
}

void JavaProxy::ThrowNoSuchMethod(const std::string& methodName, const JavaArgs& args) const
{
    throw JavaException("java.lang.NoSuchMethodError", "proxy of " + interfaceName_ + " has no method " + methodName +
                                                           JavaArgsText(args));
}

std::shared_ptr<IJavaBridge> JavaBridge::Current()
{
    auto& b = TheBridge();
    std::lock_guard lock(b.mutex);
    return b.bridge;
}

void JavaBridge::Install(std::shared_ptr<IJavaBridge> bridge)
{
    auto& b = TheBridge();
    std::shared_ptr<IJavaBridge> previous;
    {
        std::lock_guard lock(b.mutex);
        // Installing null leaves no bridge. The old one is carried out of the locked block, since
        // a thread it waits for may itself call Current, which needs this mutex.
        previous = std::exchange(b.bridge, std::move(bridge));
    }
    // The previous bridge may stop its threads as it goes: outside the lock.
    previous.reset();
}

std::shared_ptr<IJavaBridge> JavaBridge::Require()
{
    // One read serves both the test and the result, so a replacement in between cannot turn the
    // answer null.
    auto bridge = Current();
    if (!bridge) throw JavaException("java.lang.IllegalStateException", "no Java VM: no Java bridge is installed");
    return bridge;
}

namespace {

// Being noreturn lets the conversions below end with this call instead of a return. An Int read as
// bool on class A, method m, gives "A.m returned int where boolean was expected".
[[noreturn]] void ThrowCast(const JavaValue& value, const JavaClass& javaClass, const std::string& methodName, JavaType wanted)
{
    throw JavaException("java.lang.ClassCastException", javaClass.Name() + "." + methodName + " returned " +
                                                            std::string(JavaTypeName(JavaTypeOf(value))) + " where " +
                                                            std::string(JavaTypeName(wanted)) + " was expected");
}

} // namespace

// Nothing is converted: an int 1 or a null throws. The primary template has no body, so a further
// result type needs its own specialization.
template <>
bool JavaValueAs<bool>(const JavaValue& value, const JavaClass& javaClass, const std::string& methodName)
{
    if (const bool* v = std::get_if<bool>(&value)) return *v;
    ThrowCast(value, javaClass, methodName, JavaType::Boolean);
}

template <>
std::int32_t JavaValueAs<std::int32_t>(const JavaValue& value, const JavaClass& javaClass, const std::string& methodName)
{
    // A Long throws even when its number would fit in 32 bits.
    if (const std::int32_t* v = std::get_if<std::int32_t>(&value)) return *v;
    ThrowCast(value, javaClass, methodName, JavaType::Int);
}

template <>
std::string JavaValueAs<std::string>(const JavaValue& value, const JavaClass& javaClass, const std::string& methodName)
{
    if (const std::string* v = std::get_if<std::string>(&value)) return *v;
    // Null is a legal Java String, so it becomes "" here, while the two conversions above reject
    // it.
    if (std::holds_alternative<std::monostate>(value)) return {};
    ThrowCast(value, javaClass, methodName, JavaType::String);
}

} // namespace Engine::Sdk
