// How the developer switch for enemy health bars reaches the bars. The bars belong to the
// interface code, which sits above the level code and registers these calls once; until
// it does, the switch only adds the missing bars through the enemy asset service.
#pragma once

#include <functional>

namespace Engine {
class Component;
class GameObject;
} // namespace Engine

namespace Brimrock::Level {

struct EnemyHealthBarAccess {
    // The health-bar handler on an enemy's root, or nullptr.
    std::function<Engine::Component*(Engine::GameObject* root)> find;
    // Shows or hides the handler's bar (the handler's Show).
    std::function<void(Engine::Component* handler, bool isShow)> show;
    // The handler's bar: its active state, stored as the bar's switch with globalActivity.
    std::function<void(Engine::Component* handler, bool isActive, bool globalActivity)> setBarActive;

    // Replaces the registered calls (an empty access removes them).
    static void Register(EnemyHealthBarAccess access);
    static const EnemyHealthBarAccess& Current();
};

} // namespace Brimrock::Level
