// The game's developer service built headless, as the services hub builds it on the first
// request: the five tabs with their pages and rows (the menu host made from "DevMenu", the
// content records the rows list read). Target: under 10 ms, inside the first frame that asks.
//   cold: the first build of a run (records and templates read from the content);
//   warm: a later build (hub and host made again, the content already loaded).
// Each build is checked: five pages, each with its tab's rows bound to views.
#include "devtools/game/UaService.h"
#include "devtools/uamenu/DevContent.h"
#include "engine/core/Objects.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"

#include "bench/support/BenchEngine.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using Modules::UaMenu::DevContent;

// The rows the five pages hold.
constexpr std::size_t kRows = 11 + 9 + 13 + 8 + 12;

bool Build()
{
    auto ua = std::dynamic_pointer_cast<Brimrock::Ua::UaService>(Brimrock::Services::ServicesHub::Instance().UaService());
    return ua != nullptr;
}

bool Check()
{
    DevContent* host = DevContent::Instance();
    if (!host || !host->Tabs() || host->Tabs()->TabCount() != 5 || host->widgets.size() != kRows) return false;
    for (std::size_t i = 0; i < host->widgets.size(); ++i)
        if (!host->widgets[i]->widgetInstance.Get()) return false;
    return true;
}

void Forget()
{
    Brimrock::Services::ServicesHub::ResetForTests();
    if (DevContent* host = DevContent::Instance()) Engine::DestroyImmediate(host->GetGameObject());
}

void BM_BuildUaServiceCold(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::optional<BrimBench::EngineScope> scope;
        scope.emplace("uaservice-cold");
        Brimrock::Data::DataHub::ResetForTests();
        state.ResumeTiming();
        const bool built = Build();
        state.PauseTiming();
        if (!built || !Check()) state.SkipWithError("the service was not built with its five pages");
        Brimrock::Services::ServicesHub::ResetForTests();
        scope.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildUaServiceCold)->Unit(benchmark::kMillisecond);

void BM_BuildUaServiceWarm(benchmark::State& state)
{
    BrimBench::EngineScope scope("uaservice-warm");
    Brimrock::Data::DataHub::ResetForTests();
    if (!Build() || !Check()) state.SkipWithError("the first service was not built");
    Forget();
    for (auto _ : state) {
        const bool built = Build();
        state.PauseTiming();
        if (!built || !Check()) state.SkipWithError("the service was not built with its five pages");
        Forget();
        state.ResumeTiming();
    }
    Brimrock::Services::ServicesHub::ResetForTests();
}
BENCHMARK(BM_BuildUaServiceWarm)->Unit(benchmark::kMillisecond);

} // namespace
