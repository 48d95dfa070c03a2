// Both party screens, the presenter pair and the kit's component, over a squad list of
// the test's own: the counters' colour against the deck limits, the limit on changes,
// the rejected counts, the default fill and the hint that reads the real deck.
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/menu/kit/PartyScreen.h"
#include "ui/menu/kit/UiViewsMainMenuParty.h"
#include "tests/ui/menu/kit/KitFixture.h"

using namespace KitTest;
using Brimrock::Ui::CollectionPartyHeroItem;
using Brimrock::Ui::PartyHeroItem;
using Brimrock::Ui::PartyScreen;
using Brimrock::Ui::UiViewPartyHeroItem;
using Brimrock::Ui::UiViewsMainMenuParty;
using Brimrock::Ui::UiViewsMainMenuPartyPresenter;

namespace {

// Given to both screens as their colours, so a label's colour can be compared exactly and tells
// which branch was taken.
const Color kCorrect{0, 1, 0, 1};
const Color kIncorrect{1, 0, 0, 1};

// One interface over the two screens, so every case runs on both.
class PartyDriver {
public:
    // The tests own a driver through a pointer to this base, so deleting it needs the virtual
    // destructor.
    virtual ~PartyDriver() = default;
    // Sets a count directly, past the buttons. It is bound by the range 0 to 100 but not by the
    // deck maximum, which lets a test build totals that the buttons would refuse.
    virtual void Set(const std::string& id, int count) = 0;
    // Presses a row's button once. Only the sign of the increment counts: above zero presses
    // increase, anything else decrease.
    virtual void Change(const std::string& id, int increment) = 0;
    virtual void Fill() = 0;
    virtual int Count(const std::string& id) = 0;
    virtual int Total() = 0;
    virtual std::string RoleText(const std::string& id) = 0;
    virtual std::string CounterText(const std::string& id) = 0;
    virtual std::string TotalText() = 0;
    // Returns the label itself and not its text, because its colour is what gets compared.
    virtual Text* CounterLabel() = 0;
    virtual GameObject* Hint() = 0;
};

// Runs each case twice: with true the presenter pair is built, with false the kit's component.
// Where the two differ on purpose, a test asks GetParam().
class PartyScreens : public KitTestBase, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        KitTestBase::SetUp();
        // The ids are the keys for finding rows, the names and unit counts make up the role text.
        // Limits of 2 to 5 and a deck of 3 are the common start, and a test that needs other
        // limits sets them before Start builds the screen.
        SetSquads({{"Archer", "Archers", 3}, {"Knight", "Knights", 2}, {"Mage", "Mages", 1}});
        SetLimits(2, 5);
        SetDeck(3);
    }
    // The screen of this case's kind, started.
    std::unique_ptr<PartyDriver> Start();
};

class PresenterDriver final : public PartyDriver {
public:
    explicit PresenterDriver(std::shared_ptr<UiViewsMainMenuPartyPresenter> p) : presenter(std::move(p)) {}
    // Searches the rows for the id and gives null when there is none. The methods below use the
    // result straight away, so a test may only name ids given to SetSquads.
    UiViewPartyHeroItem* Row(const std::string& id)
    {
        for (const auto& row : presenter->View()->CollectionPartyHeroItem->GetItems())
            if (row->roleId == id) return row.Get();
        return nullptr;
    }
    void Set(const std::string& id, int count) override { presenter->SetCardsCount(id, count); }
    void Change(const std::string& id, int increment) override
    {
        Click(increment > 0 ? Row(id)->increaseButton.Get() : Row(id)->decreaseButton.Get());
    }
    void Fill() override { Click(presenter->View()->setFromDataButton.Get()); }
    int Count(const std::string& id) override { return presenter->CardsCount(id); }
    int Total() override { return presenter->GetTotalCards(); }
    std::string RoleText(const std::string& id) override { return Row(id)->role->text; }
    std::string CounterText(const std::string& id) override { return Row(id)->counter->text; }
    std::string TotalText() override { return presenter->View()->cardsCounter->text; }
    Text* CounterLabel() override { return presenter->View()->cardsCounter.Get(); }
    GameObject* Hint() override { return presenter->View()->minCardsHint.Get(); }
    std::shared_ptr<UiViewsMainMenuPartyPresenter> presenter;
};

