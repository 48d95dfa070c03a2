// The row of ammunition clips under a hero's health bar (template
// "Prefabs/Common/Common_BulletBar"): one clip widget per clip of the hero's weapon, filled
// from the hero attack controller's CharacterEvents.OnClipFillingUpdated, with a "Pulse"
// of its animator when a shot is refused for want of ammunition. Only heroes get a bar.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "ui/widgets/ClipHandler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Brimrock::Character {
class ICharacterManager;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class BulletBar final : public Engine::MonoBehaviour {
public:
    static const std::int32_t TriggerPulseHash; // "Pulse"

    Engine::Handle<ClipHandler> clipTemplate;
    Engine::Handle<Engine::Transform> instantiateRoot;
    Engine::Handle<Engine::Animator> vfxEffect;
    BRIM_FIELDS(clipTemplate, instantiateRoot, vfxEffect)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // One clip widget per clip of the hero's weapon; a hero without the clip holder of a
    // hero attack controller gets none.
    void Initialize(Character::ICharacterManager* manager);
    // The fill is counted in clips: 2.4 is two full clips and a third at 40 %.
    void OnClipFillingUpdated(Character::ICharacterManager* sender, float currentClipFilling, bool isReloading,
                              bool playVfx);

    Character::ICharacterManager* Hero() const { return characterManager; }
    int MaxClipCount() const { return maxClipCount; }
    const std::vector<Engine::Handle<ClipHandler>>& Clips() const { return clips; }

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    Character::ICharacterManager* characterManager = nullptr;
    int maxClipCount = 0;
    std::vector<Engine::Handle<ClipHandler>> clips;
};

} // namespace Brimrock::Ui
