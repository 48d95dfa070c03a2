#include "game/services/events/HitRecords.h"

#include <vector>

namespace Brimrock::Services::Events {

namespace {

std::vector<CharacterDamagedInfoPtr>& Records()
{
    thread_local std::vector<CharacterDamagedInfoPtr> records = [] {
        std::vector<CharacterDamagedInfoPtr> kept;
        kept.reserve(HitRecords::Capacity);
        return kept;
    }();
    return records;
}

} // namespace

CharacterDamagedInfoPtr HitRecords::Make(const CharacterDamagedInfo& values)
{
    std::vector<CharacterDamagedInfoPtr>& records = Records();
    // Only this list holds a free one: no receiver kept it and no delivery runs with it.
    for (const CharacterDamagedInfoPtr& record : records) {
        if (record.use_count() != 1) continue;
        *record = values;
        return record;
    }
    auto record = std::make_shared<CharacterDamagedInfo>(values);
    if (records.size() < Capacity) records.push_back(record);
    return record;
}

std::size_t HitRecords::Kept() { return Records().size(); }

} // namespace Brimrock::Services::Events
