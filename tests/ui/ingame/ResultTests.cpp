// The win and lose windows over the content's templates: the slot row (currencies, then
// chests counted per kind, then squad cards), the bad entries that add no slot, the lost
// window's title panel, and the close button's fade and where it leads.
#include "tests/ui/ingame/IngameFixture.h"

#include "engine/log/LogCapture.h"

using namespace IngameTest;
using Brimrock::Ui::UiViewRewardSlotItem;
using Brimrock::Ui::UiViewsIngameResultLose;
using Brimrock::Ui::UiViewsIngameResultLosePresenter;
using Brimrock::Ui::UiViewsIngameResultWin;
using Brimrock::Ui::UiViewsIngameResultWinPresenter;
using Data::ChestsTypeItem;
using Data::CurrencyVo;
using Data::ECurrencyType;
using Data::SquadsTypeItem;

namespace {

// The same two ids get a picture in the base SetUp, so their slots count as having a sprite.
constexpr const char* kWooden = "Data_Chest_Infos_Wooden";
constexpr const char* kSilver = "Data_Chest_Infos_Silver";

// Both windows live in one container with one canvas. Tests open a window with lists of rewards,
// read its slots back as one line of text through Row, and follow the closing through the shared
// log.
class IngameResults : public IngameTestBase {
protected:
    void SetUp() override
    {
        IngameTestBase::SetUp();
        Bind<UiViewsIngameResultWin, UiViewsIngameResultWinPresenter>("Prefabs/Ui/UiViewsIngameResultWin");
        Bind<UiViewsIngameResultLose, UiViewsIngameResultLosePresenter>("Prefabs/Ui/UiViewsIngameResultLose");
        Start();
        win = Get<UiViewsIngameResultWinPresenter>();
        lose = Get<UiViewsIngameResultLosePresenter>();
        ASSERT_TRUE(win->View() && lose->View());
        ASSERT_EQ(win->View()->MissingParts(), "");
        ASSERT_EQ(lose->View()->MissingParts(), "");
        // The slot template is checked as well, because Row goes through each slot's icons and
        // amount without checking them.
        ASSERT_EQ(lose->View()->CollectionRewardSlotItems->GetCollectionTemplate()->MissingParts(), "");
    }

    // Each slot as "<kind> <amount>": the kind is the icon shown ("currency", "chest",
    // "card"; "-" when none), with "(no sprite)" when the icon has none.
    static std::string Row(const Ui::CollectionRewardSlotItems& collection)
    {
        std::string out;
        for (const auto& handle : collection.GetItems()) {
            const UiViewRewardSlotItem* slot = handle.Get();
            std::string kind = "-";
            const Engine::Image* shown = nullptr;
            // The three icons are tried in the order currency, chest, card, and the last active
            // one gives the name. A slot showing a single icon, as these tests expect, gets that
            // icon's name.
            for (auto [image, name] : {std::pair{slot->ImageIconCurrency.Get(), "currency"},
                                       std::pair{slot->ImageIconChest.Get(), "chest"},
                                       std::pair{slot->ImageIconCard.Get(), "card"}})
                if (image->GetGameObject()->ActiveSelf()) {
                    kind = name;
                    shown = image;
                }
            // An icon can be active and still have no sprite. Such a slot reads "currency (no
            // sprite) 7", so the text tells a missing picture from a missing slot.
            if (shown && !shown->sprite) kind += " (no sprite)";
            // The comma goes before every slot but the first, and a collection without slots gives
            // an empty text.
            out += (out.empty() ? "" : ", ") + kind + " " + slot->TextAmount->text;
        }
        return out;
    }

    std::shared_ptr<UiViewsIngameResultWinPresenter> win;
    std::shared_ptr<UiViewsIngameResultLosePresenter> lose;
};

} // namespace

TEST_F(IngameResults, SlotsListCurrenciesThenChestsCountedPerKindThenSquadCards)
{
    EXPECT_FALSE(win->IsShow());
    // The wooden chests are not next to each other in the list, yet they become one slot with 3,
    // placed before silver because wooden came first. The two Knight cards are not counted
    // together and give two slots of 1.
    win->Open({CurrencyVo(ECurrencyType::Soft, 120), CurrencyVo(ECurrencyType::Hard, 5)},
              {{kWooden}, {kSilver}, {kWooden}, {kWooden}}, {{"Knight"}, {"Knight"}});
    EXPECT_TRUE(win->IsShow());
    const auto& row = *win->View()->CollectionRewardSlotItems;
    EXPECT_EQ(Row(row), "currency 120, currency 5, chest 3, chest 1, card 1, card 1");
    // Slots 0 and 1 are the currencies, so the chests begin at 2. Both chest slots show the same
    // kind of icon in Row, so the ids tell which is which.
    EXPECT_EQ(row.GetItems()[2]->ChestId, kWooden);
    EXPECT_EQ(row.GetItems()[3]->ChestId, kSilver);
    // Slot 4 is the first squad card, which carries no chest id.
    EXPECT_TRUE(row.GetItems()[4]->ChestId.empty());

    // A second opening lists only its own rewards.
    win->Open({}, {}, {});
    // A frame passes before the children are counted, so the old slot objects need not be gone
    // within Open itself.
    Frames(1);
    EXPECT_EQ(Row(row), "");
    EXPECT_EQ(row.GetCollectionRoot()->ChildCount(), 0);
}

