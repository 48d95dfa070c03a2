// The parts an assembled hero or enemy is made of, in the order the asset services add
// them. The parts themselves (managers, skins, animation, effects, push, hit shake,
// invincibility, health bars and messages, aim markers, loot drop, boss marker, final
// walk) belong to the characters, combat, interface and loot code, which register one
// builder per part here; the asset services decide which parts a character gets and in
// what order, and make the root and the skin copy. A part without a builder is skipped.
//
// A builder adds its components to `root` and returns the main one it added (nullptr
// when it adds none). The manager part's component must also be the character's
// ICharacterManager; the enemy's health-bar part returns the health-bar handler.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/records/Stats.h"
#include "game/services/data/CharacterRecords.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Level {

class IAssetServices;

// The kind of bar owner a health-bar handler is made for.
enum class CharacterType { None = 0, Hero = 1, Enemy = 2 };

// The enemy's parts, in assembly order.
enum class EnemyPart {
    Manager,       // EnemyManager.Initialize(record, root, skin), then SkinHandler.Initialize(record, enemy)
    Animations,    // AnimationsController.Initialize(enemy, events, showOverkill)
    Vfx,           // BaseVfxController.Initialize(enemy, events, VFX service, VFX data, record's VFX info)
    TargetVisual,  // CharacterTargetVisualPresenter.Initialize(root, skin), registered with the enemy
    Push,          // CharacterPushHandler.Initialize(enemy, record), pushable records only
    HitShake,      // HitShakeController.Initialize(enemy, skin's shake target)
    HealthBar,     // HealthBarHandler.Initialize(Enemy, skin, health, enemy, assets, events, no bullet bar)
    Messages,      // CharacterMessageHandler.Initialize(enemy, events, skin's health-bar root, record)
    DropLoot,      // DropLoot.Initialize(enemy, record as loot, events)
    Boss,          // the boss marker, boss records only
    Count
};

// The hero's parts, in assembly order.
enum class HeroPart {
    Manager,       // HeroManager; SkinHandler.Initialize(info, hero); HeroManager.Initialize(info, root, skin, stats, data)
    Push,          // CharacterPushHandler.Initialize(hero, info)
    HitShake,
    Invincibility, // CharacterInvincibilityHandler.Initialize(hero, stats handler, events, VFX info, VFX service)
    Animations,    // AnimationsController.Initialize(hero, events, false), before the effects, whose relay it makes
    Vfx,
    HealthBar,     // HealthBarHandler.Initialize(Hero, skin, health, hero, assets, events, info's useClipsSystem)
    Messages,
    VisualRadius,  // VisualRadiusPresenter.Initialize(info's VFX info, info's AttackRadius)
    FinalAutoMovement, // RoomFinalAutoMovement.Initialize(hero)
    Count
};

struct EnemyAssembly {
    std::string id;
    std::shared_ptr<Data::EnemyInfo> record;
    Engine::GameObject* root = nullptr;
    Engine::GameObject* skin = nullptr;               // the skin copy's root object
    Character::ICharacterManager* manager = nullptr;  // set once the manager part ran
    bool showOverkill = false;                        // enableOverkill and not isSkipOverkillAnimations
    IAssetServices* assetServices = nullptr;
    Services::Events::IEventsService* events = nullptr;
};

struct HeroAssembly {
    std::shared_ptr<Data::HeroInfo> info;
    Character::Stats stats;                           // the service's own copy of the given stats
    Engine::GameObject* root = nullptr;
    Engine::GameObject* skin = nullptr;
    Character::ICharacterManager* manager = nullptr;
    bool showBulletBar = false;                       // the info's useClipsSystem
    IAssetServices* assetServices = nullptr;
    Services::Events::IEventsService* events = nullptr;
};

class CharacterAssembly {
public:
    using EnemyBuilder = std::function<Engine::Component*(EnemyAssembly&)>;
    using HeroBuilder = std::function<Engine::Component*(HeroAssembly&)>;

    struct Builders {
        std::array<EnemyBuilder, static_cast<std::size_t>(EnemyPart::Count)> enemy;
        std::array<HeroBuilder, static_cast<std::size_t>(HeroPart::Count)> hero;
    };

    // Registration by the part's owner (an empty function removes the builder).
    static void Register(EnemyPart part, EnemyBuilder builder);
    static void Register(HeroPart part, HeroBuilder builder);

    // Runs the part's builder; nullptr when it has none.
    static Engine::Component* Run(EnemyPart part, EnemyAssembly& assembly);
    static Engine::Component* Run(HeroPart part, HeroAssembly& assembly);

    // The whole table, so a test can put its own builders in and the previous ones back.
    static Builders Snapshot();
    static void Restore(Builders builders);

private:
    static Builders& Table();
};

} // namespace Brimrock::Level
