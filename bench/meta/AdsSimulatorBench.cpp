// The ad simulator canvas's per-frame step while an interstitial shows: both countdowns,
// the whole-seconds label and the hot-key check, on the content's canvas template.
// Target (release build): under 2 us and no allocation. The run fails unless the ad still
// shows with both countdowns running and the label following the countdown.
#include "bench/support/BenchEngine.h"
#include "meta/ads/AdvertisingEditorCanvas.h"
#include "tests/support/AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

using Modules::Advertising::AdModule;
using Modules::Advertising::AdvertisingEditorCanvas;

constexpr float FrameTime = 1.0f / 60.0f;
// An hour of frames: the countdowns never run out within the run.
constexpr benchmark::IterationCount Frames = 200000;

void BM_SimulatorCanvasStep(benchmark::State& state)
{
    BrimBench::EngineScope engine("bench-ads-simulator");
    AdvertisingEditorCanvas* canvas = AdvertisingEditorCanvas::CanvasTemplate().Instance();
    if (!canvas || !canvas->timerText.Get()) {
        state.SkipWithError("no simulator canvas in the content");
        return;
    }
    Modules::Advertising::VideoSettings video;
    video.fullScreenAdDuration = 3600.0f;
    video.interstitialCloseButtonDelay = 3600.0f;
    Modules::Advertising::InterstitialSettings module;
    canvas->ShowInterstitial("Background", video, module, nullptr);
    canvas->Step(FrameTime); // the label's first write outside the measure
    const long before = AllocationCount();
    for (auto _ : state) canvas->Step(FrameTime);
    const long allocs = AllocationCount() - before;
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
    const float remaining = canvas->Timer().RemainingTime();
    const std::string expected = std::to_string(static_cast<int>(std::ceil(remaining)));
    if (!canvas->IsShowing(AdModule::Interstitial) || remaining <= 0.0f ||
        canvas->InterstitialCloseButtonTimer().RemainingTime() <= 0.0f || canvas->timerText.Get()->text != expected ||
        remaining > 3600.0f - 3000.0f)
        state.SkipWithError("the interstitial did not count down through the run");
    else if (allocs != 0)
        state.SkipWithError("the canvas step allocated");
}
BENCHMARK(BM_SimulatorCanvasStep)->Unit(benchmark::kNanosecond)->Iterations(Frames);

} // namespace
