// The start's read of a saved game whose collection counts shards of very many card kinds
// (a hostile or damaged `gamedata`): the store unpacks the file, parses it and reads the
// record. The read must grow linearly with the kinds (100 000 at most 20 times the cost of
// 10 000), and 2 000 000 kinds (6 MB of packed text, within the unpacking cap) must be read
// or refused within seconds, never hang the start.
#include "game/flow/DataCompressor.h"
#include "game/flow/GameData.h"
#include "game/flow/JsonCustomResolver.h"
#include "game/flow/LocalStorageDao.h"

#include "bench/support/BenchEngine.h"
#include "engine/io/File.h"
#include "engine/prefs/PlayerPrefs.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace Brimrock::Flow;

// The record as the game writes it, with `kinds` shard counts.
std::string RecordText(long kinds)
{
    std::string text = R"({"ApplicationVersion":"1.4.2","UtcTime":"2026-03-14T15:09:26.535Z",)"
                       R"("PlayerVo":{"Name":"Player","CurrencySoft":100,"CurrencyHard":0,"CurrentRoom":0,)"
                       R"("CurrentLevel":1,"CurrentChapter":0,"CurrentTutorialStep":0},)"
                       R"("CardsVo":{"Cards":[{"Id":1,"CardId":"Ranger","Level":1}],"Deck":[1],"ShardsCounts":{)";
    for (long i = 0; i < kinds; ++i) {
        if (i) text += ',';
        text += "\"Card_Kind_" + std::to_string(i) + "\":" + std::to_string(i % 50);
    }
    return text + R"(}},"Chests":[]})";
}

void BM_LoadRecordWithShardKinds(benchmark::State& state)
{
    const long kinds = state.range(0);
    BrimBench::EngineScope scope("shard-kinds");
    GameDataLocalStorage store(GameDataFileName, std::make_shared<JsonSerializerSettings>());
    // The file copy alone, as a damaged file would leave it.
    Engine::PlayerPrefs::DeleteKey(GameDataLocalStorage::PrefsKey);
    Engine::File::WriteAllText(store.GetPath(), DataCompressor::ZipStr2Str(RecordText(kinds)));
    bool read = false, refused = false;
    for (auto _ : state) {
        std::shared_ptr<GameDataVo> loaded;
        store.Load([&](bool, std::shared_ptr<GameDataVo> vo, int) { loaded = std::move(vo); }, false, false);
        read = loaded && loaded->CardsVo && static_cast<long>(loaded->CardsVo->ShardsCounts.Size()) == kinds;
        refused = !loaded;
        if (!read && !refused) {
            state.SkipWithError("the record was read with the wrong number of shard kinds");
            break;
        }
    }
    state.SetLabel(read ? "read" : "refused");
    state.SetItemsProcessed(state.iterations() * kinds);
    state.SetComplexityN(kinds);
}
BENCHMARK(BM_LoadRecordWithShardKinds)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(2000000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
