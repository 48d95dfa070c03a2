// The meta game's services over content of the test's own: squads A and B, the spell
// Fire, an upgrade table of four rows for A, a default party of two A and one B (A listed
// a second time), a deck of at most three; a scene signal bus whose saves are counted and
// a player with an empty profile.
#pragma once

#include "engine/di/SignalBus.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/GameSingletons.h"

#include <functional>
#include <memory>
#include <vector>

namespace MetaTest {

struct Row {
    int money;
    int shards;
};

class MetaTestBase : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        BrimTest::ResetGameSingletons();
        bus = std::make_shared<Engine::SignalBus>();
        bus->DeclareSignal<Brimrock::Flow::SignalSaveGame>();
        saveSub = bus->GetStream<Brimrock::Flow::SignalSaveGame>()->Subscribe([this](const Brimrock::Flow::SignalSaveGame&) {
            ++saves;
            if (onSave) onSave();
        });
        player = std::make_shared<Brimrock::Flow::Player>();
        player->SetLoadedData(std::make_shared<Brimrock::Flow::PlayerVo>());

        auto squads = std::make_shared<Brimrock::Data::SquadsData>();
        for (const char* id : {"A", "B"}) {
            Brimrock::Data::SquadCard card;
            card.id = id;
            squads->squads.push_back(card);
        }
        auto spells = std::make_shared<Brimrock::Data::Spell::SpellsData>();
        auto fire = std::make_shared<Brimrock::Data::Spell::HealSpell>();
        fire->id = "Fire";
        spells->spellsList.push_back(fire);
        group = std::make_shared<Brimrock::Data::HeroesGroupData>();
        group->maxHeroesCardsInDeck = 3;
        group->defaultPartyCards = {{"A", 2}, {"B", 1}, {"A", 5}};
        heroes = std::make_shared<Brimrock::Data::HeroesData>();
        SetRows({{0, 0}, {100, 10}, {200, 20}, {300, 30}});
        cardsContent = Brimrock::Flow::CardsContent{squads, spells, heroes, group};
    }
    void TearDown() override
    {
        saveSub->Dispose();
        BrimTest::ResetGameSingletons();
        EngineTest::TearDown();
    }

    // Upgrade rows of kind A, by level.
    void SetRows(const std::vector<Row>& rows)
    {
        auto table = std::make_shared<Brimrock::Data::SquadCardUpgradeData>();
        for (const Row& row : rows) {
            Brimrock::Data::SquadCardUpgrade upgrade;
            upgrade.money = row.money;
            upgrade.shards = row.shards;
            table->Upgrades.push_back(upgrade);
        }
        heroes->upgradePathsByIds = {};
        heroes->upgradePathsByIds.Add("A", table);
    }

    std::shared_ptr<Brimrock::Flow::CardsDataService> MakeCards()
    {
        return std::make_shared<Brimrock::Flow::CardsDataService>(bus, player, nullptr, cardsContent);
    }

    static std::shared_ptr<Brimrock::Character::IHeroesGroupService> Squad()
    {
        return Brimrock::Services::ServicesHub::Instance().HeroesGroupService();
    }

    std::shared_ptr<Engine::SignalBus> bus;
    std::shared_ptr<Brimrock::Flow::Player> player;
    std::shared_ptr<Brimrock::Data::HeroesGroupData> group;
    std::shared_ptr<Brimrock::Data::HeroesData> heroes;
    Brimrock::Flow::CardsContent cardsContent;
    Engine::DisposablePtr saveSub;
    int saves = 0;
    // Runs inside every save, before the counter is read by the test.
    std::function<void()> onSave;
};

} // namespace MetaTest
