// The scene's references set in the editor: the root under which the level object and
// free-standing effects are placed, and the game camera that in-level canvases face.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

namespace Brimrock::Flow {

class GameSceneRefs final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> gameRoot;
    Engine::Handle<Engine::Camera> gameCamera;

    BRIM_FIELDS(gameRoot, gameCamera)
};

} // namespace Brimrock::Flow
