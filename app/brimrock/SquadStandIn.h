// The squad's stand-in for headless runs until heroes exist: one body on the player layer
// that stands at the level-enter point when a room starts and, once the room is cleared,
// walks straight to the room's exit arc, whose trigger takes the level to the next room.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"

#include <optional>

namespace Brimrock::Level {
class LevelController;
}

namespace Brimrock {

class SquadStandIn final : public Engine::MonoBehaviour {
public:
    // Metres per second of scaled time.
    float walkSpeed = 6.0f;

    // The stand-in on its own object under `parent`: a sphere collider with a kinematic body.
    static SquadStandIn* Create(Engine::Transform* parent);

    bool IsWalking() const { return target_.has_value(); }

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void OnRoomChanged(Level::LevelController* controller);
    void OnRoomFinished(Level::LevelController* controller);

    std::optional<Engine::Vector3> target_;
    Engine::DisposablePtr roomChanged_;
    Engine::DisposablePtr roomFinished_;
};

} // namespace Brimrock
