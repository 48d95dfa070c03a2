// What the data sources share when they report instead of raising.
#pragma once

#include "platform/storage/Serializers.h"

#include <string>

namespace Corvel::Internal {

// The two forms a serializer may offer; a data source takes the one it prefers.
struct SerializerForms {
    IStreamSerializer* stream = nullptr;
    IStringSerializer* text = nullptr;
    bool Any() const { return stream || text; }
};

// The forms of `serializer`; when it has neither, logs `unsupportedPrefix` followed by
// its full type name as an error.
SerializerForms FormsOf(ISerializer& serializer, const char* unsupportedPrefix);

// Logs `message` as an error, then the exception being handled. Only inside a catch.
void LogFailure(const std::string& message);

} // namespace Corvel::Internal
