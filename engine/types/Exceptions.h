// The error kinds that the system's code throws where an operation is misused.
// Messages follow the platform's texts so callers and logs read the same.
#pragma once

#include <stdexcept>
#include <string>

namespace Engine {

class InvalidOperationException : public std::logic_error {
public:
    explicit InvalidOperationException(const std::string& message) : std::logic_error(message) {}
};

class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message) : std::logic_error(message) {}
};

// An operation that a kind of an interface does not carry out.
class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message = "The method or operation is not implemented.")
        : std::logic_error(message) {}
};

class ArgumentException : public std::invalid_argument {
public:
    explicit ArgumentException(const std::string& message, std::string paramName = {})
        : std::invalid_argument(message), paramName_(std::move(paramName)) {}
    const std::string& ParamName() const { return paramName_; }

private:
    std::string paramName_;
};

// A required argument was missing ("null").
class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(const std::string& paramName)
        : ArgumentException("Value cannot be null. (Parameter '" + paramName + "')", paramName) {}
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    explicit ArgumentOutOfRangeException(const std::string& paramName, const std::string& message = {})
        : ArgumentException((message.empty() ? std::string("Specified argument was out of the range of valid values.") : message) +
                                " (Parameter '" + paramName + "')",
                            paramName) {}
};

class ObjectDisposedException : public InvalidOperationException {
public:
    explicit ObjectDisposedException(const std::string& objectName)
        : InvalidOperationException("Cannot access a disposed object.\nObject name: '" + objectName + "'."),
          objectName_(objectName) {}
    const std::string& ObjectName() const { return objectName_; }

private:
    std::string objectName_;
};

class KeyNotFoundException : public std::out_of_range {
public:
    explicit KeyNotFoundException(const std::string& message) : std::out_of_range(message) {}
};

// Something required was absent where the operation needed it (a configuration without
// its clip, say).
class NullReferenceException : public std::logic_error {
public:
    explicit NullReferenceException(const std::string& message) : std::logic_error(message) {}
};

class IndexOutOfRangeException : public std::out_of_range {
public:
    IndexOutOfRangeException() : std::out_of_range("Index was outside the bounds of the array.") {}
    explicit IndexOutOfRangeException(const std::string& message) : std::out_of_range(message) {}
};

class FormatException : public std::invalid_argument {
public:
    explicit FormatException(const std::string& message) : std::invalid_argument(message) {}
};

} // namespace Engine
