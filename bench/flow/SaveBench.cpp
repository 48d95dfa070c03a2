// Save and load of a typical saved game (20 cards, 20 shard kinds, 4 chests) through the
// store. A save as the frame pays for it: the record taken as JSON and handed to the
// writer (target: under 1 ms); a save written through: that, then the writer's packing
// and both copies stored (the file through its temporary and rename, the preference with
// its flush to the disk) until it is reported done; the load reads and unpacks both and
// picks one. Target: under 5 ms each in a release build.
//
// In memory: the record packed as a save stores it and read back as a load does (JSON,
// DEFLATE, Base64 and the record's checks), beside the anchor: the same record's JSON text
// through plain raw DEFLATE (zlib's defaults) and Base64, and back. Target: within 1.5x of
// the anchor; the in-memory benchmark reports its ratio to the anchor's last figure.
#include "game/flow/DataCompressor.h"
#include "game/flow/GameData.h"
#include "game/flow/JsonCustomResolver.h"
#include "game/flow/LocalStorageDao.h"

#include "platform/storage/Base64.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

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

// Plain raw DEFLATE of the text and Base64 of that, then back: the least a packed save can cost.
bool DeflateBase64RoundTrip(const std::string& json, std::string& out)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    std::vector<std::uint8_t> packed(deflateBound(&zs, static_cast<uLong>(json.size())));
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(json.data()));
    zs.avail_in = static_cast<uInt>(json.size());
    zs.next_out = packed.data();
    zs.avail_out = static_cast<uInt>(packed.size());
    const bool deflated = deflate(&zs, Z_FINISH) == Z_STREAM_END;
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    if (!deflated) return false;
    const std::string text = Corvel::Base64Encode(packed);

    const std::vector<std::uint8_t> back = Corvel::Base64Decode(text);
    z_stream is{};
    if (inflateInit2(&is, -15) != Z_OK) return false;
    out.resize(json.size());
    is.next_in = const_cast<Bytef*>(back.data());
    is.avail_in = static_cast<uInt>(back.size());
    is.next_out = reinterpret_cast<Bytef*>(out.data());
    is.avail_out = static_cast<uInt>(out.size());
    const bool inflated = inflate(&is, Z_FINISH) == Z_STREAM_END;
    out.resize(is.total_out);
    inflateEnd(&is);
    return inflated;
}

void BM_DeflateBase64Anchor(benchmark::State& state)
{
    BrimBench::EngineScope scope("anchor");
    const std::string json = GameDataToJson(TypicalRecord(), JsonSerializerSettings{});
    std::string back;
    for (auto _ : state) {
        if (!DeflateBase64RoundTrip(json, back)) state.SkipWithError("zlib failed");
        benchmark::DoNotOptimize(back);
    }
    if (back != json) state.SkipWithError("the text did not come back");
    state.counters["bytes"] = static_cast<double>(json.size());
}
BENCHMARK(BM_DeflateBase64Anchor)->Unit(benchmark::kMicrosecond);

// The calling thread's CPU time and the wall clock, in ns.
struct Clocks {
    double wall = 0, cpu = 0;
    static Clocks Now()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return {std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now().time_since_epoch()).count(),
                t.tv_sec * 1e9 + static_cast<double>(t.tv_nsec)};
    }
};

// A save's packing and a load's reading of the same record, as the store does them (the
// text written and read as it goes); with argument 1 the load also writes the record's
// compact JSON, as a report of the copies does (through a document tree of the text). Each round trip is followed by one of the anchor, untimed, so that the ratios
// (x_anchor_wall, x_anchor_cpu) compare the two under the same load of the machine.
void BM_SaveLoadInMemory(benchmark::State& state)
{
    BrimBench::EngineScope scope("in-memory");
    const GameDataVo record = TypicalRecord();
    const JsonSerializerSettings settings;
    const bool withJson = state.range(0) != 0;
    const std::string json = GameDataToJson(record, settings);
    std::string back;
    std::size_t cards = 0;
    bool clean = true;
    Clocks anchor;
    Clocks own;
    for (auto _ : state) {
        const Clocks a = Clocks::Now();
        const StoredCopy<GameDataVo> copy = UnpackSavedGame(PackSavedGame(record, settings), withJson);
        const Clocks b = Clocks::Now();
        clean = clean && copy.Clean();
        cards = copy.record ? copy.record->CardsVo->Cards.size() : 0;
        benchmark::DoNotOptimize(cards);
        state.PauseTiming();
        const Clocks c = Clocks::Now();
        if (!DeflateBase64RoundTrip(json, back)) state.SkipWithError("zlib failed");
        const Clocks d = Clocks::Now();
        state.ResumeTiming();
        own.wall += b.wall - a.wall;
        own.cpu += b.cpu - a.cpu;
        anchor.wall += d.wall - c.wall;
        anchor.cpu += d.cpu - c.cpu;
    }
    if (!clean || cards != 20) state.SkipWithError("the record did not come back clean");
    // The text is what the store writes: it unpacks to the record's JSON.
    if (DataCompressor::UnzipStr2Str(PackSavedGame(record, settings)) != json || back != json)
        state.SkipWithError("the packed text is not the record's JSON");
    if (anchor.wall > 0 && anchor.cpu > 0) {
        state.counters["x_anchor_wall"] = own.wall / anchor.wall;
        state.counters["x_anchor_cpu"] = own.cpu / anchor.cpu;
    }
}
BENCHMARK(BM_SaveLoadInMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
