// The message an exception carries, for a log line, from where only its pointer is at
// hand (a task's fault, a load's failure).
#pragma once

#include <exception>
#include <string>

namespace Engine {

// `what()` of the exception; "unknown error" for one of another kind. A null pointer
// reads as `whenNone`.
inline std::string ExceptionText(const std::exception_ptr& error, const char* whenNone = "unknown error")
{
    if (!error) return whenNone;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace Engine
