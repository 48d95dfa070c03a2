// The level's coins: counted from every collected loot, paid into the soft currency on
// every level-finished event, won or lost, and nothing paid without a statistics manager.
#include "tests/game/level/loot/LootFixture.h"

#include "game/level/loot/ContainerLootAbstract.h"
#include "game/level/loot/LootStorage.h"

#include <limits>

using namespace LootTest;
using Brimrock::Level::ContainerLootAbstract;
using Brimrock::Level::LootStorage;

namespace {

class LevelCoins : public LootFixture {
protected:
    static LootStorage* Storage() { return Live()->GetComponent<LootStorage>(); }
    static void Collect(int coins)
    {
        const ContainerLootAbstract loot(coins, 3, 0.1f);
        Events().LevelEvents().CollectLoot(&loot);
    }
};

} // namespace

TEST_F(LevelCoins, TheLevelObjectCarriesTheStorageAndALostLevelStillPaysItsCoins)
{
    statistics->SetSoftCurrency(100);
    ASSERT_NE(StartLevel(), nullptr);
    ASSERT_NE(Storage(), nullptr) << "the level asset service adds it";
    Collect(10);
    Collect(20);
    EXPECT_EQ(Storage()->Coins(), 30);

    Hub().LevelService()->FinishLevel(false);
    EXPECT_EQ(statistics->SoftCurrency(), 130);
    EXPECT_EQ(Storage()->Coins(), 30) << "paying does not empty the count";
}

TEST_F(LevelCoins, AWonLevelPaysTooAndALaterLevelStartEmptiesTheCount)
{
    ASSERT_NE(StartLevel(), nullptr);
    Collect(7);
    Events().LevelEvents().FinishLevel(std::make_shared<Brimrock::Level::LevelCompleteData>(0, true));
    EXPECT_EQ(statistics->SoftCurrency(), 7);

    Events().LevelEvents().StartLevel(Live());
    EXPECT_EQ(Storage()->Coins(), 0);
}

TEST_F(LevelCoins, LootCollectedBeforeTheStoragesFirstFrameIsNotCounted)
{
    Hub().LevelService()->StartLevel();
    Collect(5); // the storage starts listening on its first frame
    Engine::Runtime::Step();
    Collect(4);
    EXPECT_EQ(Storage()->Coins(), 4);
}

TEST_F(LevelCoins, WithoutAStatisticsManagerNothingIsPaid)
{
    Modules::General::Services::ResetForTests();
    ASSERT_NE(StartLevel(), nullptr);
    Collect(30);
    Hub().LevelService()->FinishLevel(false);
    EXPECT_EQ(statistics->SoftCurrency(), 0);
    EXPECT_EQ(Storage()->Coins(), 30);
}

// The count ends in the saved soft currency: it saturates rather than wrapping negative.
TEST_F(LevelCoins, CoinsSaturateAtTheLargestIntInTheCountAndInTheSoftCurrency)
{
    constexpr int most = std::numeric_limits<int>::max();
    statistics->SetSoftCurrency(most - 5);
    ASSERT_NE(StartLevel(), nullptr);
    Collect(most);
    Collect(most);
    EXPECT_EQ(Storage()->Coins(), most);
    Hub().LevelService()->FinishLevel(true);
    EXPECT_EQ(statistics->SoftCurrency(), most);
}
