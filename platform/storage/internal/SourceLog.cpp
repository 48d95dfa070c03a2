/*
 * Finds out at run time which forms a serializer offers, and writes failures to the engine's log.
 */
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

SerializerForms FormsOf(ISerializer& serializer, const char* unsupportedPrefix)
{
    // Both casts may succeed; a null pointer marks a form that `serializer` does not implement.
    SerializerForms forms{dynamic_cast<IStreamSerializer*>(&serializer), dynamic_cast<IStringSerializer*>(&serializer)};
    if (!forms.Any())
        Engine::Debug::LogError(unsupportedPrefix + Engine::TypeRegistry::FromCpp(std::type_index(typeid(serializer)))->FullName());
    return forms;
}

} // namespace Corvel::Internal
