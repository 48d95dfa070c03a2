// The UI kit's party editor: one row per squad, placed under itemsRoot a fixed step
// apart, whose buttons raise or lower the squad's count within the deck limits. A plain
// component, laid out in a scene; it reads the records and the squad's deck through the
// hubs, and its counts stay on the screen: nothing stores them or changes the deck.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Component.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/Color.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/common/OrderedMap.h"
#include "game/services/data/CardRecords.h"
#include "ui/menu/kit/PartyCounts.h"

#include <memory>
#include <string>

namespace Brimrock::Data {
class HeroesGroupData;
}

namespace Brimrock::Ui {

class PartyHeroItem : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> role;
    Engine::Handle<Engine::Button> increaseButton;
    Engine::Handle<Engine::Button> decreaseButton;
    Engine::Handle<Engine::Text> counter;

    BRIM_FIELDS(role, increaseButton, decreaseButton, counter)

    std::string roleId;
    std::string roleName;

    // Shared by every row: (squad id, +1 or -1).
    static Engine::Signal<const std::string&, int>& OnChange();

    void SetId(const std::string& id) { roleId = id; }
    void SetRole(const std::string& name, int heroesCount);
    void SetCount(int count, int heroesCount);

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::UiListenerId increaseListener = 0;
    Engine::UiListenerId decreaseListener = 0;
};

class PartyScreen : public Engine::MonoBehaviour {
public:
    static constexpr int MaxHeroCount = PartyCounts::MaxHeroCount;

    Engine::Handle<PartyHeroItem> itemTemplate;
    Engine::Handle<Engine::RectTransform> itemsRoot;
    float itemsGap = 0.0f; // vertical step between rows
    Engine::Handle<Engine::Button> setFromDataButton;
    Engine::Handle<Engine::Button> clearButton;
    Engine::Handle<Engine::Text> cardsCounter;
    Engine::Handle<Engine::Text> minCards;
    Engine::Handle<Engine::Text> maxCards;
    Engine::Handle<Engine::GameObject> minCardsHint;
    Engine::Handle<Engine::GameObject> countersContainer;
    Engine::Color incorrectColor = Engine::Color::red;
    Engine::Color correctColor = Engine::Color::white;

    BRIM_FIELDS(itemTemplate, itemsRoot, itemsGap, setFromDataButton, clearButton, cardsCounter, minCards, maxCards,
                minCardsHint, countersContainer, incorrectColor, correctColor)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetCardsCount(const std::string& id, int count);
    void ChangeCardsCount(const std::string& id, int increment);
    int GetTotalCards() const { return counts.Total(); }
    int CardsCount(const std::string& id) const { return counts.Count(id); }
    void CheckHint();
    void ClearButton_OnClick();
    void SetFromDataButton_OnClick();
    void UpdateColors(int count);

    const Corvel::OrderedMap<std::string, Engine::Handle<PartyHeroItem>>& HeroItems() const { return heroItems; }

private:
    int MinCards() const;
    int MaxCards() const;

    Corvel::OrderedMap<std::string, Engine::Handle<PartyHeroItem>> heroItems;
    std::shared_ptr<Data::HeroesGroupData> groupData;
    Corvel::OrderedMap<std::string, Data::SquadCard> squadsData;
    PartyCounts counts;
    Engine::SignalToken changeToken = 0;
    bool listening = false;
    Engine::UiListenerId clearListener = 0;
    Engine::UiListenerId fillListener = 0;
};

} // namespace Brimrock::Ui
