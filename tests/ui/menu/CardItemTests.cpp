// The card tile's operations on a tile with every part: rarity frames, shard progress
// (the last level's "-" target), the upgrade-or-info switch with the slider's fill, the
// deck buttons and the button panel with its canvas sorting; a tile without those parts.
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/menu/UiViewCardItem.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;
using Brimrock::Data::CardRarity;
using Brimrock::Ui::UiViewCardItem;

namespace {

// Builds one tile by hand with every part in place, so each test calls an operation and reads the
// result from the parts themselves. The objects are plain boxes, buttons and labels, and no
// presenter or content template is involved.
class CardItemTest : public UiCoreTest::UiCoreTest {
protected:
    void SetUp() override
    {
        // The base goes first because it makes the canvas that the tile is placed on.
        UiCoreTest::SetUp();
        RectTransform* root = MakeBox("CardItem", canvas_->GetTransform(), {280, 420});
        tile = root->GetGameObject()->AddComponent<UiViewCardItem>();
        // The canvas sits on the tile's own root, so changing its sorting moves the whole tile and
        // leaves its neighbours alone.
        tile->canvas = root->GetGameObject()->AddComponent<Canvas>();
        tile->cardButton = MakeButton("cardButton", root);
        // Makes a named child box under the root and returns its object, for the parts that are
        // only switched on and off.
        auto object = [root](const char* name) { return MakeBox(name, root)->GetGameObject(); };
        tile->infoPanel = object("infoPanel");
        // The panel starts closed, so the first toggle in a test opens it.
        tile->infoPanel->SetActive(false);
        // The four buttons are children of the closed panel. Their own active flags can still be
        // set and read while the panel hides them.
        tile->infoButton = MakeButton("infoButton", tile->infoPanel->GetTransform());
        tile->upgradeButton = MakeButton("upgradeButton", tile->infoPanel->GetTransform());
        tile->addButton = MakeButton("addButton", tile->infoPanel->GetTransform());
        tile->removeButton = MakeButton("removeButton", tile->infoPanel->GetTransform());
        tile->shards = MakeLabel("shards", root);
        // The order matters, since a rarity picks its entry by position: Common is entry 0, Rare
        // entry 2 and Legendary entry 4. The frames and backgrounds are filled side by side so
        // that both lists use the same positions.
        for (const char* name : {"Common", "Good", "Rare", "Epic", "Legendary"}) {
            tile->rarityFrames.emplace_back(object(name));
            // The joined name is a temporary that lives until the end of the statement, so its
            // pointer is good for the call.
            tile->rarityBackgrounds.emplace_back(object((std::string(name) + "Back").c_str()));
        }
        tile->defaultLevelUpArrow = object("defaultLevelUpArrow");
        tile->cardLevelUpAvailableArrow = object("cardLevelUpAvailableArrow");
        tile->defaultLevelUpBar = object("defaultLevelUpBar");
        tile->cardLevelUpAvailableBar = object("cardLevelUpAvailableBar");
        tile->progressBar = MakeBox("progressBar", root)->GetGameObject()->AddComponent<Slider>();
    }

    // Which of the rarity frames and backgrounds are shown, as 0/1 per entry.
    std::string Frames() const
    {
        // Frames come before the bar and backgrounds after it; Rare gives "00100|00100". One text
        // shows both the entry that is on and all those that must be off.
        std::string out;
        for (const auto& frame : tile->rarityFrames) out += frame->ActiveSelf() ? '1' : '0';
        out += '|';
        for (const auto& back : tile->rarityBackgrounds) out += back->ActiveSelf() ? '1' : '0';
        return out;
    }
    // Reads the object's own flag and not its parents', so a button inside the closed panel can
    // count as shown.
    static bool Shown(Component* c) { return c->GetGameObject()->ActiveSelf(); }

