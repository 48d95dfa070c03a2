// The content database and rewards: look-ups, visuals by link and by reference (cached
// once loaded), rewards from items, ids and the pool, and how failures show.
#include "engine/render/Texture2D.h"
#include "engine/types/Exceptions.h"
#include "meta/kit/Reward.h"
#include "tests/meta/kit/KitServicesFixture.h"

using namespace KitServices;
using Kit::ContentDatabase::Reward;
using Kit::ContentDatabase::RewardPtr;
using Kit::ContentDatabase::RewardType;
using Kit::ContentDatabase::SpritePtr;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Resources;

namespace {

// Checks how content items are found, how their visuals load and how rewards are built from them,
// on services started anew by SetUp. An item either links its visuals, which are then read at
// once, or refers to them, which may take frames to load. Reward creation returns a task in both
// modes, so the tests look at whether it is already complete and otherwise run frames through
// Await. Failures are read back from the task with FaultOf or from the captured log.
class ContentRewards : public KitServicesTest {
protected:
    void SetUp() override
    {
        KitServicesTest::SetUp();
        // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the
        // database without checking it again.
        ASSERT_TRUE(StartServices());
        ASSERT_TRUE(Database());
    }
    // The tests compare sprites by pointer, so they rely on one path giving the same loaded object
    // each time.
    static SpritePtr SpriteAt(const char* path) { return Resources::Load<Engine::Sprite>(path); }
    // Result throws the task's stored fault, and its message is what comes back. A task that
    // succeeded gives "no fault", so a wrong outcome shows up as a readable text difference. The
    // callers wait for the task to end first.
    static std::string FaultOf(const Engine::Task<RewardPtr>& task)
    {
        try {
            task.Result();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "no fault";
    }
    // Runs frames until the task ends (at most a second).
    template <class T>
    bool Await(const Engine::Task<T>& task)
    {
        // A task that has already ended costs no frame. A faulted task counts as completed too, so
        // true means only that it ended, and callers check for success or fault themselves.
        for (int i = 0; i < 8 && !task.IsCompleted(); ++i) Frames(1);
        return task.IsCompleted();
    }
};

TEST_F(ContentRewards, GetFindsTheFirstItemOfAnIdAndLogsAMissingOne)
{
    auto database = Database();
    ASSERT_EQ(database->Items().size(), 6u);
    EXPECT_EQ(database->Get("cape")->DisplayName(), "Cape");
    auto copy = std::make_shared<ContentItem>();
    copy->id = "sword";
    copy->displayName = "Second sword";
    // The duplicate goes to the end of the list, behind the original. Get still returns "Sword"
    // and not "Second sword", so list order decides between equal ids.
    database->items.push_back(copy);
    EXPECT_EQ(database->Get("sword")->DisplayName(), "Sword");

    LogCapture capture;
    EXPECT_EQ(database->Get("Sword"), nullptr) << "ids compare exactly";
    EXPECT_TRUE(capture.Contains(LogType::Log, "Missing content with id: Sword"));
}

TEST_F(ContentRewards, LinkModeVisuals)
{
    auto sword = Item("sword");
    SpritePtr icon = sword->GetIcon();
    ASSERT_TRUE(icon);
    // Compared by texture, so the check holds whether or not GetIcon hands out the same sprite
    // object as a direct load.
    EXPECT_EQ(icon->texture, Resources::Load<Engine::Texture2D>("Icons/Sword"));
    SpritePtr flat = sword->GetFlatIcon();
    ASSERT_TRUE(flat) << "no flat link: the icon";
    EXPECT_EQ(flat->texture, icon->texture);
    EXPECT_EQ(sword->GetInactiveIcon(), SpriteAt("Icons/SwordGrey"));
    ASSERT_TRUE(sword->GetPreviewObject());
    EXPECT_EQ(sword->GetPreviewObject(), Resources::LoadPrefab("Models/SwordModel"));

    auto shield = Item("shield");
    EXPECT_EQ(shield->GetFlatIcon(), SpriteAt("Icons/ShieldFlat"));
    EXPECT_EQ(shield->GetPreviewObject(), nullptr) << "a linked asset that is no template";
    EXPECT_EQ(Item("boots")->GetPreviewObject(), nullptr) << "no link";
    EXPECT_EQ(Item("boots")->GetInactiveIcon(), nullptr);
}

TEST_F(ContentRewards, ReferenceModeLoadsTheIconForAMissingFlatReferenceOnceBlockingOrNot)
{
    auto cape = Item("cape");
    // Blocking.
    SpritePtr flat = cape->GetFlatIcon();
    EXPECT_EQ(flat, SpriteAt("Icons/Cape"));
    // The reference now points to another icon. A second load would bring the helmet, so getting
    // the cape again proves that the cache answered.
    cape->referencedIcon = Corvel::AssetLink::FromGuid("icon-helmet");
    EXPECT_EQ(cape->GetFlatIcon(), flat) << "cached: asked twice, loaded once";
    EXPECT_EQ(cape->GetPreviewObject(), Resources::LoadPrefab("Models/CapeModel"));

    // Asynchronous, on a fresh item of the same content.
    ContentItem fresh;
    fresh.id = "cape2";
    fresh.shouldUseReferences = true;
    fresh.referencedIcon = Corvel::AssetLink::FromGuid("icon-cape");
    // Copied before anything was loaded, so this item starts with an empty cache and the first
    // request has to do a real load.
    auto item = std::make_shared<ContentItem>(fresh);
    Engine::Task<SpritePtr> first = item->LoadReferencedFlatIconAsync();
    EXPECT_FALSE(first.IsCompleted()) << "the load ends on a later frame";
    ASSERT_TRUE(Await(first));
    EXPECT_EQ(first.Result(), SpriteAt("Icons/Cape"));
    item->referencedIcon = Corvel::AssetLink::FromGuid("icon-helmet");
    Engine::Task<SpritePtr> again = item->LoadReferencedFlatIconAsync();
    // No frame has run since the call, and the reference was changed just before it. Only a cached
    // sprite can be ready at this point.
    ASSERT_TRUE(again.IsCompleted()) << "from the cache";
    EXPECT_EQ(again.Result(), first.Result());
    // The blocking getter also returns the cape although the reference names the helmet, so it
    // reads what the asynchronous load stored.
    EXPECT_EQ(item->GetFlatIcon(), first.Result()) << "one cache for both forms";
}

TEST_F(ContentRewards, AContentRewardCarriesTheItemAndItsVisuals)
{
    // Link mode: read at once.
    Engine::Task<RewardPtr> swordTask = Reward::CreateFromId("sword");
    // Linked visuals are read inside the call, so the task is complete on return and Result can be
    // taken without running a frame.
    ASSERT_TRUE(swordTask.IsCompletedSuccessfully());
    const RewardPtr sword = swordTask.Result();
    EXPECT_EQ(sword->Id, "sword");
    EXPECT_EQ(sword->Type, RewardType::Content);
    EXPECT_EQ(sword->ContentType, "weapon");
    EXPECT_EQ(sword->DisplayName, "Sword");
    // Content rewards leave the amount at 0, while currency rewards carry the number they are
    // given.
    EXPECT_EQ(sword->Amount, 0);
    ASSERT_TRUE(sword->Icon);
    ASSERT_TRUE(sword->FlatIcon);
    EXPECT_EQ(sword->InactiveIcon, SpriteAt("Icons/SwordGrey"));
    EXPECT_EQ(sword->PreviewObject, Resources::LoadPrefab("Models/SwordModel"));
    EXPECT_TRUE(Reward::CreateFromId("shield").Result()->IsSubscription);
    EXPECT_TRUE(Reward::CreateFromId("crown").Result()->IsPremium);

    // Reference mode, asynchronous: the loads are awaited one after the other.
    Engine::Task<RewardPtr> capeTask = Reward::CreateFromRewardInfo(RewardInfo{"cape", true});
    EXPECT_FALSE(capeTask.IsCompleted());
    // Since the loads follow one another, all of them together have to end within the eight frames
    // that Await allows.
    ASSERT_TRUE(Await(capeTask));
    const RewardPtr cape = capeTask.Result();
    EXPECT_EQ(cape->Icon, SpriteAt("Icons/Cape"));
    EXPECT_EQ(cape->FlatIcon, SpriteAt("Icons/Cape"));
    EXPECT_EQ(cape->InactiveIcon, SpriteAt("Icons/CapeGrey"));
    EXPECT_EQ(cape->PreviewObject, Resources::LoadPrefab("Models/CapeModel"));
    EXPECT_EQ(cape->Amount, 0);

    // Reference mode, not asynchronous: blocking loads, a reward at once.
    auto item = Item("cape");
    // The item still uses references. This flag alone turns the waiting loads into blocking ones,
    // so the task is complete when the call returns.
    item->isAsyncVersion = false;
    Engine::Task<RewardPtr> blocking = Reward::CreateFromContentItem(item);
    ASSERT_TRUE(blocking.IsCompletedSuccessfully());
    EXPECT_EQ(blocking.Result()->Icon, SpriteAt("Icons/Cape"));
}

TEST_F(ContentRewards, AFailingReferenceLoadFaultsTheRewardAndLeavesTheCacheEmpty)
{
    struct Case {
        const char* guid;
        const char* why;
    } cases[] = {{"gone", "the file is missing"}, {"notes", "the asset is no sprite"}, {"", "no reference"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto item = std::make_shared<ContentItem>();
        item->id = "odd";
        item->shouldUseReferences = true;
        // The main icon is valid, so the fault can come only from the inactive one, and the
        // message has to name that one.
        item->referencedIcon = Corvel::AssetLink::FromGuid("icon-cape");
        item->referencedInactiveIcon = Corvel::AssetLink::FromGuid(c.guid);
        LogCapture capture;
        Engine::Task<RewardPtr> task = Reward::CreateFromContentItem(item);
        ASSERT_TRUE(Await(task));
        EXPECT_TRUE(task.IsFaulted());
        EXPECT_EQ(FaultOf(task), "Content item odd: the inactive icon reference did not load");

        // Asks the same item again. Had the failed load been cached as an empty sprite, this task
        // would succeed with null; a second fault shows that the load was tried again.
        Engine::Task<SpritePtr> retry = item->LoadReferencedInactiveIconAsync();
        ASSERT_TRUE(Await(retry));
        EXPECT_TRUE(retry.IsFaulted()) << "nothing was cached";
        EXPECT_TRUE(retry.Exception());
        // The blocking getter reports the same failure as null instead of throwing, so its callers
        // have to check the pointer.
        EXPECT_EQ(item->GetInactiveIcon(), nullptr);
    }
}

TEST_F(ContentRewards, ARewardForAnIdTheDatabaseLacksFails)
{
    LogCapture capture;
    Engine::Task<RewardPtr> task = Reward::CreateFromId("ghost");
    // The error travels inside the returned task rather than being thrown by CreateFromId, and it
    // is there at once, without a frame. The database's own log line is written as well.
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_EQ(FaultOf(task), "There is no ContentItem with id `ghost` in Content Database");
    EXPECT_TRUE(capture.Contains(LogType::Log, "Missing content with id: ghost"));
}

TEST_F(ContentRewards, ARewardFromThePoolIsNoneWhenThePoolHasNothingLeft)
{
    const std::vector<std::string> capes{"capes"};
    // There are two layers to check: the optional says whether the pool had anything to give, and
    // the task inside it says whether the reward has loaded. The last argument asks for a
    // reservation.
    std::optional<Engine::Task<RewardPtr>> drawn = Reward::CreateFromPool("chest", capes, false, false);
    ASSERT_TRUE(drawn.has_value());
    ASSERT_TRUE(Await(*drawn));
    EXPECT_EQ(drawn->Result()->Id, "cape");
    EXPECT_FALSE(Pool()->SavedData().GetReservedMeta("cape")) << "not reserved unless asked";

    // This task is not awaited, yet the reservation is already there in the next check, so it is
    // made during the call and not when the loads end.
    std::optional<Engine::Task<RewardPtr>> reserved = Reward::CreateFromPool("chest", capes, false, true);
    ASSERT_TRUE(reserved.has_value());
    EXPECT_EQ(Pool()->SavedData().GetReservedReward("chest"), "cape");

    // The cape is what the pool gave for this list, and once it is received nothing is left to
    // draw. Asking for a reservation does not bring it back.
    Pool()->MarkAsReceived("cape");
    EXPECT_FALSE(Reward::CreateFromPool("chest", capes, false, true).has_value()) << "none rather than a task";
}

TEST_F(ContentRewards, CurrencyRewardsInBothForms)
{
    SpritePtr coin = SpriteAt("Icons/Coin");
    SpritePtr grey = SpriteAt("Icons/SwordGrey");
    // The third argument picks the overload. A string is the id, followed by the content type, and
    // the icon also serves as the flat icon.
    RewardPtr withType = Reward::CreateCurrencyReward(25, coin, "coins", "soft");
    EXPECT_EQ(withType->Type, RewardType::Currency);
    EXPECT_EQ(withType->Id, "coins");
    EXPECT_EQ(withType->Amount, 25);
    EXPECT_EQ(withType->ContentType, "soft");
    EXPECT_EQ(withType->Icon, coin);
    EXPECT_EQ(withType->FlatIcon, coin);
    EXPECT_EQ(withType->InactiveIcon, nullptr);

    // With a sprite as the third argument, that sprite becomes the inactive icon. The flat icon
    // then stays null and the content type empty, so code that shows a currency reward can't count
    // on either.
    RewardPtr withInactive = Reward::CreateCurrencyReward(3, coin, grey, "gems");
    EXPECT_EQ(withInactive->Type, RewardType::Currency);
    EXPECT_EQ(withInactive->Id, "gems");
    EXPECT_EQ(withInactive->Amount, 3);
    EXPECT_EQ(withInactive->ContentType, "");
    EXPECT_EQ(withInactive->Icon, coin);
    EXPECT_EQ(withInactive->InactiveIcon, grey);
    EXPECT_EQ(withInactive->FlatIcon, nullptr);
}

} // namespace
