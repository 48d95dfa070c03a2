// The projectile table: projectile names to their template paths, the limits of stuck
// projectiles, and how many copies of each template the scene-object pool makes ahead.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/math/Vector2.h"
#include "framework/common/Collections.h"
#include "game/combat/records/AttackSkills.h"
#include "game/services/data/ContentLimits.h"
#include "game/services/pool/IPoolData.h"

#include <string>
#include <vector>

namespace Brimrock::Data {

enum class EBulletType { Bullet = 1, Grenade = 2, Axe = 3, Arrow = 4, IceNeedle = 5, Spear = 6, Beam = 7 };

enum class BulletPierceRotationType { None = 0, ToCenter = 1, RandomInCurrentRotation = 2, RandomInStartRotation = 3 };

// "Data/Bullets/Data_Bullets".
class BulletsData : public Engine::ScriptableObject, public Services::IPoolData {
public:
    Corvel::SerializableDictionary<std::string, std::string> infoPathsByIdes; // name -> template path
    float minBulletHeightMultiplier = 0.0f; // carried, not read
    Engine::Vector2 distanceBorders;        // carried, not read
    int maxPersistentBulletsOnLevel = 0;
    Corvel::SerializableDictionary<Skills::BulletPierceTargetType, int> maxPersistentBulletsByTarget;
    BulletPierceRotationType pierceRotationType = BulletPierceRotationType::RandomInCurrentRotation;
    Engine::Vector2 rotationRandomBorders;  // degrees
    float rotationToCenterFactor = 0.0f;
    float rotationBounceTime = 1.0f;        // seconds
    int poolCount = 0;                      // copies per template made ahead

    BRIM_FIELDS(infoPathsByIdes, minBulletHeightMultiplier, distanceBorders, maxPersistentBulletsOnLevel,
                maxPersistentBulletsByTarget, pierceRotationType, rotationRandomBorders, rotationToCenterFactor,
                rotationBounceTime, poolCount)
    // Content: poolCount 0 .. MaxContentCount.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "poolCount", poolCount, 0, MaxContentCount, 0);
    }

    std::vector<std::string> BulletTypes() const { return infoPathsByIdes.Keys(); }
    // A name that is not listed is a key-not-found error.
    const std::string& GetBulletPath(const std::string& id) const { return infoPathsByIdes.At(id); }

    // Pool feed.
    std::string GetPath(const std::string& id) const override { return GetBulletPath(id); }
    std::vector<std::string> GetTypes() const override { return BulletTypes(); }
    int PoolCount() const override { return poolCount; }
    std::string PoolName() const override { return "BulletsData"; }
};

} // namespace Brimrock::Data