class ComponentDriver final : public PartyDriver {
public:
    explicit ComponentDriver(PartyScreen* s) : screen(s) {}
    // The component keeps its rows in a map by id. The lookup is dereferenced at once, so the id
    // has to be one of the squads.
    PartyHeroItem* Row(const std::string& id) { return screen->HeroItems().Find(id)->Get(); }
    void Set(const std::string& id, int count) override { screen->SetCardsCount(id, count); }
    void Change(const std::string& id, int increment) override
    {
        Click(increment > 0 ? Row(id)->increaseButton.Get() : Row(id)->decreaseButton.Get());
    }
    void Fill() override { Click(screen->setFromDataButton.Get()); }
    int Count(const std::string& id) override { return screen->CardsCount(id); }
    int Total() override { return screen->GetTotalCards(); }
    std::string RoleText(const std::string& id) override { return Row(id)->role->text; }
    std::string CounterText(const std::string& id) override { return Row(id)->counter->text; }
    std::string TotalText() override { return screen->cardsCounter->text; }
    Text* CounterLabel() override { return screen->cardsCounter.Get(); }
    GameObject* Hint() override { return screen->minCardsHint.Get(); }
    PartyScreen* screen;
};

// Builds the screen from the squads, limits and deck as they stand at this moment, so a test
// changes those first. Both branches make the same parts with the same colours, and the driver
// hides which one was built.
std::unique_ptr<PartyDriver> PartyScreens::Start()
{
    if (GetParam()) {
        // The presenter pair: a view template with its row template, bound as a main-menu screen.
        RectTransform* root = UiTest::MakeRect("UiViewsMainMenuParty", templates->GetTransform());
        auto* view = root->GetGameObject()->AddComponent<UiViewsMainMenuParty>();
        view->CanvasGroup = root->GetGameObject()->AddComponent<CanvasGroup>();
        view->Body = UiTest::MakeRect("Body", root);
        RectTransform* rows = UiTest::MakeRect("Rows", root);
        RectTransform* rowRect = UiTest::MakeRect("Row", root);
        // This template lies inside the view and not directly in the holder, so it is switched off
        // on its own. Otherwise it would appear as an extra row once the view is shown.
        rowRect->GetGameObject()->SetActive(false);
        auto* row = rowRect->GetGameObject()->AddComponent<UiViewPartyHeroItem>();
        row->role = MakeLabel("Role", rowRect);
        row->icon = rowRect->GetGameObject()->AddComponent<Image>();
        row->increaseButton = MakeButton("Increase", rowRect);
        row->decreaseButton = MakeButton("Decrease", rowRect);
        row->counter = MakeLabel("Counter", rowRect);
        auto* list = rows->GetGameObject()->AddComponent<CollectionPartyHeroItem>();
        // The two fields are private and are reached by name through VisitFields. SetField writes
        // only where both the name and the exact type match, hence the explicit Handle types: a
        // plain pointer or a misspelt name would change nothing and report nothing.
        SetField(*list, "_collectionRoot", Handle<Transform>(rows));
        SetField(*list, "_collectionTemplate", Handle<UiViewPartyHeroItem>(row));
        view->CollectionPartyHeroItem = list;
        view->setFromDataButton = MakeButton("Fill", root);
        view->clearButton = MakeButton("Clear", root);
        GameObject* counters = MakeObject("Counters", root);
        view->countersContainer = counters;
        view->cardsCounter = MakeLabel("Total", counters->GetTransform());
        view->minCards = MakeLabel("Min", counters->GetTransform());
        view->maxCards = MakeLabel("Max", counters->GetTransform());
        view->minCardsHint = MakeObject("Hint", root);
        view->correctColor = kCorrect;
        view->incorrectColor = kIncorrect;
        // The binding has to be in place before the container starts, and the presenter is
        // resolved only after that.
        Pellik::DiContainerUiExtensions::BindViewPresenter<UiViewsMainMenuParty, UiViewsMainMenuPartyPresenter>(
            *container, view, canvas);
        container->Start();
        auto presenter = container->Resolve<UiViewsMainMenuPartyPresenter>();
        // Names any part of the view that was left unassigned above, so a gap in the wiring shows
        // here and not as a null in some later case.
        EXPECT_EQ(presenter->View()->MissingParts(), "");
        EXPECT_FALSE(presenter->IsShow()) << "hidden until something shows it";
        // Needed before any case runs: the hint is judged by whether it is active in the
        // hierarchy, which a hidden view would make false.
        presenter->Show();
        return std::make_unique<PresenterDriver>(presenter);
    }
    // The kit's component: laid out in the scene, it builds its rows when created.
    RectTransform* root = UiTest::MakeRect("PartyScreen", canvas->GetTransform());
    // Off until its fields are assigned, since the rows are made from itemTemplate under itemsRoot
    // when the screen comes alive at the end of this function.
    root->GetGameObject()->SetActive(false);
    RectTransform* rowRect = UiTest::MakeRect("Row", templates->GetTransform());
    auto* row = rowRect->GetGameObject()->AddComponent<PartyHeroItem>();
    row->role = MakeLabel("Role", rowRect);
    row->increaseButton = MakeButton("Increase", rowRect);
    row->decreaseButton = MakeButton("Decrease", rowRect);
    row->counter = MakeLabel("Counter", rowRect);
    auto* screen = root->GetGameObject()->AddComponent<PartyScreen>();
    screen->itemTemplate = row;
    screen->itemsRoot = UiTest::MakeRect("Rows", root);
    screen->itemsGap = -120.0f;
    screen->setFromDataButton = MakeButton("Fill", root);
    screen->clearButton = MakeButton("Clear", root);
    GameObject* counters = MakeObject("Counters", root);
    screen->countersContainer = counters;
    screen->cardsCounter = MakeLabel("Total", counters->GetTransform());
    screen->minCards = MakeLabel("Min", counters->GetTransform());
    screen->maxCards = MakeLabel("Max", counters->GetTransform());
    screen->minCardsHint = MakeObject("Hint", root);
    screen->correctColor = kCorrect;
    screen->incorrectColor = kIncorrect;
    root->GetGameObject()->SetActive(true);
    return std::make_unique<ComponentDriver>(screen);
}

} // namespace

