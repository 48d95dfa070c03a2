// The main UI canvas, for whoever needs it, and the screen's shape.
#pragma once

#include "engine/core/Handle.h"
#include "engine/types/Object.h"
#include "engine/ui/Canvas.h"

namespace Pellik {

class ICanvasProvider {
public:
    virtual ~ICanvasProvider() = default;
    virtual Engine::Canvas* Canvas() const = 0;
    // Screen width over screen height.
    virtual float GetAspectFactor() const = 0;
};

class CanvasProvider final : public Engine::Object, public ICanvasProvider {
public:
    explicit CanvasProvider(Engine::Canvas* canvas) : canvas_(canvas) {}
    // For the container: the canvas comes as a constructor argument.
    explicit CanvasProvider(std::shared_ptr<Engine::Canvas> canvas) : canvas_(canvas.get()) {}

    Engine::Canvas* Canvas() const override { return canvas_.Get(); }
    float GetAspectFactor() const override;

private:
    Engine::Handle<Engine::Canvas> canvas_;
};

} // namespace Pellik
