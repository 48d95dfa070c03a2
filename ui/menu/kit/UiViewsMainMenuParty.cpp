/*
 * Runs the party editor as a presenter over a view, with rows taken from the view's item
 * collection. Initialize subscribes the clear and fill buttons, has Init build the rows, then
 * hides the view. A row click goes through ChangeCardsCount, which tests the total, to
 * SetCardsCount, which stores the count and refreshes the row, the total and the colours.
 * Subscriptions have two lifetimes: the screen's buttons stay in Disposables, while those of the
 * rows sit in rowSubscriptions and are renewed by each Init.
 */
#include "ui/menu/kit/UiViewsMainMenuParty.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "ui/core/MissingFields.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/menu/kit/internal/KitParts.h"

namespace Brimrock::Ui {

using namespace Internal;

std::string UiViewsMainMenuParty::MissingParts() const
{
    // The base view's result is passed in along with this view's own field, so the check covers
    // both levels.
    return Pellik::MissingFields(UiViewCanvasGroup::MissingParts(),
                                 {{static_cast<bool>(CollectionPartyHeroItem), "CollectionPartyHeroItem"}});
}

void UiViewsMainMenuPartyPresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewsMainMenuParty* view = View();
    if (!view) return;
    Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(view);
    if (Engine::Button* clear = view->clearButton.Get())
        Engine::AddTo(clear->OnClickAsObservable()->Subscribe([this](Engine::Unit) { ClearButton_OnClick(); }),
                      Disposables);
    if (Engine::Button* fill = view->setFromDataButton.Get())
        Engine::AddTo(fill->OnClickAsObservable()->Subscribe([this](Engine::Unit) { SetFromDataButton_OnClick(); }),
                      Disposables);
    Init();
    Hide();
}

void UiViewsMainMenuPartyPresenter::Dispose()
{
    // The row handlers capture this presenter, so they must not outlive it.
    rowSubscriptions.Dispose();
    UiPresenter::Dispose();
}

void UiViewsMainMenuPartyPresenter::Init()
{
    auto& data = Data::DataHub::Instance();
    groupData = data.HeroesGroup();
    // Emptied first, so that a repeated Init without squad records does not keep the squads of the
    // one before.
    squadsData = {};
    if (auto squads = data.Squads()) squadsData = squads->GetCardsInfoAsDictionary();
    // Reset also drops the counts, so it has to come before the Register calls below.
    counts.Reset(groupData ? groupData->minHeroesCardsInDeck : 0, groupData ? groupData->maxHeroesCardsInDeck : 0);
    UiViewsMainMenuParty* view = View();
    if (!view) return;
    SetText(view->minCards, std::to_string(groupData ? groupData->minHeroesCardsInDeck : 0));
    SetText(view->maxCards, std::to_string(groupData ? groupData->maxHeroesCardsInDeck : 0));
    // The old rows' handlers go before the rows themselves are cleared. Clear is used, not
    // Dispose, because the same container takes the new rows' subscriptions below.
    rowSubscriptions.Clear();
    if (CollectionPartyHeroItem* rows = view->CollectionPartyHeroItem.Get()) {
        rows->Clear();
        for (const auto& [id, card] : squadsData) {
            UiViewPartyHeroItem* row = rows->AddItem();
            Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(row);
            // This sets roleId, so it must run before the id is copied for the handlers.
            InitPartyHeroItem(*row, card);
            // Only the stored count starts at 0 here. The counter and total texts are first
            // written by SetCardsCount, on a change, a clear or a fill.
            counts.Register(card.id);
            // The handlers keep their own copy of the id, so a click does not have to reach back
            // into the row.
            const std::string rowId = row->roleId;
            if (Engine::Button* up = row->increaseButton.Get())
                Engine::AddTo(up->OnClickAsObservable()->Subscribe([this, rowId](Engine::Unit) { ChangeCardsCount(rowId, +1); }),
                              rowSubscriptions);
            if (Engine::Button* down = row->decreaseButton.Get())
                Engine::AddTo(down->OnClickAsObservable()->Subscribe([this, rowId](Engine::Unit) { ChangeCardsCount(rowId, -1); }),
                              rowSubscriptions);
        }
    }
    CheckHint();
}

void UiViewsMainMenuPartyPresenter::InitPartyHeroItem(UiViewPartyHeroItem& row, const Data::SquadCard& card)
{
    row.roleId = card.id;
    row.roleName = card.name;
    SetText(row.role, PartyRoleText(card.name, card.unitsCount));
    if (Engine::Image* icon = row.icon.Get()) icon->sprite = card.smallIcon;
}

