// The squad's two markers, both copies of common templates that the heroes group makes
// under the level.
//
// HeroSlotPoint shows one hero's slot: every frame while its hero is a squad member it
// stands at the hero's slot target; its `radius` child is scaled to the hero's position
// radius and shown or hidden by the developer's "Group target point" toggle.
//
// HeroesTargetPoint is the group's target marker: when it starts, its `radius` child (and
// the `arrow` child with it) is scaled to the squad's radius of that moment; it stays where
// the template puts it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"

#include <memory>

namespace Brimrock::Character {
class ICharacterManager;
class IHeroesGroupService;
} // namespace Brimrock::Character

namespace Brimrock::HeroesGroup {

class HeroSlotPoint final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Transform> radius;
    BRIM_FIELDS(radius)

    // The hero whose slot it shows; the radius child takes `positionRadius` on all axes.
    void Initialize(Character::ICharacterManager* hero, float positionRadius);
    void UpdatePointVisibility(bool value);
    Character::ICharacterManager* Target() const { return target_; }

    void Start() override;
    void Update() override;

private:
    std::shared_ptr<Character::IHeroesGroupService> group_;
    // Compared with the squad's list only, never followed: the hero may be gone.
    Character::ICharacterManager* target_ = nullptr;
};

class HeroesTargetPoint final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::GameObject> point;
    Engine::Handle<Engine::Transform> radius;
    Engine::Handle<Engine::Transform> arrow;
    BRIM_FIELDS(point, radius, arrow)

    void UpdatePointVisibility(bool value);

    void Start() override;

private:
    std::shared_ptr<Character::IHeroesGroupService> group_;
};

} // namespace Brimrock::HeroesGroup
