#include "platform/storage/internal/SourceLog.h"

#include "engine/log/Debug.h"
#include "engine/types/TypeRegistry.h"

#include <typeindex>

namespace Corvel::Internal {

void LogFailure(const std::string& message)
{
    Engine::Debug::LogError(message);
    Engine::Debug::LogException(std::current_exception());
}

void LogUnsupportedSerializer(const std::string& prefix, const ISerializer& serializer)
{
    Engine::Debug::LogError(prefix + Engine::TypeRegistry::FromCpp(std::type_index(typeid(serializer)))->FullName());
}

} // namespace Corvel::Internal
