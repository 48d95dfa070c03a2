/*
 * Runs the visible body of a character: it equips the weapon, passes the attack animation's events
 * on to it, and changes colliders and models when the character dies, is overkilled or has its HP
 * restored. Initialize comes first, since it stores the manager and the record that the later
 * handlers compare and read. Spawning a weapon switches the attack-exit listener on and disposing
 * of it switches it off; the flag and the key kept with it make sure it is added once and removed
 * under the same key. Weapon, models and colliders are asked for at each use, because they can be
 * absent.
 */
#include "game/characters/presentation/SkinHandler.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/BufferLender.h"
#include "engine/core/Objects.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/presentation/BlinkAndShake.h"
#include "game/combat/records/Bullets.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <algorithm>

namespace Brimrock::Character::Skins {

namespace {

// Seconds a body with a fake death takes to tip over.
constexpr float FakeDeathDuration = 0.8f;

std::string SkinName(const Engine::Component* skin) { return skin->GetGameObject()->Name(); }

// The most projectiles the level's table lets stick in one character at once, bounded as
// the stuck-projectile table bounds its own room: a content file asking for millions must
// not make every character reserve for them.
std::size_t StuckProjectilesAtOnce()
{
    constexpr int MostRoom = 64;
    auto bullets = Data::DataHub::Instance().Bullets();
    constexpr auto character = Skills::BulletPierceTargetType::Character;
    if (!bullets || !bullets->maxPersistentBulletsByTarget.ContainsKey(character)) return 0;
    // The clamp comes before the cast: 200 gives 64 and -3 gives 0, whereas a negative number cast
    // first would become an enormous size.
    return static_cast<std::size_t>(std::clamp(bullets->maxPersistentBulletsByTarget.At(character), 0, MostRoom));
}

} // namespace

void SkinHandler::Initialize(const std::shared_ptr<Data::CharacterInfo>& info, ICharacterManager* manager)
{
    // Set before anything else, because the attack-exit key is derived from it and the spawned
    // weapon is handed it.
    characterManager_ = manager;
    // The attack-exit listener follows the character it is for.
    if (listensToAttackExit_ && attackExitKey_ != Services::Events::ListenerKey(manager)) {
        // Off, then on: the removal uses the key stored for the former character, and the adding
        // takes a new key from the manager just set.
        ListenToAttackExit(false);
        ListenToAttackExit(true);
    }
    info_ = info;
    if (Engine::GameObject* model = activeSkin.Get()) {
        Engine::Renderer* renderer = model->GetComponent<Engine::Renderer>();
        renderer_ = renderer;
        // The renderer's own material, so a tint never touches the material others share.
        if (renderer) {
            if (auto material = renderer->Material()) originalColor_ = material->color;
        }
    }
    // Projectiles that stick in the character hang under its hit collider, as many at once
    // as the table allows: the room for them comes with the skin, so that the collider's
    // list of children does not grow in the middle of a fight.
    if (Engine::Collider* collider = hitCollider.Get()) {
        Engine::Transform* holder = collider->GetTransform();
        // The children already there are counted in: with 3 present and a table limit of 10, room
        // for 13 is asked. Otherwise the present ones would use up part of the projectiles' share.
        holder->ReserveChildren(static_cast<std::size_t>(holder->ChildCount()) + StuckProjectilesAtOnce());
    }
    if (info_) {
        const std::string weaponId = info_->DefaultWeaponId();
        if (!weaponId.empty()) SpawnWeapon(weaponId);
        // The multiplier works on the root's own scale instead of replacing it: a scale of 2 with
        // a multiplier of 1.5 becomes 3.
        if (Engine::Transform* effects = effectsRoot.Get())
            effects->SetLocalScale(effects->LocalScale() * info_->VfxsScalingMultiplier());
    }

    auto events = Services::ServicesHub::Instance().EventsService();
    // Without an events service the skin is still equipped by the steps above, but it answers no
    // events.
    if (!events) return;
    auto& characters = events->CharacterEvents();
    Engine::AddTo(characters.CharacterDied()->Subscribe([this](ICharacterManager* died) { OnCharacterDied(died); }),
                  this);
    Engine::AddTo(characters.CharacterOverkilled()->Subscribe(
                      [this](const std::shared_ptr<Level::OverkilledEventData>& data) { OnCharacterOverkilled(data); }),
                  this);
    // Makes the character solid again: the movement capsules that death turned into triggers are
    // turned back, and the hit collider stops being a trigger as well.
    Engine::AddTo(characters.CharacterHPRestore()->Subscribe([this](ICharacterManager* restored) {
        if (restored != characterManager_) return;
        if (Engine::Collider* collider = hitCollider.Get()) collider->SetIsTrigger(false);
        SetMovementCapsulesTrigger(false);
    }),
                  this);
    // Keyed by the character of this initialisation; one initialised again for another
    // character answers the new one's blows through the new subscription only.
    Engine::AddTo(characters.SubscribeAnimationEventAttackHitOf(manager, [this](ICharacterManager* attacker) {
        if (attacker != characterManager_) return;
        if (Weapon::Weapon* weapon = weapon_.Get()) weapon->AnimationEventAttackHit();
    }),
                  this);
}

// Falls back step by step from the weapon's bullet root to the weapon root and then to the centre.
// The result is null when none of them exists, so the caller has to check.
Engine::Transform* SkinHandler::BulletOrigin() const
{
    if (Weapon::Weapon* weapon = weapon_.Get()) {
        if (Engine::Transform* bullets = weapon->BulletRoot()) return bullets;
    }
    if (Engine::Transform* root = weaponRoot.Get()) return root;
    return center.Get();
}

Weapon::Weapon* SkinHandler::GetWeapon() const { return weapon_.Get(); }

// ---------------------------------------------------------------- weapon

void SkinHandler::SpawnWeapon(const std::string& weaponId)
{
    auto weapons = Data::DataHub::Instance().Weapons();
    Data::WeaponInfoPtr info;
    if (weapons && weapons->weaponInfoPaths.ContainsKey(weaponId)) info = weapons->GetWeaponInfoById(weaponId);
    if (!info) {
        Corvel::CustomDebug::LogError("[SkinHandler] " + SkinName(this) + ": no weapon '" + weaponId +
                                      "' in the weapons table");
        // Leaves before anything is changed: with an unknown id the present weapon and its record
        // stay in use.
        return;
    }
    weaponInfo_ = info;

    if (Engine::Transform* root = weaponRoot.Get()) {
        // The old copy goes before the new one is made, which also switches the attack-exit
        // listener off until InitializeWeapon switches it on again. If the template is missing,
        // weapon_ stays empty and InitializeWeapon reports it.
        DisposeWeapon();
        const bool known = weapons->weaponTemplatePaths.ContainsKey(weaponId);
        Engine::GameObject* weaponTemplate =
            known ? Engine::Resources::LoadPrefab(weapons->GetWeaponPathById(weaponId)) : nullptr;
        if (weaponTemplate) {
            if (Engine::GameObject* copy = Engine::Instantiate(weaponTemplate, root))
                weapon_ = copy->GetComponent<Weapon::Weapon>();
        }
    } else if (!weapon_.IsAlive()) {
        // Without a weapon root the model's own weapon is used and kept while it lives. A later
        // spawn with another id then changes only the record, and with it the shoot effect passed
        // on.
        weapon_ = GetGameObject()->GetComponentInChildren<Weapon::Weapon>(true);
    }
    InitializeWeapon(weaponId);
}

void SkinHandler::InitializeWeapon(const std::string& weaponId)
{
    Weapon::Weapon* weapon = weapon_.Get();
    if (!weapon) {
        // Reported once per handler, so repeated spawns do not fill the log.
        if (!reportedNoWeapon_)
            Corvel::CustomDebug::LogError("[SkinHandler] " + SkinName(this) + ": no weapon '" + weaponId +
                                          "' to hold (no copy under a weapon root, none in the model)");
        reportedNoWeapon_ = true;
        return;
    }
    weapon->Initialize(characterManager_, weaponInfo_ ? weaponInfo_->shootEffect : std::string());
    ListenToAttackExit(true);
}

void SkinHandler::DisposeWeapon()
{
    if (Weapon::Weapon* weapon = weapon_.Get()) {
        // Switched off as well as destroyed, so the old weapon is out of sight at once even if the
        // engine removes it later in the frame.
        weapon->GetGameObject()->SetActive(false);
        Engine::Destroy(weapon->GetGameObject());
    }
    weapon_.Reset();
    ListenToAttackExit(false);
}

// Asking for the state it already has does nothing, so callers need not track it. Without an
// events service it returns before the flag changes, and a later call can try again.
void SkinHandler::ListenToAttackExit(bool listen)
{
    if (listen == listensToAttackExit_) return;
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    auto& exits = events->CharacterEvents().OnAttackAnimationExit();
    if (listen) {
        attackExitKey_ = Services::Events::ListenerKey(characterManager_);
        exits.AddFor(attackExitKey_, Services::Events::ListenerId::Of(this),
                     [this](Engine::Object* sender, int, bool) { AttackAnimationExit(sender); });
    } else {
        // Uses the stored key, not one made from characterManager_, which Initialize may already
        // have pointed at another character.
        exits.RemoveFor(attackExitKey_, Services::Events::ListenerId::Of(this));
        attackExitKey_ = nullptr;
    }
    listensToAttackExit_ = listen;
}

void SkinHandler::AttackAnimationExit(Engine::Object* sender)
{
    if (!Services::Events::IsSameObject(sender, characterManager_)) return;
    if (Weapon::Weapon* weapon = weapon_.Get()) weapon->AttackAnimationExit();
}

// The listener captures this as a plain pointer and is not bound with AddTo, so it has to be
// removed by hand before the handler goes.
void SkinHandler::OnDestroy() { ListenToAttackExit(false); }

// ---------------------------------------------------------------- looks

void SkinHandler::SetColor(const Engine::Color& color)
{
    // Does nothing until Initialize has found a renderer on the active model.
    Engine::Renderer* renderer = renderer_.Get();
    if (!renderer) return;
    if (auto material = renderer->Material()) material->color = color;
}

// A flyer's lifted movement capsule would otherwise leave its corpse solid at head height.
void SkinHandler::SetMovementCapsulesTrigger(bool isTrigger)
{
    // Lent: a death in the middle of a fight looks through the whole body.
    static Engine::BufferLender<std::vector<Engine::CapsuleCollider*>> capsuleLists;
    // Only capsules on the movement layer are switched; those on other layers keep their state.
    const int layer = Services::LayerManager::CharacterMovementLayer();
    auto capsules = capsuleLists.Borrow();
    GetGameObject()->GetComponentsInChildren<Engine::CapsuleCollider>(*capsules, true);
    for (Engine::CapsuleCollider* capsule : *capsules)
        if (capsule->GetGameObject()->Layer() == layer) capsule->SetIsTrigger(isTrigger);
}

void SkinHandler::OnCharacterDied(ICharacterManager* character)
{
    if (!character || character != characterManager_) return;
    // The capsule on the skin's own object is switched whatever its layer; the call after it
    // covers the movement capsules throughout the body.
    if (auto* capsule = GetGameObject()->GetComponent<Engine::CapsuleCollider>()) capsule->SetIsTrigger(true);
    SetMovementCapsulesTrigger(true);

    // The cast gives null for a missing record or one that is not an enemy's, and the overkill
    // looks are then skipped. The fake death further down applies to any record.
    if (auto enemy = std::dynamic_pointer_cast<Data::EnemyInfo>(info_)) {
        if (enemy->inOverkillVisualType == Data::OverkillVisualType::Shader) {
            Engine::GameObject* root = characterManager_->Root();
            if (BlinkTweener* blink = root ? root->GetComponent<BlinkTweener>() : nullptr)
                blink->DeathBlinkEffect(enemy->colorOverTime, enemy->blinkPower, enemy->duration, enemy->blinkDuration);
        } else if (enemy->inOverkillVisualType == Data::OverkillVisualType::Color) {
            Engine::GameObject* active = activeSkin.Get();
            Engine::GameObject* inactive = inactiveSkin.Get();
            // Both models are required, so a skin with no inactive model keeps the active one
            // instead of vanishing.
            if (active && inactive) {
                active->SetActive(false);
                inactive->SetActive(true);
            }
        }
    }
    if (info_ && info_->FakeDeathAnimation()) {
        Engine::Transform* skin = GetTransform();
        // The target is worked out once from the present angles: a body at (0, 45, 0) tips to
        // (-90, 45, 0) and keeps its heading.
        Engine::TransformTweens::Rotate(skin, skin->EulerAngles() - Engine::Vector3(90.0f, 0.0f, 0.0f),
                                        FakeDeathDuration, Engine::RotateMode::Fast);
    }
}

void SkinHandler::OnCharacterOverkilled(const std::shared_ptr<Level::OverkilledEventData>& data)
{
    if (!data || !characterManager_ || data->CharacterManager() != characterManager_) return;
    Engine::GameObject* active = activeSkin.Get();
    Engine::GameObject* inactive = inactiveSkin.Get();
    // Checked before the layers are touched, so a skin lacking either model is left entirely as it
    // was.
    if (!active || !inactive) return;
    const int layer = Services::LayerManager::CharacterMovementLayer();
    // Both models get the layer, so it holds for whichever is shown. If OnCharacterDied has
    // already swapped them, the two SetActive calls below only repeat the same states.
    active->SetLayer(layer);
    inactive->SetLayer(layer);
    active->SetActive(false);
    inactive->SetActive(true);
}

} // namespace Brimrock::Character::Skins

BRIM_COMPONENT(Brimrock::Character::Skins::SkinHandler, "Brimrock.Character.Skins")