TEST_P(PartyScreens, TheCountersTakeTheCorrectColourExactlyWithinTheDeckLimits)
{
    auto party = Start();
    struct Case {
        int archers, knights;
        bool correct;
    };
    // The totals are 1, 2, 3, 5 and 6 against limits of 2 to 5, so both limits themselves count as
    // correct and one step outside either is not.
    for (const Case& c : {Case{1, 0, false}, Case{1, 1, true}, Case{2, 1, true}, Case{3, 2, true}, Case{3, 3, false}}) {
        // The Knights are cleared so that the previous case's count doesn't mix in. Each Set
        // recolours the counter, and the last one, with both counts in place, decides the colour
        // that is checked.
        party->Set("Knight", 0);
        party->Set("Archer", c.archers);
        party->Set("Knight", c.knights);
        const int total = c.archers + c.knights;
        EXPECT_EQ(party->Total(), total);
        EXPECT_EQ(party->CounterLabel()->color, c.correct ? kCorrect : kIncorrect) << "total " << total;
    }
    // The last case leaves 3 + 3 = 6 cards.
    EXPECT_EQ(party->TotalText(), GetParam() ? "6" : "6/5") << "the kit's counter shows the limit too";
}

TEST_P(PartyScreens, ChangesStayWithinZeroAndTheDeckMaximum)
{
    SetLimits(2, 6);
    auto party = Start();
    EXPECT_EQ(party->Count("Archer"), 0);
    party->Change("Archer", -1);
    EXPECT_EQ(party->Count("Archer"), 0) << "a change before any fill starts from 0";
    party->Change("Archer", +1);
    EXPECT_EQ(party->Count("Archer"), 1);

    // 4 + 2 fills the deck of 6 exactly, so neither a row at 0 nor a row that already holds cards
    // may grow.
    party->Set("Archer", 4);
    party->Set("Knight", 2);
    party->Change("Mage", +1);
    party->Change("Archer", +1);
    EXPECT_EQ(party->Total(), 6) << "+1 at the maximum is refused";
    EXPECT_EQ(party->Count("Mage"), 0);
    // The lower bound is checked for the row and not for the total: 6 cards are held, but none of
    // them are Mages.
    party->Change("Mage", -1);
    EXPECT_EQ(party->Count("Mage"), 0) << "a row at 0 stays at 0 while others hold cards";
    party->Change("Knight", -1);
    EXPECT_EQ(party->Count("Knight"), 1);
    EXPECT_EQ(party->CounterText("Knight"), "1");
    // The x3 is the squad's unit count from its record, not the 4 cards chosen here.
    EXPECT_EQ(party->RoleText("Archer"), "Archers (x3)");
}

