// The tab bar between the map and a card collection: each show of the bar brings up the
// map, and a tab shows its screen even when it is on screen already.
#include "tests/ui/menu/screens/MenuFixture.h"

#include "engine/rx/AddTo.h"
#include "ui/menu/screens/UiViewsMainMenuButtonsBar.h"

#include <gtest/gtest.h>

using namespace MenuTest;

namespace {

// A flow item that notes what the bar asks of it.
class FakeScreen final : public Pellik::IUiPresenter {
public:
    // Public, so a test can mark the screen as open without going through Show and adding to the
    // count.
    bool shown = false;
    int shows = 0;
    int hides = 0;
    ObservablePtr<Pellik::UiPresenter<>*> OnShow() override { return onShow; }
    ObservablePtr<Pellik::UiPresenter<>*> OnHide() override { return onHide; }
    void Show() override
    {
        shown = true;
        ++shows;
    }
    void ShowWithAnimation(Pellik::UiCallback complete) override
    {
        // The animated forms finish inside the call, so a flow that waits for the completion
        // callback goes on without any frame being run.
        Show();
        if (complete) complete();
    }
    void Hide() override
    {
        shown = false;
        ++hides;
    }
    void HideWithAnimation(Pellik::UiCallback complete) override
    {
        Hide();
        if (complete) complete();
    }
    bool IsShow() override { return shown; }
    void Lock(bool) override {}
    Pellik::UiView* GetUiView() override { return nullptr; }

private:
    // The fake's Show and Hide do not raise these subjects. They exist so that subscribers have
    // something to subscribe to.
    SubjectPtr<Pellik::UiPresenter<>*> onShow = std::make_shared<Subject<Pellik::UiPresenter<>*>>();
    SubjectPtr<Pellik::UiPresenter<>*> onHide = std::make_shared<Subject<Pellik::UiPresenter<>*>>();
};

// The fixture puts a real map presenter and a fake card screen behind a real bar. The tests click
// the tabs of the bar's view, then compare the map's state, the fake's flag and the counters of
// the map's show and hide events.
class TabBarTest : public MenuTestBase {
protected:
    void SetUp() override
    {
        MenuTestBase::SetUp();
        auto prefab = Resources::Load<GameObject>("Prefabs/Ui/UiViewsMainMenuButtonsBar");
        ASSERT_TRUE(prefab);
        Pellik::DiContainerUiExtensions::BindView<Ui::UiViewsMainMenuButtonsBar>(
            *container, prefab->GetComponent<Ui::UiViewsMainMenuButtonsBar>(), canvas);
        // The map comes first because its events are subscribed to below and the bar takes it as a
        // constructor argument.
        StartMap();
        // Subscribing before the bar is built means that shows and hides caused by the bar's own
        // set-up are counted too. Tests therefore compare with a count taken just before the
        // click, not with zero.
        Engine::AddTo(map->OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { ++mapShows; }), mapSubscriptions);
        Engine::AddTo(map->OnHide()->Subscribe([this](Pellik::UiPresenter<>*) { ++mapHides; }), mapSubscriptions);
        // The bar as the scene makes it once the card collection is bound.
        bar = std::make_shared<Ui::UiViewsMainMenuButtonsBarPresenter>(cardsScreen, map);
        // Inject hands over the container in which the view was bound above, and Initialize
        // follows it. Only after both do the tests use the bar's view.
        bar->Inject(*container);
        bar->Initialize();
    }
    void TearDown() override
    {
        // The callbacks capture this fixture and write to its counters, so they are cut off before
        // the bar and the base fixture are taken down.
        mapSubscriptions.Dispose();
        bar->Dispose();
        MenuTestBase::TearDown();
    }
    Ui::UiViewsMainMenuButtonsBar& View() { return *bar->View(); }

    std::shared_ptr<FakeScreen> cardsScreen = std::make_shared<FakeScreen>();
    std::shared_ptr<Ui::UiViewsMainMenuButtonsBarPresenter> bar;
    Engine::CompositeDisposable mapSubscriptions;
    int mapShows = 0;
    int mapHides = 0;
};

