// The in-run card choice bound from the content's template over a stand-in squad: what a
// hero offer and a spell offer hold (a table over the owned spells, the hero slot's
// switches and the cards picked so far), the sort, the forced set, the empty offer, the
// time scale on the fake clock (the slow-down, the hold at time scale 0, the way back to
// the developer menu's speed) and one pick per offer.
#include "composition/tutorial/TutorialStep.h"
#include "devtools/game/UaService.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Random.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/combat/records/Spells.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/CardsVo.h"
#include "game/flow/GameData.h"
#include "game/services/data/TuningRecords.h"
#include "tests/ui/ingame/IngameFixture.h"
#include "ui/ingame/UiViewsIngameCardSelect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace IngameTest;
using Brimrock::Ui::CardPopupType;
using Brimrock::Ui::UiViewsIngameCardSelect;
using Brimrock::Ui::UiViewsIngameCardSelectPresenter;

namespace {

// The squad as the offer reads it: its owned cards, deck, picks and offer kind; it notes
// the health bars' switches.
class FakeSquad final : public Object, public Character::IHeroesGroupService {
public:
    // The squad cards picked in this run. Nothing in this class adds to it when a card is picked;
    // a test that wants a card to count as picked must put it here.
    CardIds selected;
    CardIds deck;
    // Keyed by owned id, and holds squad cards and spell cards alike; the record's CardId tells
    // which content a card belongs to.
    std::map<std::uint32_t, Data::CardVo> cards;
    Ui::CardPopupType type = Ui::CardPopupType::Heroes;
    // Grows by one value per call, in call order, so a test can check a missing or doubled switch
    // as well as the last state.
    std::vector<bool> healthBars;

    // The getters return references to the public fields, so a test changes what the next read
    // gives simply by editing them.
    const CardIds& SelectedCards() const override { return selected; }
    const CardIds& Deck() const override { return deck; }
    const std::map<std::uint32_t, Data::CardVo>& Cards() const override { return cards; }
    void ShowHealthBar(bool isShow) override { healthBars.push_back(isShow); }
    Ui::CardPopupType CardPopupType() const override { return type; }
    void SetCardPopupType(Ui::CardPopupType value) override { type = value; }

    // Owned card `id` of `cardId`; its level is 10 + id, so a tile's level names its card.
    void Own(std::uint32_t id, const std::string& cardId) { cards[id] = Data::CardVo{id, cardId, 10 + static_cast<int>(id)}; }
};

// The spell's class plays no part in these tests; they depend on the id, the permanence, the sort
// order and the rare rarity, which the tile's frame check relies on.
std::shared_ptr<Data::Spell::SpellBase> MakeSpell(const std::string& id, bool permanent, int sortOrder = 0)
{
    auto spell = std::make_shared<Data::Spell::HealSpell>();
    spell->id = id;
    spell->isPermanent = permanent;
    spell->sortOrder = sortOrder;
    spell->rarity = Data::CardRarity::Rare;
    return spell;
}

// Opens offers through the real presenter and reads them back from its tiles. The squad and the
// spell list are plain data that a test edits before opening, and picks arrive through the level
// events into both `picked` and the shared note log.
class CardSelectTest : public IngameTestBase {
protected:
    // Content, squad and bindings are put in place before Start, and the presenters are fetched
    // after it.
    void SetUp() override
    {
        IngameTestBase::SetUp();
        // Owned cards 1..3 are the content's squad cards, in the deck.
        squad->Own(1, "Ranger");
        squad->Own(2, "Knight");
        squad->Own(3, "Mage");
        squad->deck = {1, 2, 3};
        spells = Data::DataHub::Instance().Spell();
        // Emptied so that a draw can yield just the spells added here, which makes the expected
        // counts exact.
        spells->spellsList.clear();
        // The id's prefix mirrors the permanent flag, and the spell offer test tells the kinds
        // apart by that prefix. Late, EarlyA and EarlyB have neither prefix, so that test would
        // count them as hero cards if it owned them.
        for (const char* id : {"Once1", "Once2"}) spells->spellsList.push_back(MakeSpell(id, false));
        for (const char* id : {"Always1", "Always2", "Always3"}) spells->spellsList.push_back(MakeSpell(id, true));
        spells->spellsList.push_back(MakeSpell("Late", false, 5));
        spells->spellsList.push_back(MakeSpell("EarlyA", false, 1));
        spells->spellsList.push_back(MakeSpell("EarlyB", true, 1));
        group = Data::DataHub::Instance().HeroesGroup();
        // The hero slot is off unless a test switches it on, so a spell offer holds spells alone
        // by default.
        group->showHeroCardInSpellsPopup = false;
        group->maxHeroesCardsInSpells = 1;
        // Cast to the concrete service to reach its debug part, where the tests set the developer
        // speed.
        ua = std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService());
        ASSERT_TRUE(ua);

