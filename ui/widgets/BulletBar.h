// The row of ammunition clips under a hero's health bar (template
// "Prefabs/Common/Common_BulletBar").
//
// Least version: it only remembers its hero; the clips and their fill arrive with the
// projectile work of combat.
#pragma once

#include "engine/core/Component.h"

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Ui {

class BulletBar : public Engine::MonoBehaviour {
public:
    void Initialize(Character::ICharacterManager* manager) { hero = manager; }
    Character::ICharacterManager* Hero() const { return hero; }

private:
    Character::ICharacterManager* hero = nullptr;
};

} // namespace Brimrock::Ui
