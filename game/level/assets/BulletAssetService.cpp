/*
 * Turns a projectile type name into a pooled object: the projectile table gives the path and the
 * shared scene-object pool gives the object kept for that path.
 */
#include "game/level/assets/BulletAssetService.h"

#include "game/services/data/DataHub.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Level {

Engine::GameObject* BulletAssetService::GetBullet(const std::string& bulletType, Engine::Transform* parent)
{
    auto bullets = Data::DataHub::Instance().Bullets();
    // No table, an empty path and an empty-handed pool all give nullptr, so callers must test the
    // result.
    if (!bullets) return nullptr;
    const std::string& path = bullets->GetBulletPath(bulletType);
    if (path.empty()) return nullptr;
    Engine::GameObject* bullet = Services::SceneObjectPool::Get(path);
    if (!bullet) return nullptr;
    Engine::Transform* transform = bullet->GetTransform();
    transform->SetLocalScale(Engine::Vector3::one);
    transform->SetParent(parent, true);
    return bullet;
}

} // namespace Brimrock::Level