TEST_P(PartyScreens, CountsOutsideZeroToAHundredAreIgnored)
{
    auto party = Start();
    party->Set("Archer", 2);
    // A count out of range is dropped, not limited: limiting would turn 101 into 100 and -1 into
    // 0, but the 2 stays in both the count and the label.
    for (int count : {101, -1}) {
        party->Set("Archer", count);
        EXPECT_EQ(party->Count("Archer"), 2) << count;
        EXPECT_EQ(party->CounterText("Archer"), "2") << count;
    }
    party->Set("Archer", 100);
    EXPECT_EQ(party->Count("Archer"), 100) << "the highest count itself is taken";
}

TEST_P(PartyScreens, TheDefaultFillSetsEveryRowAndSkipsACountAboveTheMaximum)
{
    // The default party covers three outcomes: Archer has a usable count, Knight is not listed,
    // and Mage is above 100.
    Group().defaultPartyCards = {{"Archer", 2}, {"Mage", 120}};
    auto party = Start();
    // Starting from 1 makes the outcomes distinct: Knight has to drop to 0, while Mage keeps its 1
    // because the rejected 120 leaves the row as it was.
    party->Set("Knight", 1);
    party->Set("Mage", 1);
    party->Fill();
    EXPECT_EQ(party->Count("Archer"), 2);
    EXPECT_EQ(party->Count("Knight"), 0) << "absent from the default party";
    EXPECT_EQ(party->Count("Mage"), 1) << "120 is above the highest count";
}

TEST_P(PartyScreens, TheHintFollowsTheRealDeckNotTheCounts)
{
    SetLimits(4, 6);
    auto party = Start();
    EXPECT_TRUE(Shown(party->Hint())) << "a deck of 3 is below 4";
    // Five and then six chosen cards lie within the limits of 4 to 6, yet the hint stays, because
    // it compares the deck of 3 with the minimum.
    party->Set("Archer", 5);
    party->Change("Archer", +1);
    EXPECT_TRUE(Shown(party->Hint()));
    // The deck now meets the minimum. The test makes a change before looking again, since a change
    // is when the screen checks the deck.
    SetDeck(4);
    party->Change("Archer", -1);
    EXPECT_FALSE(Shown(party->Hint()));
    // The first +1 goes from 5 back to 6 and is taken, the second is refused at the maximum.
    party->Change("Archer", +1);
    party->Change("Archer", +1);
    EXPECT_FALSE(Shown(party->Hint())) << "a refused change checks it too";
}

// The generator names the runs by kind, so a failure reads Presenter or Component. The names
// follow the same flag that Start branches on and have to be swapped together with it.
INSTANTIATE_TEST_SUITE_P(Both, PartyScreens, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Presenter" : "Component"; });
