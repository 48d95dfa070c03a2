// The full-screen flash of the in-game screen when the squad's first hero is hurt: on the
// object's Image, a hit on that hero with damage above 0 fades the image's alpha to 1 over
// blinkDuration and back to 0 over blinkDuration (a new hit restarts the flash).
//
// At Start it sets the image's sprite and colour, takes the squad's first hero and from
// then on follows only that hero. When the squad is still empty at Start, it takes the
// first hero of the first squad change that has one. Without an Image it stays idle.
// Disabling it stops a flash and puts the image's colour back to `color`.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Color.h"
#include "engine/render/Sprite.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "game/characters/ICharacterManager.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class ScreenBlinker final : public Engine::MonoBehaviour {
public:
    std::shared_ptr<Engine::Sprite> sprite;
    Engine::Color color{1.0f, 0.0f, 0.0f, 0.0f}; // the image at rest: its alpha is what flashes
    float blinkDuration = 0.1f;                  // seconds of each half of the flash
    Engine::Ease inEase = Engine::Ease::Linear;
    Engine::Ease outEase = Engine::Ease::Linear;

    BRIM_FIELDS(sprite, color, blinkDuration, inEase, outEase)

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The hero it follows, if it lives. One named before Start is kept instead of the
    // squad's first hero (the in-game screen may name it; tests do).
    Character::ICharacterManager* HeroManager() const { return heroManager.Get(); }
    void SetHeroManager(Character::ICharacterManager* hero) { heroManager = hero; }
    bool IsBlinking() const { return blink && blink->IsActive(); }

private:
    void OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info);
    void OnGroupChanged();
    void StopBlink();

    Engine::Handle<Engine::Image> imageComponent;
    Engine::Handle<Character::ICharacterManager> heroManager;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    Engine::TweenPtr blink;
    bool waitingForSquad = false;
};

} // namespace Brimrock::Level
