/*
 * Raises assertion failures: a check that does not hold goes to Fail, which throws an
 * AssertionException whose constructor captures the call stack as text. Each frame is demangled
 * first and then filtered, since the filter looks for readable qualified names. The exception
 * stores the finished text, so the trace shows where it was raised, not where it was caught.
 */
#include "framework/common/Assert.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace Corvel {

namespace {

// "binary(mangled+0x1f) [0x...]" -> the demangled function name when there is one.
std::string FrameText(const char* symbol)
{
    std::string text = symbol;
    auto open = text.find('(');
    auto plus = text.find('+', open);
    // A frame without a symbol name, such as "app(+0x1f)", stays as it is, while
    // "app(_ZN6Corvel3FooEv+0x1f)" becomes "app(Corvel::Foo()+0x1f)".
    if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return text;
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 ? text.substr(0, open + 1) + demangled.get() + text.substr(plus) : text;
}

bool IsHidden(const std::string& frame)
{
    return frame.find("Corvel::Assert") != std::string::npos || frame.find("Corvel::AssertionException") != std::string::npos ||
           frame.find("Corvel::ExceptionExtensions") != std::string::npos;
}

} // namespace

std::string ExceptionExtensions::GetStackTraceWithoutHiddenMethods()
{
    void* frames[64];
    int count = backtrace(frames, 64);
    // One malloc block holds the pointers and their strings, so a single free releases both.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
    std::string out;
    if (!symbols) return out;
    for (int i = 0; i < count; ++i) {
        std::string frame = FrameText(symbols.get()[i]);
        if (IsHidden(frame)) continue;
        out += frame;
        out += '\n';
    }
    return out;
}

AssertionException::AssertionException(const std::string& message)
    : std::runtime_error(message), stacktrace_(ExceptionExtensions::GetStackTraceWithoutHiddenMethods())
{
}

void Assert::Fail(std::string_view message, const std::string& defaultMessage)
{
    throw AssertionException(message.empty() ? defaultMessage : std::string(message));
}

void Assert::IsTrue(bool condition, std::string_view message)
{
    if constexpr (Enabled)
        if (!condition) Fail(message, "Assertion exception.\nExpected: 'true'\nBut was: 'false'");
}

// The actual value comes first: AreEquals(3, 5) reports expected '5' but was '3'.
void Assert::AreEquals(int actual, int expected, std::string_view message)
{
    if constexpr (Enabled)
        if (actual != expected)
            Fail(message, "Assertion exception.\nExpected: '" + std::to_string(expected) + "'\nBut was: '" + std::to_string(actual) + "'");
}

void Assert::Throw(std::string_view message)
{
    if constexpr (Enabled) Fail(message, "Assertion exception was thrown explicitly.");
}

} // namespace Corvel