TEST_F(TabBarTest, TheBarStartsHiddenWithTheCardsFirstAndTheMapSecond)
{
    EXPECT_FALSE(bar->IsShow());
    // Asserted, because the two lines below index into the list.
    ASSERT_EQ(bar->FlowItems().size(), 2u);
    EXPECT_EQ(bar->FlowItems()[0].get(), cardsScreen.get());
    EXPECT_EQ(bar->FlowItems()[1].get(), map.get());
}

TEST_F(TabBarTest, EnteringTheMenuWithTheCardsLeftOpenShowsTheMapAndHidesTheCards)
{
    // Sets the flag directly to stand for a collection that was left open, so the bar's Show has
    // something to hide.
    cardsScreen->shown = true;
    bar->Show();
    EXPECT_FALSE(cardsScreen->shown);
    EXPECT_TRUE(map->IsShow());

    Click(View().ButtonParty.Get());
    EXPECT_TRUE(cardsScreen->shown);
    // The map hides only after the configured delay. The extra 0.1 s takes the clock past that
    // moment.
    Run(uiSettings->delayHideSeconds + 0.1);
    EXPECT_FALSE(map->IsShow()) << "the map fades out, then hides";
}

TEST_F(TabBarTest, TheMapTabOnTheMapRefreshesItWithoutHidingIt)
{
    bar->Show();
    ASSERT_TRUE(map->IsShow());
    // The slot has to be empty beforehand, or finding the chest's Guid in it later would not prove
    // that the click laid the row out again.
    EXPECT_TRUE(Slots()[0]->Guid.IsEmpty());
    // A chest that no change announced: only a new layout of the row shows it.
    Flow::ChestVo quiet;
    quiet.Id = "Data_Chest_Infos_Silver";
    quiet.Guid = Engine::Guid::NewGuid();
    // Pushed straight into the service's list, which raises no change event that could refresh the
    // row by itself.
    chests->GetChestsVo()->push_back(quiet);
    // The counts are taken after bar->Show, so the differences below belong to the click alone.
    const int shows = mapShows;
    const int hides = mapHides;
    Click(View().ButtonLocations.Get());
    EXPECT_EQ(mapHides, hides) << "not hidden first";
    EXPECT_EQ(mapShows, shows + 1);
    EXPECT_EQ(Slots()[0]->Guid, quiet.Guid);
    EXPECT_EQ(SlotLook(Slots()[0]), "lock" + Time(chests->GetChestInfo("Data_Chest_Infos_Silver")->openTimeSeconds));
}

TEST_F(TabBarTest, TheTabOfTheScreenShownIsTheOneMarkedActive)
{
    auto colour = [](const Handle<Button>& tab) { return tab->GetComponent<Image>()->color; };
    const Color active = View().ActiveTabColor;
    const Color plain = View().TabColor;
    // With equal colours the comparisons below could not tell a marked tab from a plain one.
    ASSERT_FALSE(active == plain);
    bar->Show();
    EXPECT_EQ(colour(View().ButtonLocations), active);
    EXPECT_EQ(colour(View().ButtonParty), plain);
    Click(View().ButtonParty.Get());
    EXPECT_EQ(colour(View().ButtonLocations), plain) << "the map's tab lets go while the collection shows";
    EXPECT_EQ(colour(View().ButtonParty), active);
    // A tab without a screen must not take the mark, so it stays with the collection, which is
    // still on screen.
    Click(View().ButtonHeroShop.Get());
    EXPECT_EQ(colour(View().ButtonParty), active) << "the hero shop has no screen to show";
    Click(View().ButtonLocations.Get());
    EXPECT_EQ(colour(View().ButtonLocations), active);
    EXPECT_EQ(colour(View().ButtonParty), plain);
}

TEST_F(TabBarTest, TheHeroShopTabOnlyWritesItsLogLine)
{
    bar->Show();
    // Created after Show and just before the click, so the line it has to contain comes from the
    // tab.
    LogCapture logs;
    Click(View().ButtonHeroShop.Get());
    EXPECT_TRUE(logs.Contains(LogType::Log, "ButtonHeroShop not implemented"));
    EXPECT_TRUE(map->IsShow());
    EXPECT_FALSE(cardsScreen->shown);
}

} // namespace
