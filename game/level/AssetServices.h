// The asset services of the services hub, built with the event bus: one service per kind,
// made in the order level, loot, hero, enemy, projectile, UI, none with a template cache.
// For the process it forgets the scene-object pool's objects whenever a level finishes, and fills
// the effect and projectile pools again whenever one starts.
#pragma once

#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "game/level/IAssetServices.h"
#include "game/level/assets/BulletAssetService.h"
#include "game/level/assets/EnemyAssetService.h"
#include "game/level/assets/HeroAssetService.h"
#include "game/level/assets/LevelAssetService.h"
#include "game/level/assets/LootAssetService.h"
#include "game/level/assets/UiAssetService.h"
#include "game/services/events/IEventsService.h"

#include <memory>

namespace Brimrock::Level {

class AssetServices final : public Engine::Object, public IAssetServices {
public:
    explicit AssetServices(std::shared_ptr<Services::Events::IEventsService> eventsService);
    ~AssetServices() override;

    LevelAssetService& Level() override { return level_; }
    LootAssetService& Loot() override { return loot_; }
    HeroAssetService& Hero() override { return hero_; }
    EnemyAssetService& Enemy() override { return enemy_; }
    BulletAssetService& Bullet() override { return bullet_; }
    UiAssetService& Ui() override { return ui_; }

private:
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    // Declared in the order they are made.
    LevelAssetService level_;
    LootAssetService loot_;
    HeroAssetService hero_;
    EnemyAssetService enemy_;
    BulletAssetService bullet_;
    UiAssetService ui_;
    Engine::DisposablePtr levelFinished_;
    Engine::DisposablePtr levelStarted_;
};

} // namespace Brimrock::Level
