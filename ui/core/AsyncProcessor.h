// Delayed work and scene-object destruction on behalf of plain (non-component) objects.
// The project context makes one on its own object; its routines stop when it is destroyed.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

#include <functional>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Pellik {

class AsyncProcessor : public Engine::MonoBehaviour {
public:
    using Callback = std::function<void()>;

    // `success` after `time` seconds of game time.
    void Delay(float time, Callback success = {});
    // `success` at the end of the current frame, after the frame's destroys took effect
    // (at the end of the next frame when called between frames).
    void WaitForEndOfFrame(Callback success = {});

    // A copy of the object, at the root of the scene.
    Engine::GameObject* InstantiateSceneObject(const Engine::GameObject* original);
    // Destroyed at the end of the frame, after `time` seconds, or at once.
    void DestroySceneObject(Engine::GameObject* object);
    void DestroySceneObject(Engine::GameObject* object, float time);
    void DestroyImmediateSceneObject(Engine::GameObject* object);

    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    std::vector<Engine::TweenPtr> routines_;
};

} // namespace Pellik