    UiViewCardItem* tile = nullptr;
};

TEST_F(CardItemTest, TheRarityFrameIsTheEntryOfTheRaritysNumberAndNoneShowsNone)
{
    struct Case {
        CardRarity rarity;
        const char* frames;
    };
    // All cases run on the same tile, so each one after the first also checks that the frame of
    // the rarity before it was switched off.
    for (const Case& c : {Case{CardRarity::None, "00000|00000"}, Case{CardRarity::Common, "10000|10000"},
                          Case{CardRarity::Rare, "00100|00100"}, Case{CardRarity::Legendary, "00001|00001"}}) {
        tile->SetFrame(c.rarity);
        EXPECT_EQ(Frames(), c.frames) << static_cast<int>(c.rarity);
    }
}

TEST_F(CardItemTest, ShardProgressIsAFractionClampedToTheSliderAndTheLastLevelHasNoTarget)
{
    struct Case {
        int current, target;
        const char* text;
        float fill;
    };
    // 3 of 10 fills 0.3. 25 of 10 would be 2.5 and is held at 1, while the text keeps the real 25.
    // A target of 0 means there is no next level: the text shows "-" and the fill is 0, with no
    // division by the target.
    for (const Case& c : {Case{3, 10, "3/10", 0.3f}, Case{25, 10, "25/10", 1.0f}, Case{0, 10, "0/10", 0.0f},
                          Case{7, 0, "7/-", 0.0f}}) {
        tile->SetShardsProgress(c.current, c.target);
        EXPECT_EQ(tile->shards->text, c.text);
        // Compared as floats with a small tolerance, because a quotient such as 3/10 has no exact
        // binary value.
        EXPECT_FLOAT_EQ(tile->progressBar->Value(), c.fill) << c.text;
    }
}

TEST_F(CardItemTest, AnUpgradableCardShowsTheUpgradeButtonArrowAndBarAndTheSliderFillsThatBar)
{
    tile->SetIsCardCanBeUpgraded(true);
    EXPECT_TRUE(Shown(tile->upgradeButton.Get()));
    EXPECT_FALSE(Shown(tile->infoButton.Get()));
    EXPECT_TRUE(tile->cardLevelUpAvailableArrow->ActiveSelf());
    EXPECT_TRUE(tile->cardLevelUpAvailableBar->ActiveSelf());
    EXPECT_FALSE(tile->defaultLevelUpArrow->ActiveSelf());
    EXPECT_FALSE(tile->defaultLevelUpBar->ActiveSelf());
    // One slider serves both bars. Its fill must move to the bar now shown, or the progress would
    // be drawn on the hidden one.
    EXPECT_EQ(tile->progressBar->FillRect(), tile->cardLevelUpAvailableBar->GetComponent<RectTransform>());

    // Run on the same tile, so every part switched by the first call has to be switched back.
    tile->SetIsCardCanBeUpgraded(false);
    EXPECT_FALSE(Shown(tile->upgradeButton.Get()));
    EXPECT_TRUE(Shown(tile->infoButton.Get()));
    EXPECT_FALSE(tile->cardLevelUpAvailableArrow->ActiveSelf());
    EXPECT_TRUE(tile->defaultLevelUpBar->ActiveSelf());
    EXPECT_EQ(tile->progressBar->FillRect(), tile->defaultLevelUpBar->GetComponent<RectTransform>());
}

TEST_F(CardItemTest, ExactlyOneDeckButtonShows)
{
    // Both directions are tried on one tile, and each call must show one button and also hide the
    // other.
    tile->SetIsCardInDeck(true);
    EXPECT_TRUE(Shown(tile->removeButton.Get()));
    EXPECT_FALSE(Shown(tile->addButton.Get()));
    tile->SetIsCardInDeck(false);
    EXPECT_FALSE(Shown(tile->removeButton.Get()));
    EXPECT_TRUE(Shown(tile->addButton.Get()));
}

TEST_F(CardItemTest, TheOpenButtonPanelLiftsTheTilesCanvasAboveItsNeighbours)
{
    tile->ToggleButtonsPanelVisibility();
    EXPECT_TRUE(tile->infoPanel->ActiveSelf());
    // With overrideSorting on, a nested canvas takes its own place in the drawing order and not
    // its parent's, so the open panel is not covered by the next tiles.
    EXPECT_TRUE(tile->canvas->overrideSorting);
    // The second toggle must give the sorting back too, or a closed tile would stay in front.
    tile->ToggleButtonsPanelVisibility();
    EXPECT_FALSE(tile->infoPanel->ActiveSelf());
    EXPECT_FALSE(tile->canvas->overrideSorting);
    // The panel is closed at this point. The first call opens it, and the second, with the same
    // value, must change nothing.
    tile->SetButtonsPanelVisibility(true);
    tile->SetButtonsPanelVisibility(true);
    EXPECT_TRUE(tile->infoPanel->ActiveSelf()) << "setting is not toggling";
    EXPECT_TRUE(tile->canvas->overrideSorting);
}

TEST_F(CardItemTest, ATileWithoutThosePartsTakesEveryOperation)
{
    // Only the component is added and none of its parts are set, so every call below has to manage
    // without the part it would normally change.
    auto* bare = MakeBox("Bare", canvas_->GetTransform())->GetGameObject()->AddComponent<UiViewCardItem>();
    bare->SetFrame(CardRarity::Epic);
    bare->SetShardsProgress(1, 2);
    bare->SetIsCardCanBeUpgraded(true);
    bare->SetIsCardInDeck(true);
    // With no panel there is no open or closed state to read back; toggling and setting just have
    // to return.
    bare->ToggleButtonsPanelVisibility();
    bare->SetButtonsPanelVisibility(false);
    // The tile itself is still shown after all the operations.
    EXPECT_TRUE(bare->IsShow());
}

} // namespace
