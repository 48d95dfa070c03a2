/*
 * Carries a pooled pick-up from its fall to its payout. Two flags hold the stage: isDrop_ is set
 * when the fall ends, isPicked_ when a collection starts. A hero's touch and a cleared room both
 * lead into FlyToTarget, after which the stages chain through callbacks: pause, rise, flight, then
 * TargetAchieved. Tween callbacks hold a handle and test it, since the item may be gone when they
 * run. Awake has to come first, because the other steps use the services and timings it fetches.
 */
#include "game/level/loot/LootItem.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/internal/CharacterKinds.h"
#include "game/level/loot/FlyToTarget.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Level {

void LootItem::Awake()
{
    // The drop, the pause before the rise and the rise are the most it keeps at once: a
    // pool's spare first handed out in a fight grows no list.
    tweens_.reserve(3);
    flyToTarget_ = GetGameObject()->AddComponent<Level::FlyToTarget>();
    auto* sphere = GetGameObject()->AddComponent<Engine::SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(true);
    sphere->SetEnabled(false);
    collider_ = sphere;
    // Tweens and the flight write the position, so physics must not move the item as well.
    auto* body = GetGameObject()->AddComponent<Engine::Rigidbody>();
    body->SetUseGravity(false);
    body->SetIsKinematic(true);

    auto& hub = Services::ServicesHub::Instance();
    levelService_ = hub.LevelService();
    eventsService_ = hub.EventsService();
    heroesGroup_ = hub.HeroesGroupService();
    timings_ = Data::DataHub::Instance().GameTimings();
    // Default timings stand in when the hub has none, so later code can dereference timings_
    // without a test.
    if (!timings_) timings_ = std::make_shared<Data::GameTimingsData>();
    // A pooled item is switched on and off for every drop: its flight's connection is made
    // once and kept. The flight ends only while the item is live, but the item's own switch
    // is its own: an arrival while it is off is not an arrival.
    Engine::Handle<LootItem> self(this);
    flyToTarget_->TargetAchieved().Connect([self] {
        if (LootItem* item = self.Get(); item && item->IsActiveAndEnabled()) item->TargetAchieved();
    });
}

// The subscription lasts for one activation. Its callback captures the bare `this`, so OnDisable
// has to end it.
void LootItem::OnEnable()
{
    // A room change ends every live item at once, crediting it.
    roomChange_ = eventsService_->LevelEvents().RoomChanged()->Subscribe([this](LevelController*) { TargetAchieved(); });
}

void LootItem::OnDisable()
{
    if (roomChange_) roomChange_->Dispose();
    roomChange_.reset();
    // The same object is handed out again, so the stage starts over here. With isDrop_ false, the
    // last call below switches the sphere off.
    isPicked_ = false;
    isDrop_ = false;
    target_.Reset();
    UpdateTouchSphere();
}

void LootItem::UpdateTouchSphere()
{
    // Only a lying item can be touched; a sphere that is off makes no trigger pairs, which
    // keeps a cloud of falling or flying items cheap.
    if (Engine::SphereCollider* sphere = collider_.Get()) sphere->SetEnabled(isDrop_ && !isPicked_);
}

void LootItem::OnDestroy() { KillTweens(); }

// The amounts are copied, so `loot` need not outlive the call.
void LootItem::Initialize(const Data::ILoot& loot, LootItemType itemType)
{
    coins_ = loot.Coins();
    experience_ = loot.Experience();
    ultimateProgress_ = loot.UltimateProgress();
    manaVisualCount_ = loot.ManaVisualCount();
    lootItemType_ = itemType;
}

// Each tween the item starts is registered here, which is how KillTweens can find it.
void LootItem::Keep(Engine::TweenPtr tween)
{
    // Finished tweens are dropped as new ones come, so the list stays short.
    std::erase_if(tweens_, [](const Engine::TweenPtr& t) { return !t || !t->IsActive(); });
    tweens_.push_back(std::move(tween));
}

void LootItem::KillTweens()
{
    for (const auto& tween : tweens_)
        if (tween && tween->IsActive()) tween->Kill();
    tweens_.clear();
    if (Engine::Transform* t = GetTransform()) Engine::Tweens::Kill(t);
}