        container->Bind<Character::IHeroesGroupService>().FromInstance(squad);
        Bind<Ui::UiViewsIngameMain, Ui::UiViewsIngameMainPresenter>("Prefabs/Ui/UiViewsIngameMain");
        Bind<UiViewsIngameCardSelect, UiViewsIngameCardSelectPresenter>("Prefabs/Ui/UiViewsIngameCardSelect");
        Start();
        offer = Get<UiViewsIngameCardSelectPresenter>();
        hud = Get<Ui::UiViewsIngameMainPresenter>();
        // Hidden so that its return can be observed: a pick noted without " hud" was published
        // before the HUD came back.
        hud->Hide();
        picks = Events().LevelEvents().OnCardPicked()->Subscribe([this](std::uint32_t id) {
            picked.push_back(id);
            Note("picked " + std::to_string(id) + (hud->IsShow() ? " hud" : ""));
        });
        Run(1.0); // the closing tween of the initial hide
        Take();
        // Drops what the start-up recorded, as Take does for the notes, so each test compares
        // against its own calls alone.
        squad->healthBars.clear();
    }
    // The subscription's callback uses this fixture and the HUD, so it is cut before the base
    // takes the rest down.
    void TearDown() override
    {
        picks->Dispose();
        IngameTestBase::TearDown();
    }

    // Owned spell card `id` of `spellId`.
    void OwnSpell(std::uint32_t id, const std::string& spellId) { squad->Own(id, spellId); }

    // Opens an offer of this kind as the in-game state does.
    void Open(CardPopupType type)
    {
        // The kind has to be set before Show, since the offer asks the squad for it when it opens.
        squad->type = type;
        offer->Show();
    }
    // The owned card ids the tiles show, in tile order (read back from their levels).
    std::vector<std::uint32_t> Tiles()
    {
        std::vector<std::uint32_t> ids;
        for (const auto& tile : offer->View()->CollectionUIViewCardItem->GetItems()) {
            const std::string& level = tile->level->text;
            // Takes the number after the blank and undoes the offset from Own: "Level 23" gives 23
            // - 10 = card 13. A change to the level text's format or to that offset breaks nearly
            // all tests here.
            ids.push_back(static_cast<std::uint32_t>(std::stoi(level.substr(level.find(' ') + 1)) - 10));
        }
        return ids;
    }
    // Throws for an id the squad does not own, so a wrong tile fails loudly instead of passing as
    // an empty name.
    std::string CardIdOf(std::uint32_t id) { return squad->cards.at(id).CardId; }
    // Takes the position in the sorted offer, not a card id.
    void Tap(int tile) { Click(offer->View()->CollectionUIViewCardItem->GetItems().at(tile)->cardButton.Get()); }

    std::shared_ptr<FakeSquad> squad = std::make_shared<FakeSquad>();
    std::shared_ptr<Data::Spell::SpellsData> spells;
    std::shared_ptr<Data::HeroesGroupData> group;
    std::shared_ptr<Ua::UaService> ua;
    std::shared_ptr<UiViewsIngameCardSelectPresenter> offer;
    std::shared_ptr<Ui::UiViewsIngameMainPresenter> hud;
    DisposablePtr picks;
    // Collects over the whole test and is not emptied between offers, so a second offer's pick
    // makes its size 2.
    std::vector<std::uint32_t> picked;
};

