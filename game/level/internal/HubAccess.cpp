/*
 * Turns the hub's exception for an absent developer service into nullptr, so callers test a
 * pointer instead of catching.
 */
#include "game/level/internal/HubAccess.h"

#include "engine/types/Exceptions.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level::internal {

std::shared_ptr<Ua::IUaService> TryUaService()
{
    try {
        return Services::ServicesHub::Instance().UaService();
    } catch (const Engine::InvalidOperationException&) {
        return nullptr; // not linked into this program
    }
}

} // namespace Brimrock::Level::internal
