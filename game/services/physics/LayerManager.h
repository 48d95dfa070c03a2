// The physics layers the game defines: their names, their numbers in the project's
// physics settings, and which layer a shooter's projectiles hit.
//
// The numbers are looked up by name once, on the first use of any of them, through the
// engine's name-to-layer table; a name the project does not define gives -1.
#pragma once

namespace Brimrock::Services {

class LayerManager {
public:
    LayerManager() = delete;

    static constexpr const char* Default = "Default";
    static constexpr const char* Enemy = "Enemy";
    static constexpr const char* MapObject = "MapObject";
    static constexpr const char* Player = "Player";
    static constexpr const char* Projectile = "Projectile";
    static constexpr const char* EnemyProjectile = "EnemyProjectile";
    static constexpr const char* HighObstacle = "HighObstacle";
    static constexpr const char* LowObstacle = "LowObstacle";
    static constexpr const char* CharacterMovement = "CharacterMovement";
    static constexpr const char* HeroMovement = "HeroMovement";
    static constexpr const char* EnemyRadius = "EnemyRadius";
    static constexpr const char* TargetPointConstraints = "TargetPointConstraints";

    static int DefaultLayer();
    static int EnemyLayer();
    static int MapObjectLayer();
    static int PlayerLayer();
    static int ProjectileLayer();
    static int EnemyProjectileLayer();
    static int HighObstacleLayer();
    static int LowObstacleLayer();
    static int CharacterMovementLayer();
    static int HeroMovementLayer();
    static int EnemyRadiusLayer();
    static int TargetPointConstraintsLayer();

    // By the name of the shooter's layer: "Enemy" hits PlayerLayer, "Player" hits
    // EnemyLayer, anything else ProjectileLayer.
    static int GetProjectileTargetLayer(int shooterLayer);
    // The same from a one-bit layer mask (2 to the power of the layer). Compared as
    // 32-bit floats, as the grenade's explosion always did.
    static int GetProjectileTargetLayerByMask(int shooterLayerMask);
};

} // namespace Brimrock::Services
