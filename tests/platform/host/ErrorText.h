// The text of what a call throws, so a test can compare a fixed message in one line.
#pragma once

#include <exception>
#include <string>

namespace BrimTest {

inline std::string MessageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "(not a std::exception)";
}

template <class F>
std::string ErrorOf(F&& call)
{
    try {
        call();
    } catch (...) {
        return MessageOf(std::current_exception());
    }
    return "(nothing thrown)";
}

} // namespace BrimTest