TEST_F(CardSelectTest, ASpellOfferHoldsAtMostOneHeroCardAndTwoDifferentSpellsOfTheirKinds)
{
    struct Case {
        const char* name;
        std::vector<const char*> owned; // spell ids, owned as cards 11, 12, ...
        bool heroInSpells;
        std::size_t selected; // squad cards picked in this run
        int maxHeroes;
        std::size_t heroes;       // hero cards in the offer
        std::size_t oneOffs;      // non-permanent spells in it
        std::size_t permanents;   // permanent ones
    };
    // With both kinds owned the offer takes one spell of each; with one kind it takes up to two of
    // that kind. The hero slot comes on top and stays open while fewer squad cards are picked than
    // the maximum: 1 picked of 1 closes it, 1 of 2 leaves it open even with no spell owned.
    const Case cases[] = {
        {"one one-off, two permanents", {"Once1", "Always1", "Always2"}, false, 0, 1, 0, 1, 1},
        {"permanents only", {"Always1", "Always2", "Always3"}, false, 0, 1, 0, 0, 2},
        {"a single permanent", {"Always1"}, false, 0, 1, 0, 0, 1},
        {"one-offs only", {"Once1", "Once2"}, false, 0, 1, 0, 2, 0},
        {"the hero slot", {"Once1", "Always1"}, true, 0, 1, 1, 1, 1},
        {"the hero slot used up", {"Once1", "Always1"}, true, 1, 1, 0, 1, 1},
        {"the hero slot alone", {}, true, 1, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The draw is random, so the counts have to hold for a range of seeds and not for one
        // lucky order.
        for (int seed = 0; seed < 12; ++seed) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            Engine::Random::InitState(seed);
            // Removes the spells of the case before; the squad cards 1 to 3 stay owned.
            for (std::uint32_t id = 11; id < 20; ++id) squad->cards.erase(id);
            for (std::size_t i = 0; i < c.owned.size(); ++i) OwnSpell(11 + static_cast<std::uint32_t>(i), c.owned[i]);
            group->showHeroCardInSpellsPopup = c.heroInSpells;
            group->maxHeroesCardsInSpells = c.maxHeroes;
            // Marks the first cards of the deck as picked: with a count of 1 that is card 1, which
            // then must not appear in the hero slot.
            squad->selected.assign(squad->deck.begin(), squad->deck.begin() + static_cast<std::ptrdiff_t>(c.selected));

            Open(CardPopupType::Spells);
            const std::vector<std::uint32_t> tiles = Tiles();
            std::size_t heroes = 0, oneOffs = 0, permanents = 0;
            for (std::uint32_t id : tiles) {
                const std::string card = CardIdOf(id);
                // rfind with position 0 tests for a prefix. A card with neither prefix is taken
                // for a squad card.
                if (card.rfind("Once", 0) == 0) ++oneOffs;
                else if (card.rfind("Always", 0) == 0) ++permanents;
                else {
                    ++heroes;
                    EXPECT_EQ(std::count(squad->selected.begin(), squad->selected.end(), id), 0) << "picked already";
                }
            }
            EXPECT_EQ(heroes, c.heroes);
            EXPECT_EQ(oneOffs, c.oneOffs);
            EXPECT_EQ(permanents, c.permanents);
            // The set drops repeats, so equal sizes mean that no tile shows the same owned card
            // twice.
            EXPECT_EQ(std::set<std::uint32_t>(tiles.begin(), tiles.end()).size(), tiles.size()) << "no card twice";
            offer->Hide();
        }
    }
}

