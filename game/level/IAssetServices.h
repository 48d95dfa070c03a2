// The per-kind asset services of a level (level, loot, hero, enemy, projectile, in-level
// UI) that load templates by resource path and assemble heroes and enemies.
#pragma once

namespace Brimrock::Level {

class LevelAssetService;
class LootAssetService;
class HeroAssetService;
class EnemyAssetService;
class BulletAssetService;
class UiAssetService;

class IAssetServices {
public:
    virtual ~IAssetServices() = default;

    // In slot order; each is the same service for the holder's whole life.
    virtual LevelAssetService& Level() = 0;
    virtual LootAssetService& Loot() = 0;
    virtual HeroAssetService& Hero() = 0;
    virtual EnemyAssetService& Enemy() = 0;
    virtual BulletAssetService& Bullet() = 0;
    virtual UiAssetService& Ui() = 0;
};

} // namespace Brimrock::Level
