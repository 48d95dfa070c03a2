// A character's world-space health bar: the root that is shown and hidden as a whole,
// the anchors for an ultimate bar and a bullet bar, and the two-layer switch: the bar's
// own active flag (the master switch) and the root's passing visibility.
//
// Least version: it keeps its character and health and follows the switch; the fill,
// its tweens, the hit pulse, the visibility countdown and the camera facing arrive with
// the health-bar work of the user interface.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace Brimrock::Character {
class ICharacterManager;
}

namespace Brimrock::Ui {

class HealthBar : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::RectTransform> ultimateBarRoot;
    Engine::Handle<Engine::RectTransform> bulletBarRoot;
    Engine::Handle<Engine::Transform> root; // the visible part of the bar

    BRIM_FIELDS(ultimateBarRoot, bulletBarRoot, root)

    // Binds the bar to its character with the health that counts as full; the bar is
    // switched on only when the developer preference "are_healthbars_enabled" is set.
    virtual void Initialize(int initHealth, Character::ICharacterManager* manager);
    // Shows or hides the root; with globalActivity also stores isActive as the switch.
    void SetBarActive(bool isActive, bool globalActivity);

    Engine::RectTransform* UltimateBarRoot() const { return ultimateBarRoot.Get(); }
    Engine::RectTransform* BulletBarRoot() const { return bulletBarRoot.Get(); }
    bool IsBarActive() const { return isBarActive; }
    Character::ICharacterManager* Manager() const { return manager; }
    int InitHealth() const { return initHealth; }
    int CurrentHealth() const { return currentHealth; }

protected:
    Character::ICharacterManager* manager = nullptr;
    int initHealth = 0;
    int currentHealth = 0;
    bool isBarActive = true;
};

} // namespace Brimrock::Ui
