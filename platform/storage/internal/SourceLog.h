// What the data sources share when they report instead of raising.
#pragma once

#include "platform/storage/Serializers.h"

#include <string>

namespace Corvel::Internal {

// Logs `message` as an error, then the exception being handled. Only inside a catch.
void LogFailure(const std::string& message);
// "Unsupported serializer type: " + the serializer's full type name, as an error.
void LogUnsupportedSerializer(const std::string& prefix, const ISerializer& serializer);

} // namespace Corvel::Internal
