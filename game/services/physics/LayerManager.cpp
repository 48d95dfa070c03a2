/*
 * Resolves layer names to numbers and picks the layer a shooter's projectiles should hit. The
 * accessors read one shared table, filled on first use. The two target lookups apply the same
 * rule, one starting from a layer number and its name, the other from a mask compared with powers
 * of two.
 */
#include "game/services/physics/LayerManager.h"

#include "engine/physics/LayerMask.h"

#include <cmath>
#include <string>

namespace Brimrock::Services {

namespace {

struct LayerNumbers {
    // The order must match the initializer in Numbers(): the values are assigned by position, and
    // since all are int, a swap would still compile.
    int defaultLayer, enemy, mapObject, player, projectile, enemyProjectile, highObstacle, lowObstacle,
        characterMovement, heroMovement, enemyRadius, targetPointConstraints;
};

const LayerNumbers& Numbers()
{
    using Engine::LayerMask;
    static const LayerNumbers numbers{
        LayerMask::NameToLayer(LayerManager::Default),
        LayerMask::NameToLayer(LayerManager::Enemy),
        LayerMask::NameToLayer(LayerManager::MapObject),
        LayerMask::NameToLayer(LayerManager::Player),
        LayerMask::NameToLayer(LayerManager::Projectile),
        LayerMask::NameToLayer(LayerManager::EnemyProjectile),
        LayerMask::NameToLayer(LayerManager::HighObstacle),
        LayerMask::NameToLayer(LayerManager::LowObstacle),
        LayerMask::NameToLayer(LayerManager::CharacterMovement),
        LayerMask::NameToLayer(LayerManager::HeroMovement),
        LayerMask::NameToLayer(LayerManager::EnemyRadius),
        LayerMask::NameToLayer(LayerManager::TargetPointConstraints),
    };
    return numbers;
}

} // namespace

int LayerManager::DefaultLayer() { return Numbers().defaultLayer; }
int LayerManager::EnemyLayer() { return Numbers().enemy; }
int LayerManager::MapObjectLayer() { return Numbers().mapObject; }
int LayerManager::PlayerLayer() { return Numbers().player; }
int LayerManager::ProjectileLayer() { return Numbers().projectile; }
int LayerManager::EnemyProjectileLayer() { return Numbers().enemyProjectile; }
int LayerManager::HighObstacleLayer() { return Numbers().highObstacle; }
int LayerManager::LowObstacleLayer() { return Numbers().lowObstacle; }
int LayerManager::CharacterMovementLayer() { return Numbers().characterMovement; }
int LayerManager::HeroMovementLayer() { return Numbers().heroMovement; }
int LayerManager::EnemyRadiusLayer() { return Numbers().enemyRadius; }
int LayerManager::TargetPointConstraintsLayer() { return Numbers().targetPointConstraints; }

int LayerManager::GetProjectileTargetLayer(int shooterLayer)
{
    // Held as a std::string so that the comparisons below test the text and not pointer addresses.
    const std::string name = Engine::LayerMask::LayerToName(shooterLayer);
    if (name == Enemy) return PlayerLayer();
    if (name == Player) return EnemyLayer();
    return ProjectileLayer();
}

int LayerManager::GetProjectileTargetLayerByMask(int shooterLayerMask)
{
    const float mask = static_cast<float>(shooterLayerMask);
    // If the enemy layer is 8, the power is 256, so a mask of 256 gives the player layer. A mask
    // with a second bit, such as 768, equals neither power and falls through to the projectile
    // layer. An undefined layer, -1, gives 0.5, which no integer mask equals.
    if (mask == static_cast<float>(std::pow(2.0f, static_cast<float>(EnemyLayer())))) return PlayerLayer();
    if (mask == static_cast<float>(std::pow(2.0f, static_cast<float>(PlayerLayer())))) return EnemyLayer();
    return ProjectileLayer();
}

} // namespace Brimrock::Services
