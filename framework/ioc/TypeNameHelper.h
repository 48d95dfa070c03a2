// Display names of types as the container's error texts print them:
// "System.Collections.Generic.List<string>", "int[,]", "Game.Outer+Inner".
#pragma once

#include "engine/types/TypeRegistry.h"

#include <string>

namespace Corvel {

class TypeNameHelper {
public:
    static std::string GetTypeDisplayName(Engine::TypeId type, bool fullName = true, bool includeGenericParameterNames = false);

    template <class T>
    static std::string GetTypeDisplayName()
    {
        return GetTypeDisplayName(Engine::TypeOf<T>(), true, false);
    }
};

} // namespace Corvel