UiViewPartyHeroItem* UiViewsMainMenuPartyPresenter::RowOf(const std::string& id) const
{
    UiViewsMainMenuParty* view = View();
    if (!view || !view->CollectionPartyHeroItem) return nullptr;
    // Searches the rows in order and skips empty handles. A null result is no error for
    // SetCardsCount, which still keeps the count and refreshes the total.
    for (const auto& row : view->CollectionPartyHeroItem->GetItems())
        if (row && row->roleId == id) return row.Get();
    return nullptr;
}

void UiViewsMainMenuPartyPresenter::SetCardsCount(const std::string& id, int count)
{
    if (!counts.Set(id, count)) return;
    if (UiViewPartyHeroItem* row = RowOf(id)) {
        const Data::SquadCard* card = squadsData.Find(id);
        // A squad without a record shows 0 units, as "(x0)".
        SetCount(*row, count, card ? card->unitsCount : 0);
    }
    // Summed after Set, so the total already includes the new count.
    const int total = counts.Total();
    if (UiViewsMainMenuParty* view = View()) SetText(view->cardsCounter, std::to_string(total));
    UpdateColors(total);
}

void UiViewsMainMenuPartyPresenter::SetCount(UiViewPartyHeroItem& row, int count, int heroesCount)
{
    SetText(row.counter, std::to_string(count));
    SetText(row.role, PartyRoleText(row.roleName, heroesCount));
}

void UiViewsMainMenuPartyPresenter::UpdateColors(int total)
{
    UiViewsMainMenuParty* view = View();
    if (!view) return;
    ColorPartyCounters(view->countersContainer.Get(), counts.IsValid(total), view->correctColor, view->incorrectColor);
}

void UiViewsMainMenuPartyPresenter::ChangeCardsCount(const std::string& id, int increment)
{
    // The total test does not cover the limit per squad: with a maximum of 150 and one squad at
    // 100, +1 passes here as 101 in total, but Set refuses it because 101 is above MaxHeroCount.
    if (counts.AllowsChange(increment)) SetCardsCount(id, counts.Count(id) + increment);
    CheckHint();
}

void UiViewsMainMenuPartyPresenter::CheckHint()
{
    UiViewsMainMenuParty* view = View();
    if (!view) return;
    if (Engine::GameObject* hint = view->minCardsHint.Get())
        hint->SetActive(PartyDeckBelowMinimum(groupData ? groupData->minHeroesCardsInDeck : 0));
}

void UiViewsMainMenuPartyPresenter::ClearButton_OnClick()
{
    UiViewsMainMenuParty* view = View();
    if (!view || !view->CollectionPartyHeroItem) return;
    // Each row refreshes the total and the colours as it goes: counts of 3 and 2 give totals of 2
    // and then 0, and the last row leaves the final state.
    for (const auto& row : view->CollectionPartyHeroItem->GetItems())
        if (row) SetCardsCount(row->roleId, 0);
}

void UiViewsMainMenuPartyPresenter::SetFromDataButton_OnClick()
{
    UiViewsMainMenuParty* view = View();
    if (!view || !view->CollectionPartyHeroItem) return;
    // Without group data the defaults are empty, and the fill then acts like a clear.
    const Corvel::OrderedMap<std::string, int> defaults =
        groupData ? groupData->DefaultPartyCards() : Corvel::OrderedMap<std::string, int>();
    for (const auto& row : view->CollectionPartyHeroItem->GetItems()) {
        if (!row) continue;
        const int* n = defaults.Find(row->roleId);
        // Counts are replaced row by row, so the total passes through mixed states: going from 4
        // and 1 to defaults of 2 and 3 shows 3, then 5. AllowsChange is not asked, so such a step
        // cannot block the rows after it.
        SetCardsCount(row->roleId, n ? *n : 0);
    }
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::UiViewPartyHeroItem, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_COMPONENT(Brimrock::Ui::CollectionPartyHeroItem, "Brimrock.Ui", .Implements<Pellik::IUiItemList>())
BRIM_COMPONENT(Brimrock::Ui::UiViewsMainMenuParty, "Brimrock.Ui", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Brimrock::Ui::UiViewsMainMenuPartyPresenter, "Brimrock.Ui")
