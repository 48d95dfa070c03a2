/*
 * Resolves a character's effect type to an effect id and timer, and an effect id to its template
 * path; a miss yields an empty string or 0, not an error.
 */
#include "game/services/data/VfxRecords.h"

#include "engine/math/Random.h"
#include "framework/common/Collections.h"
#include "framework/common/CustomDebug.h"

namespace Brimrock::Data {

const std::string& CharacterVfxsInfo::GetIdPathByType(VfxType type) const
{
    // Static because the result is a reference: a local string would dangle once the call returns.
    static const std::string none;
    for (const VfxInfo& info : vfxInfos) {
        if (info.type != type) continue;
        if (!info.IsMultipleEffects) return info.vfxId;
        if (info.vfxIds.empty()) return none;
        return info.vfxIds[static_cast<std::size_t>(Corvel::EngineDraw(0, static_cast<int>(info.vfxIds.size())))];
    }
    return none;
}

float CharacterVfxsInfo::GetTimerByType(VfxType type) const
{
    // Same first-match scan as GetIdPathByType, so the timer and the id come from one entry.
    for (const VfxInfo& info : vfxInfos)
        if (info.type == type) return info.timerOfAdding;
    return 0.0f;
}

const std::string& VfxData::GetVFXPath(const std::string& id) const
{
    // Effects play every frame: the stored path is handed out, not copied.
    if (const std::string* path = infoPathsByIdes.Find(id)) return *path;
    Corvel::CustomDebug::LogWarning("[VfxData] GetVFXPath: no effect with the id '" + id + "'");
    static const std::string none;
    return none;
}

} // namespace Brimrock::Data
