// The balance of the content over the whole main job's level path: every plain location,
// with the content's default party and with the Frost deck, plays to its end within the
// level run's frame cap on each of twenty seeds, won or lost with every hero fallen. A
// fight that stalls (heroes and enemies that stop hurting each other) runs into the cap and
// fails here with its location, deck and seed, ready to be replayed by the main job.
#include "app/brimrock/LevelRun.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "framework/common/AssetLink.h"
#include "framework/common/BuildSettings.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "tests/support/GameSingletons.h"
#include "game/flow/ServicesInitialization.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// As the main job caps a level run without --frames: ten minutes of game time.
constexpr std::int64_t FrameCap = 36000;
constexpr std::uint32_t Seeds = 20;

void ResetSingletons() { BrimTest::ResetBootSingletons(); }

struct Ending {
    bool finished = false;
    bool resulted = false; // won, or lost with every hero fallen
    std::int64_t frames = 0;
    std::string summary;
};

// A fresh engine seeded with `seed`, booted as the main job boots, and the level played
// under the autopilot until it finishes or the cap is reached.
Ending Play(int level, const std::vector<std::string>& deck, std::uint32_t seed)
{
    Engine::RuntimeConfig config;
    config.contentDir = BrimTest::ContentDir();
    config.persistentDataDir = BrimTest::FreshDataDir("Balance");
    config.seed = seed;
    Engine::Runtime::Initialize(config);
    Ending ending;
    {
        Corvel::GUIDMapper::RuntimeInitialize();
        Brimrock::Flow::ServicesInitialization boot;
        boot.StartInitialization({});
        boot.SettleNetworkStart();
        Engine::SceneManager::LoadScene("Boot");
        Brimrock::LevelRunOptions options;
        options.level = level;
        options.deck = deck;
        Brimrock::LevelRun run(options);
        run.Start();
        const std::int64_t start = Engine::Time::FrameCount();
        Engine::Runtime::RunUntil([&run] { return run.IsFinished(); }, FrameCap);
        ending.frames = Engine::Time::FrameCount() - start;
        ending.finished = run.IsFinished();
        const Brimrock::LevelRunResult& result = run.Result();
        ending.resulted = ending.finished && (result.isWin || (result.roomReached > 0 && result.heroes.empty()));
        ending.summary = run.Summary();
    }
    Engine::Runtime::Shutdown();
    ResetSingletons();
    return ending;
}

struct Slice {
    int level;
    const char* deckName;
    std::vector<std::string> deck;
};

class BalanceTest : public ::testing::TestWithParam<Slice> {
protected:
    void SetUp() override { ResetSingletons(); }
};

TEST_P(BalanceTest, EverySeedPlaysToAResultWithinTheFrameCap)
{
    const Slice& slice = GetParam();
    for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
        const Ending ending = Play(slice.level, slice.deck, seed);
        EXPECT_TRUE(ending.finished && ending.resulted)
            << "--level " << slice.level << " --deck " << slice.deckName << " --seed " << seed << ": "
            << ending.frames << " frames; " << ending.summary;
    }
}

const std::vector<std::string> FrostDeck{"Ranger", "Knight", "Frost", "Frost"};

INSTANTIATE_TEST_SUITE_P(PlainLocations, BalanceTest,
                         ::testing::Values(Slice{1, "default", {}}, Slice{1, "Ranger,Knight,Frost,Frost", FrostDeck},
                                           Slice{2, "default", {}}, Slice{2, "Ranger,Knight,Frost,Frost", FrostDeck},
                                           Slice{3, "default", {}}, Slice{3, "Ranger,Knight,Frost,Frost", FrostDeck}),
                         [](const ::testing::TestParamInfo<Slice>& info) {
                             return "Location" + std::to_string(info.param.level) +
                                    (info.param.deck.empty() ? "DefaultParty" : "FrostDeck");
                         });

} // namespace
