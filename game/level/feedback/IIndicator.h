// What the indicators controller uses of an edge arrow of the in-game screen. The
// interface's Indicator implements it; holders keep handles, so implementations are
// scene components.
#pragma once

namespace Engine {
class RectTransform;
struct Vector3;
} // namespace Engine

namespace Brimrock::Level {

class IIndicator {
public:
    virtual ~IIndicator() = default;

    // Shows or hides the arrow image.
    virtual void SetState(bool isActive) = 0;
    // The arrow's anchored position becomes (position.x, position.y).
    virtual void SetPosition(const Engine::Vector3& position) = 0;
    // The arrow's rotation becomes (0, 0, angle) degrees.
    virtual void SetRotation(float angle) = 0;
    // The arrow image's rectangle; null when the image is no UI rectangle.
    virtual Engine::RectTransform* ImageRoot() const = 0;
};

} // namespace Brimrock::Level
