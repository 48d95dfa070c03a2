#include "game/services/data/TuningRecords.h"

namespace Brimrock::Data {

Corvel::OrderedMap<std::string, int> HeroesGroupData::DefaultPartyCards() const
{
    Corvel::OrderedMap<std::string, int> cards;
    for (const HeroesCard& card : defaultPartyCards) cards.TryAdd(card.hero, card.count);
    return cards;
}

bool GizmosData::AddGizmoDrawler(const std::string& id)
{
    if (!gizmos.ContainsKey(id)) gizmos.Add(id, true);
    return gizmos.At(id);
}

} // namespace Brimrock::Data
