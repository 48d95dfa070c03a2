// The one error type of the injection contexts: misconfigured bindings, missing or
// ambiguous services, cycles, undeclared signals. Messages name the types by their
// registered display names so a log line points at the installer to fix.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class DiException : public std::runtime_error {
public:
    explicit DiException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Engine