TEST_F(CardSelectTest, AHeroOfferDrawsTheDecksSquadCardsNotPickedYetAndASeedRepeatsIt)
{
    OwnSpell(4, "Once1");
    squad->deck = {1, 4, 2, 3}; // a spell in the deck is no hero card
    // Of the deck 1, 4, 2, 3 the spell 4 and the picked 2 fall out, which leaves 1 and 3 for each
    // draw.
    squad->selected = {2};
    std::vector<std::vector<std::uint32_t>> draws;
    std::set<std::vector<std::uint32_t>> orders;
    for (int seed = 0; seed < 16; ++seed) {
        Engine::Random::InitState(seed);
        Open(CardPopupType::Heroes);
        std::vector<std::uint32_t> tiles = Tiles();
        // Stored before the sort below, since here the order itself is wanted; the sort then lets
        // the content be compared whatever the order.
        orders.insert(tiles);
        std::sort(tiles.begin(), tiles.end());
        EXPECT_EQ(tiles, (std::vector<std::uint32_t>{1, 3})) << seed;
        offer->Hide();
    }
    // Both 1, 3 and 3, 1 must turn up within the 16 seeds.
    EXPECT_EQ(orders.size(), 2u) << "the draw order is random and all squad cards sort alike";

    for (int run = 0; run < 2; ++run) {
        // Seeded once per run and not per offer, so the comparison covers the random numbers used
        // by three offers in a row.
        Engine::Random::InitState(7);
        squad->selected.clear();
        std::vector<std::uint32_t> all;
        for (int i = 0; i < 3; ++i) {
            Open(CardPopupType::Heroes);
            const std::vector<std::uint32_t> tiles = Tiles();
            all.insert(all.end(), tiles.begin(), tiles.end());
            offer->Hide();
        }
        draws.push_back(all);
    }
    EXPECT_EQ(draws[0], draws[1]) << "the same seed, the same offers";
    // With nothing picked, this count lets the three squad cards fill an offer, as the tap test
    // below expects.
    EXPECT_EQ(offer->View()->defaultCardsCount, 3);
}

