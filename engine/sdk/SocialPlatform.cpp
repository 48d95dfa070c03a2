/*
 * Holds the active platform in one shared pointer, empty at first and reset by the runtime's
 * shutdown; no lock guards it.
 */
#include "engine/sdk/SocialPlatform.h"

#include "engine/core/Runtime.h"

namespace Engine::Sdk {

namespace {

std::shared_ptr<ISocialPlatform>& TheActive()
{
    static auto* active = new std::shared_ptr<ISocialPlatform>();
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { TheActive().reset(); }), true);
    (void)hooked;
    return *active;
}

} // namespace

// Returns a copy, which keeps the platform alive after SetActive replaces it.
std::shared_ptr<ISocialPlatform> Social::Active() { return TheActive(); }

void Social::SetActive(std::shared_ptr<ISocialPlatform> platform) { TheActive() = std::move(platform); }

} // namespace Engine::Sdk