void LootItem::Drop(Engine::GameObject* target, float /*delay*/)
{
    // Until the pick-up this target only gates the room-cleared collection in Update; FlyToTarget
    // then replaces it with a random hero's root.
    target_ = target;
    isDrop_ = false;
    UpdateTouchSphere();
    Engine::Transform* transform = GetTransform();
    startPos_ = transform->Position();
    // Drawn once per drop, so the sideways drift keeps one direction for the whole fall.
    randomValue_ = Engine::Random::Range(-1.0f, 1.0f);
    dropProgress_ = 0.0f;

    Engine::Handle<LootItem> self(this);
    // An item that is gone reads as 1, the end value, leaving nothing to animate.
    Keep(Engine::Tweens::To([self] { return self ? self->dropProgress_ : 1.0f; },
                            [self](float p) {
                                LootItem* item = self.Get();
                                if (!item) return;
                                item->dropProgress_ = p;
                                const auto& timings = *item->timings_;
                                Engine::Transform* t = item->GetTransform();
                                // Each step is computed from startPos_, not from the last
                                // position, so errors do not add up. With p = 0.5 and randomValue_
                                // = -0.4, the item is half of dropCurveXMultiplier forward and 0.2
                                // of randomWidthMultiplier to the left; the curve alone sets the
                                // height.
                                t->SetPosition(item->startPos_ + t->Forward() * (p * timings.dropCurveXMultiplier) +
                                               t->Up() * (timings.dropCurve.Evaluate(p) * timings.dropCurveYMultiplier) +
                                               t->Right() * (timings.randomWidthMultiplier * p * item->randomValue_));
                            },
                            1.0f, timings_->coinsDropDuration)
             ->SetEase(Engine::Ease::Linear)
             ->SetTarget(transform)
             ->SetLink(GetGameObject())
             ->OnComplete([self] {
                 if (LootItem* item = self.Get()) {
                     // The flag goes first, because UpdateTouchSphere reads it.
                     item->isDrop_ = true;
                     item->UpdateTouchSphere();
                 }
             }));
}

bool LootItem::IsRoomCleared() const
{
    // Having no active level counts as not cleared.
    LevelController* level = levelService_ ? levelService_->ActiveLevelController() : nullptr;
    return level && level->IsLevelCleared();
}

void LootItem::Update()
{
    // With an empty squad FlyToTarget returns before setting isPicked_, so this tries again on the
    // next frame.
    if (isDrop_ && target_.IsAlive() && !isPicked_ && IsRoomCleared()) FlyToTarget();
}

void LootItem::OnTriggerStay(Engine::Collider* other)
{
    // Contact repeats while a hero stays inside, so isPicked_ is what stops a second collection.
    if (!isDrop_ || isPicked_ || !other) return;
    if (other->GetGameObject()->Layer() != internal::PlayerLayer()) return;
    auto* character = other->GetComponentInParent<Character::ICharacterManager>();
    if (!internal::IsHero(character)) return;
    // Kept for the CollectCoin report; the hero flown to is drawn separately and may be another
    // one.
    characterManager_ = character;
    FlyToTarget();
}

void LootItem::FlyToTarget()
{
    const auto& heroes = heroesGroup_->Heroes();
    if (heroes.empty()) return;
    // The draw is used directly as an index, so it must stay below the size: 0, 1 or 2 for three
    // heroes.
    Character::ICharacterManager* hero = heroes[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(heroes.size())))];
    target_ = hero ? hero->Root() : nullptr;
    // Set before the pause begins, so neither Update nor a touch can start another collection
    // during it.
    isPicked_ = true;
    UpdateTouchSphere();

    Engine::Handle<LootItem> self(this);
    const float pause = timings_->coinsCollectMaxDelay * Engine::Random::Range(0.0f, 1.0f);
    Keep(Engine::Tweens::DelayedCall(pause, [self] {
             if (LootItem* item = self.Get()) item->RiseAndFly();
         })
             ->SetTarget(GetTransform())
             ->SetLink(GetGameObject()));
}

void LootItem::RiseAndFly()
{
    Engine::Handle<LootItem> self(this);
    // yValue is an absolute height, not an offset: at 0.7, an item lying at 0.2 rises by 0.5.
    Keep(Engine::TransformTweens::MoveY(GetTransform(), yValue, timings_->coinsFlyUpDuration)
             ->SetEase(Engine::Ease::OutExpo)
             ->SetLink(GetGameObject())
             ->OnComplete([self] {
                 LootItem* item = self.Get();
                 if (!item) return;
                 // The end of this flight comes back through the signal connected in Awake.
                 if (Level::FlyToTarget* flight = item->flyToTarget_.Get()) flight->Initialize(item->target_.Get(), item->speed);
             }));
}

// A room change can call this at any stage, so running tweens are stopped before the item is
// pooled. Reports go out first, while the item is still active and holds its state; deactivating
// comes last because it leads to OnDisable, which clears the flags and target.
void LootItem::TargetAchieved()
{
    auto& events = *eventsService_;
    events.CharacterEvents().CollectCoin(characterManager_.Get(), lootItemType_);
    if (pickUpAsItem) events.LevelEvents().PickUpLoot(this);
    KillTweens();
    Services::SceneObjectPool::Deactivate(GetGameObject());
}

} // namespace Brimrock::Level

BRIM_COMPONENT(Brimrock::Level::LootItem, "Brimrock.Level")
