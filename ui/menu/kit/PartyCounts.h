// The party composition both party screens keep: a count per squad card, a total that
// must stay within the deck limits, and the hint that reads the squad's real deck.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "framework/common/OrderedMap.h"

#include <string>

namespace Brimrock::Ui {

class PartyCounts {
public:
    // The highest count one squad may take.
    static constexpr int MaxHeroCount = 100;

    void Reset(int minCards, int maxCards);
    // Every squad starts at 0, so a change before the first clear or fill has a count to
    // start from.
    void Register(const std::string& id) { counts.InsertOrAssign(id, 0); }
    // False (and nothing kept) for a count below 0 or above MaxHeroCount.
    bool Set(const std::string& id, int count);
    // Whether the total after `increment` still lies within 0..maxCards.
    bool AllowsChange(int increment) const;
    int Count(const std::string& id) const;
    int Total() const;
    bool IsValid(int total) const { return minCards <= total && total <= maxCards; }

private:
    int minCards = 0;
    int maxCards = 0;
    Corvel::OrderedMap<std::string, int> counts;
};

// Squad name and unit count as a row shows them: "Archers (x3)".
std::string PartyRoleText(const std::string& roleName, int unitsCount);
// Every text among the active descendants of `container` in the colour of the total's validity.
void ColorPartyCounters(Engine::GameObject* container, bool valid, const Engine::Color& correct,
                        const Engine::Color& incorrect);
// Whether the squad's live deck holds fewer cards than `minCards`.
bool PartyDeckBelowMinimum(int minCards);

} // namespace Brimrock::Ui
