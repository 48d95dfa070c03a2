// The effect records: the effect table (effect ids to template paths, the pool's feed)
// and the per-character lists of which effect plays at which moment.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "framework/common/Collections.h"
#include "game/services/data/ContentLimits.h"
#include "game/services/pool/IPoolData.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {

// Kinds of character effect; there is no 6 and no 8.
enum class VfxType {
    None = 0,
    Run = 1,
    Shooting = 2,
    ShootingObstacle = 3,
    GetDamage = 4,
    Death = 5,
    Spawn = 7,
    Dash = 9,
    LevelUp = 10,
    CharacterMark = 11,
    ImmuneShield = 12,
    Radius = 13,
    CoinCollect = 14,
    LandPosition = 15,
    Agro = 16,
    GemCollect = 17,
};

struct VfxInfo {
    VfxType type = VfxType::None;
    bool IsMultipleEffects = false;
    std::string vfxId;               // the effect, unless IsMultipleEffects
    std::vector<std::string> vfxIds; // one picked at random when IsMultipleEffects
    float timerOfAdding = 0.0f;      // seconds
    BRIM_FIELDS(type, IsMultipleEffects, vfxId, vfxIds, timerOfAdding)
};

class CharacterVfxsInfo : public Engine::ScriptableObject {
public:
    std::vector<VfxInfo> vfxInfos;
    BRIM_FIELDS(vfxInfos)

    // The effect id of the first entry of the type (a random one of its ids when it holds
    // several); empty when there is no entry or its list is empty. The id lives as long as
    // the record: an effect played at every hit copies no string.
    const std::string& GetIdPathByType(VfxType type) const;
    // The first entry's timerOfAdding; 0 when there is none.
    float GetTimerByType(VfxType type) const;
};

using CharacterVfxsInfoPtr = std::shared_ptr<CharacterVfxsInfo>;

// "Data/Vfx/Data_Vfx".
class VfxData : public Engine::ScriptableObject, public Services::IPoolData {
public:
    Corvel::SerializableDictionary<std::string, std::string> infoPathsByIdes; // effect id -> template path
    int poolCount = 0; // copies of each effect made ahead by the pool

    BRIM_FIELDS(infoPathsByIdes, poolCount)
    // Content: poolCount 0 .. MaxContentCount.
    void CheckContent(Engine::Json::ReadContext& ctx)
    {
        Engine::Json::KeepWithin(ctx, "poolCount", poolCount, 0, MaxContentCount, 0);
    }

    // The template path of an effect id. An unknown id gives an empty path and one
    // warning, so whoever plays it plays nothing. The path lives as long as the table.
    const std::string& GetVFXPath(const std::string& id) const;
    std::vector<std::string> Ids() const { return infoPathsByIdes.Keys(); }

    // Pool feed.
    std::string GetPath(const std::string& id) const override { return GetVFXPath(id); }
    std::vector<std::string> GetTypes() const override { return Ids(); }
    int PoolCount() const override { return poolCount; }
    std::string PoolName() const override { return "Brimrock.Data.VfxData"; }
};

} // namespace Brimrock::Data