TEST_F(IngameResults, BadRewardEntriesAddNoSlotAndACurrencyWithoutIconKeepsItsAmount)
{
    // The edit comes after Start and still counts, because the window holds the same settings
    // object and looks for the sprite when it opens.
    iconSettings->CurrencySprites.erase(iconSettings->CurrencySprites.begin() + 1); // no icon for Hard
    // Has to exist before Open, as the messages checked below are logged while the slots are being
    // made.
    LogCapture capture;
    // Five entries give three slots: the currency stays without its picture, the unknown chest and
    // the unknown card are left out, and the good entry after each of them is still added.
    lose->Open({CurrencyVo(ECurrencyType::Hard, 7)}, {{"Data_Chest_Infos_Nowhere"}, {kSilver}}, {{"Dragon"}, {"Mage"}});
    EXPECT_EQ(Row(*lose->View()->CollectionRewardSlotItems), "currency (no sprite) 7, chest 1, card 1");
    EXPECT_TRUE(capture.Contains(LogType::Error, "IconSettings error currency sprite not found Hard"));
    EXPECT_TRUE(capture.Contains(LogType::Warning, "'Dragon' names no squad card"));
    // The one error is the missing currency sprite. The squad card's message is a warning and is
    // not counted here.
    EXPECT_EQ(capture.Count(LogType::Error), 1u) << "an unknown chest is skipped without a word";
}

TEST_F(IngameResults, TheLostWindowShowsItsTitlePanelOnlyForCurrenciesOrChests)
{
    struct Case {
        const char* name;
        std::vector<CurrencyVo> currency;
        std::vector<ChestsTypeItem> chests;
        std::vector<SquadsTypeItem> squads;
        bool title;
    };
    // One window is opened again for each case without closing it. The last case follows two that
    // show the panel, so Open must also switch the panel off and not only on.
    const Case cases[] = {
        {"only squad cards", {}, {}, {{"Knight"}}, false},
        {"one currency", {CurrencyVo(ECurrencyType::Soft, 10)}, {}, {}, true},
        {"one chest", {}, {{kWooden}}, {}, true},
        {"nothing", {}, {}, {}, false},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        lose->Open(tc.currency, tc.chests, tc.squads);
        EXPECT_EQ(lose->View()->TransformTitlePanel->GetGameObject()->ActiveSelf(), tc.title);
    }
}

TEST_F(IngameResults, ClosingFadesOutOnRealTimeThenLeavesForTheMenu)
{
    win->Open({}, {}, {});
    // Set after the window is open, so only the closing runs with game time standing.
    Time::SetTimeScale(0.0f);
    Click(win->View()->ButtonClose.Get());
    Run(0.1);
    EXPECT_TRUE(win->IsShow());
    // The state change waits for the end of the fade; at 0.1 s the window is still shown and
    // nothing is noted.
    EXPECT_EQ(Take(), "");
    // Brings the total to 0.25 s, by which time the window is hidden and the menu state entered.
    Run(0.15);
    EXPECT_FALSE(win->IsShow()) << "the fade runs while the game stands";
    EXPECT_EQ(Take(), "state InMenu");
}

TEST_F(IngameResults, TheLostWindowRevivesDuringTheGameplayTutorialAndLeavesOtherwise)
{
    for (bool tutorialActive : {true, false}) {
        SCOPED_TRACE(tutorialActive);
        tutorial->active = tutorialActive;
        // The fake lives through both rounds, so a call counted in the first would otherwise show
        // up in the second.
        tutorial->restores = 0;
        lose->Open({}, {}, {});
        Click(lose->View()->ButtonClose.Get());
        // Long enough for the whole fade, since the tutorial's restore or the state change is
        // looked for after the window has closed.
        Run(0.25);
        EXPECT_FALSE(lose->IsShow());
        // The two outcomes exclude each other: one restore and an empty log during the tutorial,
        // no restore and the menu state otherwise.
        EXPECT_EQ(tutorial->restores, tutorialActive ? 1 : 0);
        EXPECT_EQ(Take(), tutorialActive ? "" : "state InMenu");
    }
}
