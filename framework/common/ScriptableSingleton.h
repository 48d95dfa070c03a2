// Base of every module's settings asset: found among the resources under the simple
// name of its class, or a default object (with one warning) when no asset exists.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "framework/common/CustomDebug.h"

#include <memory>
#include <string>

namespace Corvel {

template <class T>
class ScriptableSingleton : public Engine::ScriptableObject {
public:
    // The resource path of the asset: the class's simple name.
    static std::string FileName() { return Engine::TypeOf<T>()->Name(); }

    static std::shared_ptr<T> Instance()
    {
        auto& cached = Cached();
        if (!cached) cached = Engine::Resources::Load<T>(FileName());
        if (!cached) {
            CustomDebug::LogWarning("No instance of " + FileName() + " found, using default values");
            cached = std::make_shared<T>();
        }
        return cached;
    }

    // Whether an object is cached or an asset can be loaded; never makes a default.
    static bool DoesInstanceExist()
    {
        auto& cached = Cached();
        if (!cached) cached = Engine::Resources::Load<T>(FileName());
        return static_cast<bool>(cached);
    }

    // Forgets the cached object (tests; the game never does).
    static void ResetInstanceForTests() { Cached().reset(); }

private:
    static std::shared_ptr<T>& Cached()
    {
        static std::shared_ptr<T> cachedInstance;
        return cachedInstance;
    }
};

} // namespace Corvel
