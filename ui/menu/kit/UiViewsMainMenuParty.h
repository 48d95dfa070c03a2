// The party screen: one row per squad card with a count the player raises and lowers, a
// total coloured by whether it lies within the deck limits, a default-party fill and a
// clear. The counts stay on the screen: nothing saves them or changes the deck. No
// installer binds it; it can be bound like any other main-menu screen.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/common/OrderedMap.h"
#include "game/services/data/CardRecords.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"
#include "ui/menu/kit/PartyCounts.h"

#include <memory>
#include <string>

namespace Brimrock::Data {
class HeroesGroupData;
}

namespace Brimrock::Ui {

class UiViewPartyHeroItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> role;
    Engine::Handle<Engine::Image> icon;
    Engine::Handle<Engine::Button> increaseButton;
    Engine::Handle<Engine::Button> decreaseButton;
    Engine::Handle<Engine::Text> counter;

    BRIM_FIELDS(role, icon, increaseButton, decreaseButton, counter)

    // Set at run time, not in the template.
    std::string roleId;
    std::string roleName;
};

class CollectionPartyHeroItem : public Pellik::UiCollection<UiViewPartyHeroItem> {};

class UiViewsMainMenuParty : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Brimrock::Ui::CollectionPartyHeroItem> CollectionPartyHeroItem;
    Engine::Handle<Engine::Button> setFromDataButton;
    Engine::Handle<Engine::Button> clearButton;
    Engine::Handle<Engine::Text> cardsCounter;
    Engine::Handle<Engine::Text> minCards;
    Engine::Handle<Engine::Text> maxCards;
    Engine::Handle<Engine::GameObject> minCardsHint;
    Engine::Handle<Engine::GameObject> countersContainer;
    Engine::Color incorrectColor = Engine::Color::red;
    Engine::Color correctColor = Engine::Color::white;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, CollectionPartyHeroItem, setFromDataButton, clearButton,
                        cardsCounter, minCards, maxCards, minCardsHint, countersContainer, incorrectColor,
                        correctColor)

    std::string MissingParts() const override;
};

class UiViewsMainMenuPartyPresenter final : public Pellik::UiPresenter<UiViewsMainMenuParty> {
public:
    static constexpr int MaxHeroCount = PartyCounts::MaxHeroCount;

    void Initialize() override;
    void Dispose() override;

    void Init();
    void SetCardsCount(const std::string& id, int count);
    void ChangeCardsCount(const std::string& id, int increment);
    int GetTotalCards() const { return counts.Total(); }
    int CardsCount(const std::string& id) const { return counts.Count(id); }
    void CheckHint();
    void ClearButton_OnClick();
    void SetFromDataButton_OnClick();

private:
    void InitPartyHeroItem(UiViewPartyHeroItem& row, const Data::SquadCard& card);
    void SetCount(UiViewPartyHeroItem& row, int count, int heroesCount);
    void UpdateColors(int total);
    UiViewPartyHeroItem* RowOf(const std::string& id) const;

    std::shared_ptr<Data::HeroesGroupData> groupData;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData;
    PartyCounts counts;
    // The rows' button subscriptions, released when the rows are rebuilt.
    Engine::CompositeDisposable rowSubscriptions;
};

} // namespace Brimrock::Ui
