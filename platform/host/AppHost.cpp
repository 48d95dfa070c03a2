#include "platform/host/AppHost.h"

#include "engine/core/Runtime.h"
#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"

namespace Corvel {

namespace {

AppHostPtr& Current()
{
    static auto* current = new AppHostPtr();
    // A host belongs to one run of the engine: one whose start failed, and so never
    // quits, must not block the next run.
    static const bool hooked = (Engine::Runtime::Initialized().Connect([] { current->reset(); }), true);
    (void)hooked;
    return *current;
}

} // namespace

const AppHostPtr& AppHost::Instance() { return Current(); }

void AppHost::AttachAppHost(AppHostPtr host)
{
    AppHostPtr& current = Current();
    if (host == current) return;
    if (!host || !current) {
        current = std::move(host);
        return;
    }
    throw Engine::InvalidOperationException("Another application host is already active.");
}

void AppHost::DetachAppHost(const IAppHost* host)
{
    AppHostPtr& current = Current();
    if (host == current.get()) {
        current.reset();
        return;
    }
    Engine::Debug::LogWarning("Failed to detach application host because it is not attached.");
}

} // namespace Corvel
