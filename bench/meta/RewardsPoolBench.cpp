// A several-list draw of the rewards pool over four lists of 50 entries, with the record
// saved on every change as the pool does (reserve, loop index, received mark). Each
// iteration draws for one meta and marks the entry received; when everything is received
// the marks are cleared outside the timing. The database holds the 200 items.
#include "engine/core/Runtime.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/startup/Services.h"
#include "framework/storage/DataState.h"
#include "meta/kit/ContentDatabase.h"
#include "meta/kit/RewardsPool.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

namespace Kit = Modules::Quillon;
using Modules::General::Services;

constexpr int kLists = 4;
constexpr int kEntries = 50;

void BM_RewardsPoolSeveralListDraw(benchmark::State& state)
{
    BrimBench::EngineScope scope("bench-rewards-pool");
    Services::ResetForTests();
    Corvel::DataStateService::ResetForTests();

    auto database = std::make_shared<Kit::ContentDatabase::DefaultContentDatabase>();
    auto pool = std::make_shared<Kit::RewardsPool::RewardsPool>();
    std::vector<std::string> names;
    for (int l = 0; l < kLists; ++l) {
        names.push_back("list" + std::to_string(l));
        auto& list = pool->rewards[names.back()];
        for (int e = 0; e < kEntries; ++e) {
            auto item = std::make_shared<Kit::ContentDatabase::ContentItem>();
            item->id = "item_" + std::to_string(l) + "_" + std::to_string(e);
            database->items.push_back(item);
            list.push_back({item->id, true});
        }
    }
    Services::CreateServiceSingleton<Kit::ContentDatabase::IContentDatabase, Kit::ContentDatabase::DefaultContentDatabase>(database);

    long draws = 0;
    long resets = 0;
    std::string last;
    for (auto _ : state) {
        auto entry = pool->GetNextReward("chest", names, false, false);
        if (!entry) {
            state.PauseTiming();
            pool->MarkAllAsNotReceived();
            ++resets;
            state.ResumeTiming();
            continue;
        }
        pool->MarkAsReceived(entry->id);
        last = entry->id;
        ++draws;
    }
    Services::ResetForTests();
    // The draws gave entries and the last one is in the saved record.
    const std::string stored = Engine::PlayerPrefs::GetString(Kit::RewardsPool::RewardsPool::SavedDataKey);
    if (draws == 0 || stored.find("\"" + last + "\"") == std::string::npos) {
        state.SkipWithError("the draws gave nothing or the record was not saved");
        return;
    }
    if (resets > state.iterations() / (kLists * kEntries) + 1) {
        state.SkipWithError("the pool ran dry more often than its 200 entries allow");
        return;
    }
    state.SetItemsProcessed(draws);
}
BENCHMARK(BM_RewardsPoolSeveralListDraw)->Unit(benchmark::kMicrosecond);

} // namespace
