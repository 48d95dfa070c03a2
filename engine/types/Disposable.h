// The disposable contract shared by every layer (subscriptions, services, scopes).
#pragma once

#include <memory>

namespace Engine {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    // Releases what the object holds. Calling it again does nothing.
    virtual void Dispose() = 0;
};

using DisposablePtr = std::shared_ptr<IDisposable>;

} // namespace Engine
