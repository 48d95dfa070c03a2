/*
 * Runs the capture and expiry timers of a loot box and shows them on its bars. Start loads the
 * timers from the serialized settings and fetches the services; Update then compares the squad's
 * average position with the radius and moves the timers. Both outcomes go through DistableObject,
 * whose ended_ flag also stops Update and LateUpdate for the rest of the frame, until the object
 * is destroyed.
 */
#include "game/level/loot/LootBox.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/IIndicatorService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/ProgressionController.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Level {

Engine::Vector3 LootBox::Position() const { return GetTransform()->Position(); }

void LootBox::Start()
{
    currentInitTime_ = initDelayTime;
    currentDropDelayTime_ = 0.0f;
    currentLifeTime_ = lifeTime;
    currentPickUpTime_ = 0.0f;
    // Progress lost per second while draining: 5 / 7 is about 0.71 with the defaults. A dropTime
    // of 0 gives a rate of 0, so the bar then holds instead of draining.
    dropSpeed_ = dropTime != 0.0f ? pickUpTime / dropTime : 0.0f;
    // Squared once here so that Update can compare squared distances without a root: radius 10
    // becomes 100, and a squad at exactly 10 units is outside.
    powPickUpRadius_ = pickUpRadius * pickUpRadius;
    position = GetTransform()->Position();

    auto& hub = Services::ServicesHub::Instance();
    heroesGroup_ = hub.HeroesGroupService();
    indicators_ = hub.IndicatorService();
    levelService_ = hub.LevelService();

    if (auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>()) {
        if (Engine::Camera* camera = refs->gameCamera.Get()) {
            if (Engine::Canvas* c = canvas.Get()) c->worldCamera = camera;
            lookingAtTransform_ = camera->GetTransform();
        }
    }
    if (indicators_) indicators_->AddTarget(GetTransform());
    started_ = true;
}

void LootBox::Update()
{
    if (!started_ || ended_) return;
    const float dt = Engine::Time::DeltaTime();

    const Engine::Vector3 squad = heroesGroup_ ? heroesGroup_->AveragePosition() : Engine::Vector3::zero;
    const bool inRadius = (GetTransform()->Position() - squad).SqrMagnitude() < powPickUpRadius_;
    // wasInRadius_ still holds the previous frame's answer, so the delay is set on the frame of
    // leaving and starts afresh at each later departure.
    if (!inRadius && wasInRadius_) currentDropDelayTime_ = dropDelayTime;
    if (currentInitTime_ > 0.0f) currentInitTime_ -= dt;

    if (currentDropDelayTime_ > 0.0f) {
        currentDropDelayTime_ -= dt;
    } else {
        currentPickUpTime_ += inRadius ? dt : -dt * dropSpeed_;
        currentPickUpTime_ = Engine::Mathf::Clamp(currentPickUpTime_, 0.0f, pickUpTime);
    }
    if (Engine::Image* back = pickedUpBarBack.Get()) back->GetGameObject()->SetActive(currentPickUpTime_ > 0.0f);

    // Capture is tested before ageing, so a box whose bar fills in this frame cannot expire in it.
    if (Engine::Mathf::Approximately(currentPickUpTime_, pickUpTime)) {
        DistableObject(true);
        return;
    }
    // With the defaults, a box nobody approaches expires about 12 seconds after it starts: 2 of
    // initial delay, then 10 of life. Time with the squad near does not restore life, it just
    // stops the loss.
    if (!inRadius && currentInitTime_ <= 0.0f && currentDropDelayTime_ <= 0.0f) {
        currentLifeTime_ -= dt;
        if (currentLifeTime_ <= 0.0f) {
            DistableObject(false);
            return;
        }
    }

    if (Engine::Image* bar = pickedUpBar.Get())
        bar->SetFillAmount(currentPickUpTime_ > 0.0f ? currentPickUpTime_ / pickUpTime : 0.0f);
    if (Engine::Image* bar = healthBar.Get()) bar->SetFillAmount(currentLifeTime_ / lifeTime);
    wasInRadius_ = inRadius;
}

void LootBox::LateUpdate()
{
    if (!lookAtCamera || ended_) return;
    Engine::Canvas* c = canvas.Get();
    Engine::Transform* camera = lookingAtTransform_.Get();
    if (c && camera) c->GetTransform()->SetForward(-camera->Forward());
}

void LootBox::DistableObject(bool success)
{
    if (ended_) return;
    // Set before the calls below, so a removal callback that ends the box again returns at once
    // and the box is counted once.
    ended_ = true;
    if (indicators_) indicators_->RemoveTarget(GetTransform());
    LevelController* level = levelService_ ? levelService_->ActiveLevelController() : nullptr;
    if (level && level->ProgressionController()) level->ProgressionController()->SetProgress(success);
    InvokeOnRemoved();
    // Destruction comes last because the indicators and the removal callback still work with this
    // object.
    Engine::Destroy(GetGameObject());
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::LootBox, "Brimrock.Level", .Base<Brimrock::Level::SpawnableObject>())
