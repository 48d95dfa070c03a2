// The contexts' link to the frame loop: started containers tick every frame and are
// disposed (children first) when the runtime shuts down.
#pragma once

#include <memory>

namespace Engine {
class DiContainer;
}

namespace Engine::DI::detail {

void TrackStarted(const std::shared_ptr<DiContainer>& container);
void Untrack(const DiContainer* container);

} // namespace Engine::DI::detail
