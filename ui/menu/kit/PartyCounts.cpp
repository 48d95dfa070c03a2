/*
 * Holds the party as a count per squad card and adds the total up from those counts on each
 * request, so there is no stored sum to keep in step. Set checks the range of one squad's count,
 * while AllowsChange and IsValid judge the total against the limits given to Reset.
 */
#include "ui/menu/kit/PartyCounts.h"

#include "engine/ui/Text.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Ui {

void PartyCounts::Reset(int minimum, int maximum)
{
    minCards = minimum;
    maxCards = maximum;
    counts.Clear();
}

bool PartyCounts::Set(const std::string& id, int count)
{
    if (count < 0 || count > MaxHeroCount) return false;
    counts.InsertOrAssign(id, count);
    return true;
}

bool PartyCounts::AllowsChange(int increment) const
{
    const int total = Total() + increment;
    // The minimum is not tested, so a party can grow from 0: with limits 8 and 10 and a total of
    // 9, +1 passes and +2 is refused.
    return total >= 0 && total <= maxCards;
}

int PartyCounts::Count(const std::string& id) const
{
    const int* count = counts.Find(id);
    return count ? *count : 0;
}

int PartyCounts::Total() const
{
    int total = 0;
    for (const auto& [id, count] : counts) total += count;
    return total;
}

std::string PartyRoleText(const std::string& roleName, int unitsCount)
{
    return roleName + " (x" + std::to_string(unitsCount) + ")";
}

void ColorPartyCounters(Engine::GameObject* container, bool valid, const Engine::Color& correct,
                        const Engine::Color& incorrect)
{
    if (!container) return;
    for (Engine::Text* text : container->GetComponentsInChildren<Engine::Text>(false))
        text->color = valid ? correct : incorrect;
}

bool PartyDeckBelowMinimum(int minCards)
{
    auto group = Services::ServicesHub::Instance().HeroesGroupService();
    // Without a group service the deck counts as 0 cards, so any minimum above 0 is reported as
    // missed.
    const std::size_t deck = group ? group->Deck().size() : 0;
    return static_cast<int>(deck) < minCards;
}

} // namespace Brimrock::Ui
