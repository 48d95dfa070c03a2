// One error that carries several: what a walk that goes on past failures raises at its
// end, and what a pipeline hands out as its registered errors.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvel {

class AggregateException : public std::runtime_error {
public:
    static constexpr const char* DefaultMessage = "One or more errors occurred.";

    // what() reads the message followed by each inner error's text in parentheses:
    // "One or more errors occurred. (first) (second)".
    explicit AggregateException(std::vector<std::exception_ptr> innerExceptions, const std::string& message = DefaultMessage);

    // The errors in the order they were collected.
    const std::vector<std::exception_ptr>& InnerExceptions() const { return innerExceptions_; }
    // The message without the inner texts.
    const std::string& Message() const { return message_; }

private:
    std::string message_;
    std::vector<std::exception_ptr> innerExceptions_;
};

} // namespace Corvel
