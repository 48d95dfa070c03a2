/*
 * Builds the combined text of an aggregate error by rethrowing each collected exception to read
 * its message, and keeps the exceptions themselves for callers.
 */
#include "platform/host/AggregateException.h"

namespace Corvel {

namespace {

std::string Compose(const std::string& message, const std::vector<std::exception_ptr>& inner)
{
    std::string text = message;
    for (const auto& error : inner) {
        if (!error) continue;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text += " (" + std::string(e.what()) + ")";
        } catch (...) {
            text += " (unknown error)";
        }
    }
    return text;
}

} // namespace

// Compose reads the vector before the move empties it, because the base class is initialised
// before the members.
AggregateException::AggregateException(std::vector<std::exception_ptr> innerExceptions, const std::string& message)
    : std::runtime_error(Compose(message, innerExceptions)), message_(message), innerExceptions_(std::move(innerExceptions))
{
}

} // namespace Corvel
