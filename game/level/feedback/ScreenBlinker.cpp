/*
 * Flashes an image when one followed hero takes damage. Start prepares the image, settles on a
 * hero or waits for a squad change to supply one, and subscribes to the damage stream; each
 * matching hit then replaces the running tween sequence.
 */
#include "game/level/feedback/ScreenBlinker.h"

#include "engine/core/GameObject.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/level/feedback/internal/SquadHeroes.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

using Services::Events::ListenerId;

void ScreenBlinker::Start()
{
    Engine::Image* image = GetComponent<Engine::Image>();
    imageComponent = image;
    if (!image) return;
    image->sprite = sprite;
    image->color = color;

    eventsService = Services::ServicesHub::Instance().EventsService();
    if (!heroManager.IsAlive()) heroManager = internal::FirstSquadHero();
    if (!heroManager.IsAlive()) {
        waitingForSquad = true;
        eventsService->CharacterEvents().OnGroupChanged().Add(ListenerId::Of(this), [this] { OnGroupChanged(); });
    }
    // Subscribed even while no hero is known; OnCharacterDamaged drops hits until there is one.
    Engine::AddTo(eventsService->CharacterEvents().CharacterDamaged()->Subscribe(
                      [this](const Services::Events::CharacterDamagedInfoPtr& info) { OnCharacterDamaged(info); }),
                  this);
}

void ScreenBlinker::OnGroupChanged()
{
    if (!waitingForSquad) return;
    Character::ICharacterManager* first = internal::FirstSquadHero();
    // The squad can change and still be empty, so the listener stays until a hero is found.
    if (!first) return;
    heroManager = first;
    waitingForSquad = false;
    // Removing inside the delivery is safe: the delivery runs on its own snapshot.
    eventsService->CharacterEvents().OnGroupChanged().Remove(ListenerId::Of(this));
}

void ScreenBlinker::OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info)
{
    Character::ICharacterManager* hero = heroManager.Get();
    Engine::Image* image = imageComponent.Get();
    if (!info || !hero || !image || info->Damage() <= 0) return;
    if (!Services::Events::IsSameObject(info->Target(), hero)) return;

    // Two sequences would both write the image's alpha, so the old one ends first; the new one
    // rises from the alpha reached so far.
    StopBlink();
    blink = Engine::Tweens::Sequence()
                ->Append(Engine::UiTweens::Fade(image, 1.0f, blinkDuration)->SetEase(inEase))
                ->Append(Engine::UiTweens::Fade(image, 0.0f, blinkDuration)->SetEase(outEase))
                ->SetLink(GetGameObject());
}

void ScreenBlinker::StopBlink()
{
    if (blink && blink->IsActive()) blink->Kill();
    blink.reset();
}

void ScreenBlinker::OnDisable()
{
    Engine::Image* image = imageComponent.Get();
    if (!image) return;
    // Stopped before the colour is restored, or the tween could write over it.
    StopBlink();
    image->color = color;
}

void ScreenBlinker::OnDestroy()
{
    // Once a hero was found the listener is already removed, so this covers a squad that never
    // filled.
    if (waitingForSquad && eventsService)
        eventsService->CharacterEvents().OnGroupChanged().Remove(ListenerId::Of(this));
    waitingForSquad = false;
}

} // namespace Brimrock::Level
