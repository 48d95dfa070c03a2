// Save and load of a typical saved game (20 cards, 20 shard kinds, 4 chests) through the
// store: the save packs the record and writes both copies (the file through its temporary
// and rename, the preference with its flush to the disk); the load reads and unpacks both
// and picks one. Target: under 5 ms each in a release build.
#include "game/flow/GameData.h"
#include "game/flow/JsonCustomResolver.h"
#include "game/flow/LocalStorageDao.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Brimrock::Flow;

GameDataVo TypicalRecord()
{
    GameDataVo data;
    data.ApplicationVersion = "1.4.2";
    data.UtcTime = Engine::DateTime(2026, 3, 14, 15, 9, 26, 535, Engine::DateTimeKind::Utc);
    data.PlayerVo = std::make_shared<PlayerVo>(PlayerVo{"Player", 12345, 67, 3, 4, 2, 11});
    data.CardsVo = std::make_shared<CardsVo>();
    for (std::uint32_t i = 1; i <= 20; ++i) {
        const std::string kind = "Card_Kind_" + std::to_string(i);
        data.CardsVo->Cards.push_back({i, kind, static_cast<int>(i % 7) + 1});
        data.CardsVo->ShardsCounts[kind] = static_cast<int>(i * 13 % 50);
        if (i <= 5) data.CardsVo->Deck.push_back(i);
    }
    data.Chests = std::make_shared<ChestList>();
    for (int i = 0; i < 4; ++i)
        data.Chests->push_back({"Data_Chest_Infos_Wooden", Engine::Guid::NewGuid(), i == 0,
                                i == 0 ? data.UtcTime : Engine::DateTime()});
    return data;
}

void BM_SaveTypicalRecord(benchmark::State& state)
{
    BrimBench::EngineScope scope("save");
    GameDataLocalStorage store(GameDataFileName, std::make_shared<JsonSerializerSettings>());
    GameDataVo data = TypicalRecord();
    bool ok = true;
    for (auto _ : state) {
        // Each save stores a new time, as the game's do.
        data.UtcTime = data.UtcTime.AddTicks(1);
        store.Save(data, [&](bool success, int) { ok = ok && success; });
    }
    if (!ok) state.SkipWithError("a save failed");
}
BENCHMARK(BM_SaveTypicalRecord)->Unit(benchmark::kMicrosecond);

void BM_LoadTypicalRecord(benchmark::State& state)
{
    BrimBench::EngineScope scope("load");
    GameDataLocalStorage store(GameDataFileName, std::make_shared<JsonSerializerSettings>());
    store.Save(TypicalRecord(), {});
    std::size_t cards = 0;
    for (auto _ : state) {
        store.Load([&](bool, std::shared_ptr<GameDataVo> vo, int) { cards = vo ? vo->CardsVo->Cards.size() : 0; }, false,
                   false);
        benchmark::DoNotOptimize(cards);
    }
    if (cards != 20) state.SkipWithError("the record did not load");
}
BENCHMARK(BM_LoadTypicalRecord)->Unit(benchmark::kMicrosecond);

} // namespace
