// The unbound menu components in a small scene built in code: a canvas, an inactive
// holder for templates, a container with the UI signals and the texts, and helpers that
// make labels, buttons and a squad list of the test's own. The squad's deck is set
// through the services hub as the card service hands it over.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/startup/Services.h"
#include "framework/storage/StatisticsManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/audio/SoundManager.h"
#include "tests/ui/core/UiScreenSupport.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace KitTest {

using namespace Engine;
using namespace Brimrock;

inline void Click(Component* target)
{
    ASSERT_NE(target, nullptr);
    PointerEventData data;
    ExecuteEvents::Execute(target->GetGameObject(), data, ExecuteEvents::pointerClickHandler);
}

inline Text* MakeLabel(const std::string& name, Transform* parent, std::string text = {})
{
    Text* label = UiTest::MakeRect(name, parent)->GetGameObject()->AddComponent<Text>();
    label->text = std::move(text);
    return label;
}

inline Button* MakeButton(const std::string& name, Transform* parent)
{
    RectTransform* rect = UiTest::MakeRect(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {}});
    rect->GetGameObject()->AddComponent<Image>();
    return rect->GetGameObject()->AddComponent<Button>();
}

inline GameObject* MakeObject(const std::string& name, Transform* parent)
{
    return UiTest::MakeRect(name, parent)->GetGameObject();
}

inline bool Shown(const GameObject* object) { return object && object->ActiveInHierarchy(); }

// Sets a private template field by its name.
template <class TField>
struct FieldSetter {
    const char* name;
    TField value;
    void operator()(const char* field, TField& f)
    {
        if (std::string(field) == name) f = value;
    }
    template <class TOther>
    void operator()(const char*, TOther&)
    {
    }
};
template <class TOwner, class TField>
void SetField(TOwner& owner, const char* fieldName, TField value)
{
    FieldSetter<TField> setter{fieldName, value};
    owner.VisitFields(setter);
}

class KitTestBase : public UiTest::ScreenTestBase {
public:

protected:
    void SetUp() override
    {
        ScreenTestBase::SetUp();
        UiTest::ResetScreenSingletons();
        canvas = UiTest::MakeCanvas("CanvasUi", 1080, 1920);
        templates = GameObject::Create("Templates");
        templates->SetActive(false);
        container = UiTest::MakeUiContainer();
    }
    void TearDown() override
    {
        container->Dispose();
        Time::SetTimeScale(1.0f);
        BrimTest::ResetGameSingletons();
        ScreenTestBase::TearDown();
    }

    // The squads record holds exactly these (id, name, units) cards, in this order.
    struct Squad {
        std::string id, name;
        int units;
    };
    static void SetSquads(const std::vector<Squad>& squads)
    {
        auto& list = Data::DataHub::Instance().Squads()->squads;
        list.clear();
        for (const Squad& squad : squads) {
            Data::SquadCard card;
            card.id = squad.id;
            card.name = squad.name;
            card.unitsCount = squad.units;
            list.push_back(card);
        }
    }
    static Data::HeroesGroupData& Group() { return *Data::DataHub::Instance().HeroesGroup(); }
    static void SetLimits(int minimum, int maximum)
    {
        Group().minHeroesCardsInDeck = minimum;
        Group().maxHeroesCardsInDeck = maximum;
    }

    // A statistics manager of the test's own as the framework's, for the soft currency
    // and the vibration switch.
    void UseStatistics()
    {
        statistics = std::make_shared<Corvel::StatisticsManager>();
        Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager,
                                                           Corvel::StatisticsManager>(statistics);
    }


    Canvas* canvas = nullptr;
    GameObject* templates = nullptr;
    std::shared_ptr<DiContainer> container;
    std::shared_ptr<Corvel::StatisticsManager> statistics;
};

} // namespace KitTest
