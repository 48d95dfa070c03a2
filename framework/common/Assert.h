// Debug-build assertions. A failed check throws AssertionException, whose stack trace
// leaves out the assertion's own frames. In builds with NDEBUG the checks compile to
// nothing (the release build contains none).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace Corvel {

class AssertionException : public std::runtime_error {
public:
    explicit AssertionException(const std::string& message);
    // The frames where the exception was raised, without the assertion frames; one per line.
    const std::string& StackTrace() const { return stacktrace_; }

private:
    std::string stacktrace_;
};

class ExceptionExtensions {
public:
    // The calling thread's stack frames, without the assertion frames, each followed by "\n".
    static std::string GetStackTraceWithoutHiddenMethods();
};

class Assert {
public:
#ifndef NDEBUG
    static constexpr bool Enabled = true;
#else
    static constexpr bool Enabled = false;
#endif
    static void IsTrue(bool condition, std::string_view message = {});
    template <class T>
    static void IsNull(const T& obj, std::string_view message = {})
    {
        if constexpr (Enabled)
            if (obj) Fail(message, "Assertion exception.\nExpected: 'null'\nBut was: '" + Describe(obj) + "'");
    }
    template <class T>
    static void IsNotNull(const T& obj, std::string_view message = {})
    {
        if constexpr (Enabled)
            if (!obj) Fail(message, "Assertion exception.\nExpected: 'not null'\nBut was: 'null'");
    }
    static void AreEquals(int actual, int expected, std::string_view message = {});
    // Always fails where assertions are on; does nothing where they are off.
    static void Throw(std::string_view message = {});

private:
    [[noreturn]] static void Fail(std::string_view message, const std::string& defaultMessage);
    template <class T>
    static std::string Describe(const T& obj)
    {
        if constexpr (requires { obj->ToString(); })
            return obj->ToString();
        else
            return "object";
    }
};

} // namespace Corvel
