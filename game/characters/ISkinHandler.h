// A character's visual model as other parts of the game see it: where its health bar
// sits and which transform its effects take their scale from. The skin component that
// implements it arrives with the characters subsystem; the defaults answer "none".
#pragma once

namespace Engine {
class Transform;
}

namespace Brimrock::Character {

class ISkinHandler {
public:
    virtual ~ISkinHandler() = default;

    // The transform under which health bars are made.
    virtual Engine::Transform* HealthBarRoot() const { return nullptr; }
    // The transform whose local scale effects copy.
    virtual Engine::Transform* EffectsRoot() const { return nullptr; }
};

} // namespace Brimrock::Character