TEST_F(CardSelectTest, TilesSortBySortOrderKeepingTheDrawOrderAmongEquals)
{
    OwnSpell(11, "Late");
    OwnSpell(12, "EarlyA");
    OwnSpell(13, "EarlyB");
    // Forcing the cards takes the random draw out of the test, so the order seen is the work of
    // the sort alone.
    offer->SetForcedCards({11, 13, 12});
    Open(CardPopupType::Spells);
    // EarlyB and EarlyA share sort order 1 and keep their forced order, 13 before 12. Late has 5
    // and moves from first to last, so an unstable sort could fail here.
    EXPECT_EQ(Tiles(), (std::vector<std::uint32_t>{13, 12, 11}));
    const auto& first = offer->View()->CollectionUIViewCardItem->GetItems().front();
    EXPECT_EQ(first->level->text, "Level 23");
    EXPECT_FALSE(first->progressBar->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(first->rarityFrames[2]->ActiveSelf()) << "rare";
    EXPECT_FALSE(first->rarityFrames[0]->ActiveSelf());
}

TEST_F(CardSelectTest, AForcedSetIsShownOnceWhateverTheOffersKindAndIdsOfNoCardAreSkipped)
{
    OwnSpell(11, "Once1");
    OwnSpell(12, "Always1");
    // An owned card whose id has no content behind it; neither a draw nor a forced set may show
    // it.
    squad->Own(13, "NoSuchCard");
    offer->SetForcedCards({2});
    Open(CardPopupType::Spells);
    EXPECT_EQ(Tiles(), (std::vector<std::uint32_t>{2})) << "one squad card, in a spell offer";
    offer->Hide();
    Open(CardPopupType::Spells);
    // The forced set was used up by the offer before. One spell of each kind is owned, so the draw
    // must hold both whatever the random state, and the one-off comes first.
    EXPECT_EQ(Tiles(), (std::vector<std::uint32_t>{11, 12})) << "the next offer is drawn";
    offer->Hide();

    Engine::LogCapture capture;
    // Card 99 is not owned and 13 has no content, so nothing is left to force and the next offer
    // is drawn as usual.
    offer->SetForcedCards({13, 99});
    EXPECT_TRUE(capture.Contains(LogType::Error, "The owned card 99 is not in the squad's collection"));
    Open(CardPopupType::Spells);
    EXPECT_EQ(Tiles(), (std::vector<std::uint32_t>{11, 12})) << "an empty forced set is ignored";
}

TEST_F(CardSelectTest, AnEmptyOfferIsLoggedHiddenAndGivesInputBack)
{
    // Without a deck there is no hero card to draw, so the open has to fail.
    squad->deck.clear();
    Engine::LogCapture capture;
    Open(CardPopupType::Heroes);
    EXPECT_TRUE(capture.Contains(LogType::Error, UiViewsIngameCardSelectPresenter::EmptyOfferError));
    EXPECT_FALSE(offer->IsShow());
    // The single note shows that input was given back and nothing else was announced.
    EXPECT_EQ(Take(), "input on");
    EXPECT_EQ(squad->healthBars, (std::vector<bool>{false})) << "the close of the failed open";
    // The squad owns only its three hero cards and the hero slot is off, so a spell offer finds
    // nothing either.
    Open(CardPopupType::Spells);
    EXPECT_FALSE(offer->IsShow()) << "no spell owned";
}

TEST_F(CardSelectTest, ASpellOfferSlowsTheGameAndClosingReturnsToTheDeveloperSpeedInHalfASecondOfRealTime)
{
    OwnSpell(11, "Once1");
    // Sets the speed that closing returns to. The running time scale is not touched by it, as the
    // hero offer test shows.
    ua->UaDebug().SetTimeScale(0.5f);
    Open(CardPopupType::Spells);
    EXPECT_EQ(squad->healthBars, (std::vector<bool>{true}));
    Run(0.1);
    const float early = Time::TimeScale();
    EXPECT_LT(early, 1.0f);
    // 0.1 s is a fifth of the half second. Linear gives 1 - 0.7 * 0.2 = 0.86, while out-cubic has
    // covered 1 - 0.8^3 = 0.488 of the way and stands near 0.66.
    EXPECT_LT(early, 1.0f - 0.7f * 0.2f) << "out-cubic: most of the way early (linear would be at 0.86)";
    Run(0.45);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);

    Tap(0);
    // The tap closes the offer after the hide delay; the extra frame covers the rounding to whole
    // frames.
    Run(uiSettings->DelayHideSeconds() + 1.0 / 60.0);
    EXPECT_FALSE(offer->IsShow());
    EXPECT_EQ(squad->healthBars, (std::vector<bool>{true, false}));
    // Half of the way back in time, so the speed must lie between the slowed 0.3 and the
    // developer's 0.5. The next 0.3 s carry it past the end of the tween.
    Run(0.25);
    EXPECT_GT(Time::TimeScale(), 0.3f);
    EXPECT_LT(Time::TimeScale(), 0.5f);
    Run(0.3);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
}

TEST_F(CardSelectTest, OpenedWhileTheGameStandsStillTheSlowedSpeedHoldsEveryFrameUntilTheOfferCloses)
{
    OwnSpell(11, "Once1");
    Time::SetTimeScale(0.0f);
    Open(CardPopupType::Spells);
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        // The speed must be 0.3 from the first frame on, so there is no tween down from a
        // standstill. The assert stops at the first bad frame instead of reporting up to 90.
        ASSERT_FLOAT_EQ(Time::TimeScale(), 0.3f) << "frame " << frame;
        // Set after the check of frame 40, so frame 41 has to put 0.3 back.
        if (frame == 40) Time::SetTimeScale(0.0f); // a stop while it shows does not hold
    }
    offer->Hide();
    Run(0.6);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f) << "the hold ends with the offer";
}

TEST_F(CardSelectTest, AHeroOfferLeavesTheSpeedOnOpeningButItsClosingStillTweensToTheDeveloperSpeed)
{
    Open(CardPopupType::Heroes);
    // Set after opening: the closing tween must use the value that holds when the offer closes.
    ua->UaDebug().SetTimeScale(0.5f);
    Run(0.6);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    offer->Hide();
    Run(0.5);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.5f);
}

