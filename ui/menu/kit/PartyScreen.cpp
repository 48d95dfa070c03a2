/*
 * Builds one row per squad card and turns button clicks into count changes. A row's click emits
 * its squad id and +1 or -1 on a signal shared by the rows; the screen picks it up, tests the new
 * total, and SetCardsCount stores the count and refreshes the row, the total and the colours. The
 * clear and fill buttons take that same last step without the total test. Button listeners last
 * from enable to disable, but the screen's signal connection lasts from Awake to OnDestroy.
 */
#include "ui/menu/kit/PartyScreen.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "ui/menu/kit/internal/KitParts.h"

namespace Brimrock::Ui {

using namespace Internal;

Engine::Signal<const std::string&, int>& PartyHeroItem::OnChange()
{
    static Engine::Signal<const std::string&, int> onChange;
    return onChange;
}

void PartyHeroItem::SetRole(const std::string& name, int heroesCount)
{
    roleName = name;
    SetText(role, PartyRoleText(roleName, heroesCount));
}

void PartyHeroItem::SetCount(int count, int heroesCount)
{
    SetText(counter, std::to_string(count));
    SetText(role, PartyRoleText(roleName, heroesCount));
}

void PartyHeroItem::OnEnable()
{
    // The handler reads roleId when the click comes, so it emits the right id even if SetId ran
    // after the row was enabled.
    Listen(increaseButton, increaseListener, [this] { OnChange().Emit(roleId, +1); });
    Listen(decreaseButton, decreaseListener, [this] { OnChange().Emit(roleId, -1); });
}

void PartyHeroItem::OnDisable()
{
    Unlisten(increaseButton, increaseListener);
    Unlisten(decreaseButton, decreaseListener);
}

int PartyScreen::MinCards() const { return groupData ? groupData->minHeroesCardsInDeck : 0; }
int PartyScreen::MaxCards() const { return groupData ? groupData->maxHeroesCardsInDeck : 0; }

void PartyScreen::Awake()
{
    auto& data = Data::DataHub::Instance();
    groupData = data.HeroesGroup();
    if (auto squads = data.Squads()) squadsData = squads->GetCardsInfoAsDictionary();
    heroItems.Clear();
    counts.Reset(MinCards(), MaxCards());
    SetText(minCards, std::to_string(MinCards()));
    SetText(maxCards, std::to_string(MaxCards()));
    int index = 0;
    for (const auto& [id, card] : squadsData) {
        PartyHeroItem* itemTemplateObject = itemTemplate.Get();
        // Without a template no row is made and heroItems stays empty, so later changes, clears
        // and fills find nothing to act on.
        if (!itemTemplateObject) break;
        PartyHeroItem* row = Engine::Instantiate(itemTemplateObject, itemsRoot.Get(), false);
        if (auto* rect = row->GetGameObject()->GetComponent<Engine::RectTransform>()) {
            Engine::Vector2 at = rect->AnchoredPosition();
            // Rows are spaced by index from 0: a gap of -80 puts them at 0, -80 and -160.
            at.y = itemsGap * static_cast<float>(index);
            rect->SetAnchoredPosition(at);
        }
        ++index;
        heroItems.InsertOrAssign(card.id, Engine::Handle<PartyHeroItem>(row));
        counts.Register(card.id);
        row->SetId(card.id);
        row->SetRole(card.name, card.unitsCount);
        // This comes last because it looks the row up in heroItems and rebuilds the role text from
        // the roleName that SetRole stored.
        SetCardsCount(card.id, 0);
    }
    changeToken = PartyHeroItem::OnChange().Connect(
        [this](const std::string& id, int increment) { ChangeCardsCount(id, increment); });
    listening = true;
    CheckHint();
}

void PartyScreen::OnDestroy()
{
    // The handler captures this screen, so the connection must end with it. The flag skips the
    // disconnect when Awake never connected, and on a repeated call.
    if (listening) PartyHeroItem::OnChange().Disconnect(changeToken);
    listening = false;
}

void PartyScreen::OnEnable()
{
    Listen(clearButton, clearListener, [this] { ClearButton_OnClick(); });
    Listen(setFromDataButton, fillListener, [this] { SetFromDataButton_OnClick(); });
}

void PartyScreen::OnDisable()
{
    Unlisten(clearButton, clearListener);
    Unlisten(setFromDataButton, fillListener);
}

void PartyScreen::SetCardsCount(const std::string& id, int count)
{
    // A refused count leaves the row, the total and the colours as they were.
    if (!counts.Set(id, count)) return;
    if (const Engine::Handle<PartyHeroItem>* row = heroItems.Find(id); row && row->Get()) {
        const Data::SquadCard* card = squadsData.Find(id);
        (*row)->SetCount(count, card ? card->unitsCount : 0);
    }
    const int total = counts.Total();
    SetText(cardsCounter, std::to_string(total) + "/" + std::to_string(MaxCards()));
    UpdateColors(total);
}

void PartyScreen::ChangeCardsCount(const std::string& id, int increment)
{
    // Another screen's rows share the event; only this screen's squads are its own.
    if (!heroItems.Contains(id)) return;
    // Two tests apply in turn. With a total of 3 and this squad at 0, -1 passes here because the
    // total would be 2, but Set then refuses the count of -1 and nothing changes.
    if (counts.AllowsChange(increment)) SetCardsCount(id, counts.Count(id) + increment);
    CheckHint();
}

void PartyScreen::CheckHint()
{
    if (Engine::GameObject* hint = minCardsHint.Get()) hint->SetActive(PartyDeckBelowMinimum(MinCards()));
}

void PartyScreen::ClearButton_OnClick()
{
    for (const auto& [id, row] : heroItems) SetCardsCount(id, 0);
}

void PartyScreen::SetFromDataButton_OnClick()
{
    const Corvel::OrderedMap<std::string, int> defaults =
        groupData ? groupData->DefaultPartyCards() : Corvel::OrderedMap<std::string, int>();
    for (const auto& [id, row] : heroItems) {
        const int* n = defaults.Find(id);
        // A squad without a default drops to 0, so the fill replaces the whole party and does not
        // add to it. The total is not held to the maximum here; one outside the limits shows in
        // incorrectColor.
        SetCardsCount(id, n ? *n : 0);
    }
}

void PartyScreen::UpdateColors(int count)
{
    ColorPartyCounters(countersContainer.Get(), counts.IsValid(count), correctColor, incorrectColor);
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::PartyHeroItem, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::PartyScreen, "Brimrock.Ui")
