/*
 * Builds enemies and heroes by filling an assembly record step by step and passing it to the
 * registered part builders. Both paths make a root, copy the skin under it, run the manager part,
 * then the remaining parts, and finally give the skin its snapshot style. The order matters
 * because later parts read the root, skin and manager that earlier steps stored in the record. A
 * missing skin or manager ends the build with nullptr and the root destroyed, so callers never get
 * a half-made character.
 */
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/physics/Collider.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/presentation/SkinHandler.h"
#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/level/assets/SnapshotStyles.h"
#include "game/level/internal/CharacterKinds.h"
#include "game/level/internal/HubAccess.h"
#include "game/services/data/DataHub.h"

namespace Brimrock::Level {

namespace {

// A root object of the character on its layer under `parent`.
Engine::GameObject* MakeRoot(const std::string& name, int layer, Engine::Transform* parent)
{
    Engine::GameObject* root = Engine::GameObject::Create(name);
    // A negative layer means none was given or found; the object then keeps the layer it was
    // created with.
    if (layer >= 0) root->SetLayer(layer);
    if (parent) root->GetTransform()->SetParent(parent);
    return root;
}

// A skin whose hit collider lies on another layer or has no size makes an enemy no shot
// reaches, and its room could never be cleared. The loaded template is mended by field,
// once: its copies, and the skin's later loads in this run, are sound.
void KeepSkinHittable(const std::string& path, Engine::GameObject* skin)
{
    Engine::Collider* hit = nullptr;
    // The collider named by the skin handler wins, and one on the skin object itself is only the
    // fallback. With neither there is nothing to mend, and the template is left as it is.
    if (auto* handler = skin->GetComponent<Character::Skins::SkinHandler>()) hit = handler->HitCollider();
    if (!hit) hit = skin->GetComponent<Engine::Collider>();
    if (!hit) return;
    auto refuse = [&path](const std::string& field, const std::string& value, const std::string& used) {
        Corvel::CustomDebug::LogWarning("[EnemyAssetService] " + path + ".json: the hit collider's " + field + ": " +
                                        value + " leaves the enemy out of reach of every shot; " + used + " is used");
    };
    Engine::GameObject* body = hit->GetGameObject();
    // The layer is checked on the collider's own object, which may be a child of the skin, because
    // that is the object a shot has to meet.
    if (body->Layer() != internal::EnemyLayer()) {
        refuse("layer", std::to_string(body->Layer()), std::to_string(internal::EnemyLayer()));
        body->SetLayer(internal::EnemyLayer());
    }
    // std::to_string writes six decimals, so the trailing zeros are cut and then a bare point: 0.5
    // goes from "0.500000" to "0.5", and 2 from "2.000000" through "2." to "2". The point stops
    // the first cut, so 0 becomes "0" and not an empty text.
    auto number = [](float value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') text.pop_back();
        return text;
    };
    // The fallbacks are the colliders' own defaults.
    if (auto* capsule = dynamic_cast<Engine::CapsuleCollider*>(hit)) {
        // Written as a negated "greater than" so that NaN is refused along with zero and negative
        // values; "<= 0" would let NaN through. The warning is made before the setter runs, so it
        // shows the refused value.
        if (!(capsule->Radius() > 0.0f)) {
            refuse("radius", number(capsule->Radius()), "0.5");
            capsule->SetRadius(0.5f);
        }
        if (!(capsule->Height() > 0.0f)) {
            refuse("height", number(capsule->Height()), "2");
            capsule->SetHeight(2.0f);
        }
    } else if (auto* sphere = dynamic_cast<Engine::SphereCollider*>(hit)) {
        if (!(sphere->Radius() > 0.0f)) {
            refuse("radius", number(sphere->Radius()), "0.5");
            sphere->SetRadius(0.5f);
        }
    } else if (auto* box = dynamic_cast<Engine::BoxCollider*>(hit)) {
        const Engine::Vector3& size = box->Size();
        // One bad side replaces the whole box: (2, 0, 3) becomes (1, 1, 1), not (2, 1, 3).
        if (!(size.x > 0.0f && size.y > 0.0f && size.z > 0.0f)) {
            refuse("size", "(" + number(size.x) + ", " + number(size.y) + ", " + number(size.z) + ")", "(1, 1, 1)");
            box->SetSize(Engine::Vector3::one);
        }
    }
}

bool AreHealthBarsEnabled()
{
    // Without the service the switch counts as off, so enemies get no health bar.
    auto ua = internal::TryUaService();
    return ua && ua->UaDebug().AreHealthBarsEnabled();
}

} // namespace

// ---------------------------------------------------------------- enemies

Character::ICharacterManager* EnemyAssetService::InstantiateEnemy(const std::string& id, Engine::Transform* parent,
                                                                  const Engine::Vector3& position)
{
    EnemyAssembly assembly;
    assembly.id = id;
    assembly.assetServices = owner_;
    assembly.events = events_.get();
    // The same shared record the enemy service read (and applied the imported stats to).
    auto enemies = Data::DataHub::Instance().Enemies();
    // With no enemy table, or no record at the path, the record stays null and the build goes on:
    // the enemy then counts as not pushable, not a boss and without overkill. The manager builder
    // receives that null record and decides what to do with it.
    if (enemies) assembly.record = Engine::Resources::Load<Data::EnemyInfo>(enemies->GetInfoPath(id));

    assembly.root = MakeRoot("Enemy_" + id, internal::EnemyLayer(), parent);
    assembly.root->GetTransform()->SetPosition(position);

    const std::string skinPath = AssetPaths::Enemies::GetSkinPath(id);
    // The template has to be mended before the next line copies it, or this enemy would carry the
    // unmended collider. A missing template is passed over here, since InstantiateOrDiscard logs
    // it.
    if (Engine::GameObject* skin = LoadTemplate(skinPath)) KeepSkinHittable(skinPath, skin);
    assembly.skin = InstantiateOrDiscard(skinPath, assembly.root);
    // The root is already destroyed at this point, so it must not be touched again.
    if (!assembly.skin) return nullptr;
    assembly.showOverkill = assembly.record && assembly.record->enableOverkill && !assembly.record->isSkipOverkillAnimations;

    // The cast gives nullptr for a missing builder, for a builder that returned nullptr and for a
    // component that is not a character manager, so one test covers all three. The result is
    // stored in the assembly because the parts below work on it.
    assembly.manager = dynamic_cast<Character::ICharacterManager*>(CharacterAssembly::Run(EnemyPart::Manager, assembly));
    if (!assembly.manager) {
        // The service counts an enemy it cannot make as gone; its body must go too.
        Engine::Destroy(assembly.root);
        return nullptr;
    }
    CharacterAssembly::Run(EnemyPart::Animations, assembly);
    CharacterAssembly::Run(EnemyPart::Vfx, assembly);
    CharacterAssembly::Run(EnemyPart::TargetVisual, assembly);
    if (assembly.record && assembly.record->isPushable) CharacterAssembly::Run(EnemyPart::Push, assembly);
    CharacterAssembly::Run(EnemyPart::HitShake, assembly);
    // The record's type makes a boss, not a flag in it. A null record casts to null and so counts
    // as an ordinary enemy.
    const bool isBoss = std::dynamic_pointer_cast<Data::BossEnemyInfo>(assembly.record) != nullptr;
    // Floating messages are added together with the bar, so bosses, and every enemy while the
    // switch is off, go without both.
    if (!isBoss && AreHealthBarsEnabled()) AddHealthBar(assembly);
    CharacterAssembly::Run(EnemyPart::DropLoot, assembly);
    if (isBoss) CharacterAssembly::Run(EnemyPart::Boss, assembly);
    SnapshotStyles::StyleCharacter(assembly.skin, assembly.manager, isBoss);
    return assembly.manager;
}

Engine::Component* EnemyAssetService::AddHealthBar(Character::ICharacterManager* manager, Engine::GameObject* skin,
                                                   const std::shared_ptr<Data::EnemyInfo>& characterInfo)
{
    // Rebuilds a partial assembly for an enemy that already exists. The id stays empty and
    // showOverkill false, so the health-bar and message builders must not depend on them here.
    EnemyAssembly assembly;
    assembly.record = characterInfo;
    assembly.manager = manager;
    // The root is the object the manager component sits on; it stays nullptr when the manager is
    // null or is not a component.
    if (auto* component = dynamic_cast<Engine::Component*>(manager)) assembly.root = component->GetGameObject();
    assembly.skin = skin;
    assembly.assetServices = owner_;
    assembly.events = events_.get();
    return AddHealthBar(assembly);
}

Engine::Component* EnemyAssetService::AddHealthBar(EnemyAssembly& assembly)
{
    // The message part runs even when no bar was made, and its own result is dropped.
    Engine::Component* handler = CharacterAssembly::Run(EnemyPart::HealthBar, assembly);
    CharacterAssembly::Run(EnemyPart::Messages, assembly);
    return handler;
}

// ---------------------------------------------------------------- heroes

Character::ICharacterManager* HeroAssetService::InstantiateCurrentHero(Engine::Transform* parent,
                                                                       const Character::Stats& heroStats,
                                                                       const std::shared_ptr<Data::HeroInfo>& info)
{
    HeroAssembly assembly;
    assembly.info = info;
    assembly.stats = heroStats;
    assembly.showBulletBar = info && info->useClipsSystem;
    assembly.assetServices = owner_;
    assembly.events = events_.get();
    assembly.root = MakeRoot("Hero", internal::PlayerLayer(), parent);

    assembly.skin =
        InstantiateOrDiscard(AssetPaths::Heroes::GetSkinPath(info ? info->Id() : std::string()), assembly.root);
    if (!assembly.skin) return nullptr;

    assembly.manager = dynamic_cast<Character::ICharacterManager*>(CharacterAssembly::Run(HeroPart::Manager, assembly));
    if (!assembly.manager) {
        // A hero the manager part refused (its weapon is missing) leaves nothing behind.
        Engine::Destroy(assembly.root);
        return nullptr;
    }
    // Every part is run without conditions, unlike the enemy's push and health bar. Results are
    // ignored, so a part without a builder does not stop the ones after it. Animations must stay
    // ahead of Vfx, which uses the relay that the animation part makes.
    for (HeroPart part : {HeroPart::Push, HeroPart::HitShake, HeroPart::Invincibility, HeroPart::Animations,
                          HeroPart::Vfx, HeroPart::HealthBar, HeroPart::Messages, HeroPart::VisualRadius,
                          HeroPart::FinalAutoMovement})
        CharacterAssembly::Run(part, assembly);
    SnapshotStyles::StyleCharacter(assembly.skin, assembly.manager, false);
    return assembly.manager;
}

} // namespace Brimrock::Level