TEST_F(CardSelectTest, ANewSlowDownReplacesTheRunningOne)
{
    OwnSpell(11, "Once1");
    Open(CardPopupType::Spells);
    Run(0.1);
    // About 0.66, still well above the 0.3 the slow-down was heading for, so a slow-down left
    // running would show as a drop.
    const float atClose = Time::TimeScale();
    offer->Hide(); // back to 1 over 0.5 s; the slow-down stops where it stood
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1);
        ASSERT_GT(Time::TimeScale(), atClose) << "frame " << frame << ": nothing pulls it down any more";
    }
    // With the 12 frames above this makes 0.6 s, past the end of the return.
    Run(0.4);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
}

TEST_F(CardSelectTest, TwoQuickTapsPublishOnePickThenTheHudShows)
{
    Open(CardPopupType::Heroes);
    const std::vector<std::uint32_t> tiles = Tiles();
    ASSERT_EQ(tiles.size(), 3u);
    Tap(0);
    // A second tap on another tile while the first is still fading out; it must neither replace
    // the first pick nor add to it.
    Tap(1);
    EXPECT_TRUE(picked.empty()) << "the pick lands after the fade-out";
    EXPECT_TRUE(offer->IsShow());
    Run(uiSettings->DelayHideSeconds() + 0.1);
    EXPECT_EQ(picked, (std::vector<std::uint32_t>{tiles[0]}));
    // The note lacks " hud", so the pick was published while the HUD was still hidden.
    EXPECT_EQ(Take(), "picked " + std::to_string(tiles[0]));
    EXPECT_TRUE(hud->IsShow());
    EXPECT_FALSE(offer->IsShow());

    Open(CardPopupType::Heroes);
    // The squad here does not record picks, so the second offer again has three tiles and index 2
    // exists.
    Tap(2);
    Run(uiSettings->DelayHideSeconds() + 0.1);
    EXPECT_EQ(picked.size(), 2u) << "the next offer takes its pick";
}

// The tutorial's pick-a-card step: the next offer is forced to the card its info names and
// the hand and the pulse go to the offer's first tile.
class PickStep final : public Flow::PickACardTutorialStep {
public:
    using PickACardTutorialStep::PickACardTutorialStep;
    // These three let the test drive the step by hand, in the order it needs: the card before the
    // offer opens, the texts once there are tiles, then the finish.
    void Cards() { SetCards(); }
    void TextsShown() { AllTextsShown(); }
    void Finish() { FinishStep(); }
};

TEST_F(CardSelectTest, ThePickACardStepForcesItsCardAndPulsesTheFirstTile)
{
    auto cards = std::make_shared<Flow::CardsDataService>(container->LocalSignalBus(), player);
    Flow::GameDataVo record;
    record.CardsVo = std::make_shared<Flow::CardsVo>();
    // Loads an empty record first, so the new card's id is one the squad also uses.
    cards->SetLoadedData(record, true);
    const std::uint32_t ranger = cards->AddNewCard("Ranger", true);
    // The card service and the squad hold separate collections, and the forced id is looked up in
    // the squad's. The two must agree on what the id means.
    ASSERT_EQ(CardIdOf(ranger), "Ranger") << "the squad's card of that id";
    PickStep step(nullptr, hud, offer, cards);
    Data::TutorialStepInfo info;
    info.parameters = {"Ranger"};
    step.SetStepInfo(info);
    // Has to come before Open, because a forced set applies to the next offer that is shown.
    step.Cards();
    Open(CardPopupType::Heroes);
    ASSERT_EQ(Tiles(), (std::vector<std::uint32_t>{ranger})) << "the owned card, not a new one";
    step.TextsShown();
    // Fetched once and kept; the offer stays open to the end of the test, so the tile remains
    // valid.
    Engine::Transform* tile = offer->View()->CollectionUIViewCardItem->GetItems().front()->GetTransform();
    Run(0.25);
    EXPECT_GT(tile->LocalScale().x, 1.0f) << "the first tile pulses";
    step.Finish();
    const float left = tile->LocalScale().x;
    Run(0.25);
    // Compared exactly, because after the finish nothing may write the scale any more. The pulse
    // stops where it stands and does not return to 1.
    EXPECT_EQ(tile->LocalScale().x, left);
}

} // namespace
