// The characters' parts of the asset services' assembly (game/level/assets/
// CharacterAssembly.h): the hero's and the enemy's manager, animation, effects, hit-shake
// and floating-message parts, the hero's invincibility, attack radius and final walk, and
// the calls through which the developer switch for enemy health bars reaches the bars
// (the health-bar parts themselves are the interface's, registered by composition/bindings).
#include "engine/core/GameObject.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/IHealthBarHandler.h"
#include "game/characters/managers/EnemyManager.h"
#include "game/characters/managers/HeroManager.h"
#include "game/characters/movement/RoomFinalAutoMovement.h"
#include "game/characters/presentation/AnimationsController.h"
#include "game/characters/presentation/BlinkAndShake.h"
#include "game/characters/presentation/CharacterMessageHandler.h"
#include "game/characters/presentation/CharacterVfx.h"
#include "game/combat/attack/HeroAttackController.h"
#include "game/characters/stats/CharacterInvincibilityHandler.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/level/enemies/EnemyHealthBarAccess.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

namespace {

using Level::CharacterAssembly;
using Level::EnemyAssembly;
using Level::EnemyPart;
using Level::HeroAssembly;
using Level::HeroPart;

// The skin copy's handler; a template without one is a content error that keeps the
// character from being built.
Skins::SkinHandler* SkinOf(Engine::GameObject* skin, const char* service, const std::string& who)
{
    // A null skin copy takes the same path as a copy without the handler: one error in the log,
    // and null for the caller.
    Skins::SkinHandler* handler = skin ? skin->GetComponent<Skins::SkinHandler>() : nullptr;
    if (!handler)
        Corvel::CustomDebug::LogError(std::string("[") + service + "] '" + who +
                                      "' is not built: its skin has no SkinHandler");
    return handler;
}

// In both tables of the weapons data.
bool HasWeapon(const std::string& weaponId)
{
    auto weapons = Data::DataHub::Instance().Weapons();
    // The checks run left to right and stop at the first failure. The id must have a record path,
    // the record must actually be obtained, and the id must have a template path. The template
    // itself is not loaded here, so only its entry in the table is tested.
    return weapons && weapons->weaponInfoPaths.ContainsKey(weaponId) && weapons->GetWeaponInfoById(weaponId) &&
           weapons->weaponTemplatePaths.ContainsKey(weaponId);
}

// An enemy without a record (the content reader has reported it) is not built.
Engine::Component* BuildEnemy(EnemyAssembly& assembly)
{
    // Quiet, unlike the missing skin below, which SkinOf logs.
    if (!assembly.root || !assembly.record) return nullptr;
    Skins::SkinHandler* skin = SkinOf(assembly.skin, "EnemyAssetService", "Enemy_" + assembly.id);
    if (!skin) return nullptr;
    // Added only after the skin is found, so a refused enemy leaves no manager on its root.
    auto* enemy = assembly.root->AddComponent<EnemyManager>();
    enemy->Initialize(assembly.record, assembly.root, skin);
    // After the manager, the reverse of the hero's order.
    skin->Initialize(assembly.record, enemy);
    return enemy;
}

// A hero whose default weapon the weapons table lacks is not built at all, rather than
// left half-made.
Engine::Component* BuildHero(HeroAssembly& assembly)
{
    if (!assembly.root || !assembly.info) return nullptr;
    const std::string heroId = assembly.info->Id();
    const std::string weaponId = assembly.info->DefaultWeaponId();
    // Tested before anything is added to the root, so this refusal leaves the object as it came.
    if (!HasWeapon(weaponId)) {
        Corvel::CustomDebug::LogError("[HeroAssetService] Hero '" + heroId + "' is not built: its default weapon '" +
                                      weaponId + "' is missing from the weapons tables");
        return nullptr;
    }
    Skins::SkinHandler* skin = SkinOf(assembly.skin, "HeroAssetService", heroId);
    if (!skin) return nullptr;
    auto* hero = assembly.root->AddComponent<HeroManager>();
    // The skin first: the hero's parts read its anchors.
    skin->Initialize(assembly.info, hero);
    // Unlike the enemy's, this Initialize can refuse; the refusal reaches the caller as the same
    // null that the earlier failures give.
    if (!hero->Initialize(assembly.info, assembly.root, skin, assembly.stats, Data::DataHub::Instance())) return nullptr;
    return hero;
}

Engine::Component* BuildInvincibility(HeroAssembly& assembly)
{
    // The manager has to be in the assembly by now, because the handler takes its stats handler
    // from it. The record is optional: without it the handler gets no effects settings.
    if (!assembly.root || !assembly.manager) return nullptr;
    auto& hub = Services::ServicesHub::Instance();
    auto* handler = assembly.root->AddComponent<CharacterInvincibilityHandler>();
    handler->Initialize(assembly.manager, assembly.manager->StatsHandler(), hub.EventsService(),
                        assembly.info ? assembly.info->GetCharacterVfxsInfo() : nullptr, hub.VfxService());
    return handler;
}

// A cast across from the component to the interface it also implements. It gives null for a null
// handler and for a component that is no health bar, so callers need just one check.
IHealthBarHandler* HealthBarOf(Engine::Component* handler) { return dynamic_cast<IHealthBarHandler*>(handler); }

Engine::Component* BuildAnimations(Engine::GameObject* root, ICharacterManager* manager, bool showOverkill)
{
    // Shared by heroes and enemies, whose assembly types differ; the lambdas at the registration
    // pick out the fields each builder needs.
    if (!root || !manager) return nullptr;
    auto* animations = root->AddComponent<Animations::AnimationsController>();
    animations->Initialize(manager, Services::ServicesHub::Instance().EventsService(), showOverkill);
    return animations;
}

// After the animations part, whose relay on the model it shares.
Engine::Component* BuildVfx(Engine::GameObject* root, ICharacterManager* manager,
                            const std::shared_ptr<Data::CharacterInfo>& info)
{
    if (!root || !manager) return nullptr;
    auto& hub = Services::ServicesHub::Instance();
    auto* vfx = root->AddComponent<Vfxs::BaseVfxController>();
    // The record is optional here as well: without one the controller is still added, with null in
    // place of the character's own effects settings.
    vfx->Initialize(manager, hub.EventsService(), hub.VfxService(), Data::DataHub::Instance().Vfx(),
                    info ? info->GetCharacterVfxsInfo() : nullptr);
    return vfx;
}

Engine::Component* BuildHitShake(Engine::GameObject* root, ICharacterManager* manager)
{
    if (!root || !manager) return nullptr;
    // ShakeTarget is read through the concrete skin class, hence the cast. If the manager has no
    // skin or one of another class, the shake part is still added and gets a null target.
    auto* skin = dynamic_cast<Skins::SkinHandler*>(manager->SkinHandler());
    auto* shake = root->AddComponent<HitShakeController>();
    shake->Initialize(manager, skin ? skin->ShakeTarget() : nullptr);
    return shake;
}

Engine::Component* BuildMessages(Engine::GameObject* root, ICharacterManager* manager,
                                 const std::shared_ptr<Data::CharacterInfo>& info)
{
    if (!root || !manager) return nullptr;
    // The interface is enough here, since HealthBarRoot is reached through it. Without a skin the
    // messages part starts with a null anchor.
    ISkinHandler* skin = manager->SkinHandler();
    auto* messages = root->AddComponent<Messages::CharacterMessageHandler>();
    messages->Initialize(manager, Services::ServicesHub::Instance().EventsService(),
                         skin ? skin->HealthBarRoot() : nullptr, info);
    return messages;
}

// The lambda is called on the spot, so the builders are registered during static initialisation;
// the constant exists to give that call a place to run. Services and data hubs are not touched at
// this point: the builders ask for them when a character is assembled. The object file has to be
// linked into the program, or none of these parts is registered.
const bool partsRegistered = [] {
    CharacterAssembly::Register(EnemyPart::Manager, &BuildEnemy);
    CharacterAssembly::Register(EnemyPart::Animations,
                                [](EnemyAssembly& a) { return BuildAnimations(a.root, a.manager, a.showOverkill); });
    // Heroes have no overkill setting in this call, so false is fixed here, while enemies pass the
    // one from their assembly.
    CharacterAssembly::Register(HeroPart::Animations,
                                [](HeroAssembly& a) { return BuildAnimations(a.root, a.manager, false); });
    CharacterAssembly::Register(EnemyPart::Vfx, [](EnemyAssembly& a) { return BuildVfx(a.root, a.manager, a.record); });
    CharacterAssembly::Register(HeroPart::Vfx, [](HeroAssembly& a) { return BuildVfx(a.root, a.manager, a.info); });
    CharacterAssembly::Register(EnemyPart::HitShake, [](EnemyAssembly& a) { return BuildHitShake(a.root, a.manager); });
    CharacterAssembly::Register(HeroPart::HitShake, [](HeroAssembly& a) { return BuildHitShake(a.root, a.manager); });
    CharacterAssembly::Register(EnemyPart::Messages,
                                [](EnemyAssembly& a) { return BuildMessages(a.root, a.manager, a.record); });
    CharacterAssembly::Register(HeroPart::Messages, [](HeroAssembly& a) { return BuildMessages(a.root, a.manager, a.info); });
    // The return type is spelled out because the two returns, nullptr and a presenter pointer,
    // would otherwise deduce different types and not compile. This part needs the root and the
    // record but not the manager.
    CharacterAssembly::Register(HeroPart::VisualRadius, [](HeroAssembly& a) -> Engine::Component* {
        if (!a.root || !a.info) return nullptr;
        auto* radius = a.root->AddComponent<Combat::VisualRadiusPresenter>();
        radius->Initialize(a.info->GetCharacterVfxsInfo(), a.info->AttackRadius());
        return radius;
    });
    // The builders above that test the manager return null and add nothing without one, so the
    // assembly must hold the manager before they are run. The order of the Register calls does not
    // provide that by itself.
    CharacterAssembly::Register(HeroPart::Manager, &BuildHero);
    CharacterAssembly::Register(HeroPart::Invincibility, &BuildInvincibility);
    CharacterAssembly::Register(HeroPart::FinalAutoMovement, [](HeroAssembly& a) -> Engine::Component* {
        if (!a.root || !a.manager) return nullptr;
        auto* walk = a.root->AddComponent<RoomFinalAutoMovement>();
        walk->Initialize(a.manager);
        return walk;
    });

    // Three callbacks let the level side work with a health bar as a plain component, without
    // knowing its interface. What find returns is what the other two expect as their handler.
    Level::EnemyHealthBarAccess access;
    access.find = [](Engine::GameObject* root) -> Engine::Component* {
        // Looks at the root object itself, not at its children. A root without a bar gives null,
        // which the other two callbacks accept and ignore.
        return root ? dynamic_cast<Engine::Component*>(root->GetComponent<IHealthBarHandler>()) : nullptr;
    };
    access.show = [](Engine::Component* handler, bool isShow) {
        if (auto* bar = HealthBarOf(handler)) bar->Show(isShow);
    };
    access.setBarActive = [](Engine::Component* handler, bool isActive, bool globalActivity) {
        if (auto* bar = HealthBarOf(handler)) bar->SetBarActive(isActive, globalActivity);
    };
    // The callbacks capture nothing, so they can outlive this function. The local struct is moved
    // from here and must not be used afterwards.
    Level::EnemyHealthBarAccess::Register(std::move(access));
    return true;
}();

} // namespace

} // namespace Brimrock::Character
