/*
 * Computes the screen's width over its height in floating point, so 1920 by 1080 gives about 1.78,
 * and registers the provider's types.
 */
#include "ui/core/CanvasProvider.h"

#include "engine/render/Screen.h"
#include "engine/types/TypeRegistry.h"

namespace Pellik {

float CanvasProvider::GetAspectFactor() const
{
    return static_cast<float>(Engine::Screen::Width()) / static_cast<float>(Engine::Screen::Height());
}

} // namespace Pellik

BRIM_INTERFACE(Pellik::ICanvasProvider, "Pellik")
BRIM_TYPE(Pellik::CanvasProvider, "Pellik",
          .Implements<Pellik::ICanvasProvider>().Ctor<std::shared_ptr<Engine::Canvas>>())
