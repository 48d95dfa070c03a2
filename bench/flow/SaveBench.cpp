// Save and load of a typical saved game (20 cards, 20 shard kinds, 4 chests) through the
// store. A save as the frame pays for it: the record taken as JSON and handed to the
// writer (target: under 1 ms); a save written through: that, then the writer's packing
// and both copies stored (the file through its temporary and rename, the preference with
// its flush to the disk) until it is reported done; the load reads and unpacks both and
// picks one. Target: under 5 ms each in a release build.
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

// The main thread's part of a save. The writer stores the saves meanwhile (a save still
// waiting takes the next one's record), so the figure holds what the frame pays while the
// disk is busy.
void BM_SaveTypicalRecord(benchmark::State& state)
{
    BrimBench::EngineScope scope("save");
    GameDataLocalStorage store(GameDataFileName, std::make_shared<JsonSerializerSettings>());
    GameDataVo data = TypicalRecord();
    bool ok = true;
    long long reported = 0;
    for (auto _ : state) {
        // Each save stores a new time, as the game's do.
        data.UtcTime = data.UtcTime.AddTicks(1);
        store.Save(data, [&](bool success, int) {
            ok = ok && success;
            ++reported;
        });
    }
    GameDataLocalStorage::WaitForWrites();
    if (!ok || reported != static_cast<long long>(state.iterations())) state.SkipWithError("a save failed or went unreported");
    const auto stored = store.ReadCopies();
    if (!stored.file.Clean() || !stored.preference.Clean() || stored.Chosen()->UtcTime != data.UtcTime)
        state.SkipWithError("the last save is not what both copies hold");
}
BENCHMARK(BM_SaveTypicalRecord)->Unit(benchmark::kMicrosecond);

// A save until it is reported done: both copies on the disk.
void BM_SaveTypicalRecordWritten(benchmark::State& state)
{
    BrimBench::EngineScope scope("save-written");
    GameDataLocalStorage store(GameDataFileName, std::make_shared<JsonSerializerSettings>());
    GameDataVo data = TypicalRecord();
    bool ok = true;
    for (auto _ : state) {
        data.UtcTime = data.UtcTime.AddTicks(1);
        bool done = false;
        store.Save(data, [&](bool success, int) {
            ok = ok && success;
            done = true;
        });
        GameDataLocalStorage::WaitForWrites();
        ok = ok && done;
    }
    if (!ok) state.SkipWithError("a save failed or went unreported");
}
BENCHMARK(BM_SaveTypicalRecordWritten)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
