/*
 * Forwards each query to the engine's static clocks and keeps no value of its own, so two UTC
 * reads within one frame may differ.
 */
#include "game/flow/TimeProvider.h"

#include "engine/core/Time.h"
#include "engine/types/TypeRegistry.h"

namespace Brimrock::Flow {

float TimeProviderEngine::DeltaTime() const { return Engine::Time::DeltaTime(); }
float TimeProviderEngine::FixedDeltaTime() const { return Engine::Time::FixedDeltaTime(); }
Engine::DateTime TimeProviderEngine::GetUtcTime() const { return Engine::DateTime::UtcNow(); }

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::ITimeProvider, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::TimeProviderEngine, "Brimrock.Flow", .Implements<Brimrock::Flow::ITimeProvider>())
