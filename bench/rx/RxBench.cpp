// Delivery costs of the reactive streams.
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"

#include <benchmark/benchmark.h>

#include <cstdint>

using namespace Engine;

namespace {

// Throughput is counted in values sent, not handler calls: with ten subscribers, the cost of one
// delivery covers ten handlers.
constexpr int kSubscribers = 10;
constexpr int kDeliveries = 10000;

// 10 000 values through a subject with 10 subscribers.
void BM_Subject10000DeliveriesTo10Subscribers(benchmark::State& state)
{
    auto subject = std::make_shared<Subject<int>>();
    // 64 bits are needed: one iteration adds 10 * (0 + ... + 9999) = 499,950,000, so a 32-bit sum
    // would overflow in the fifth.
    std::int64_t sum = 0;
    for (int i = 0; i < kSubscribers; ++i) subject->Subscribe([&sum](int v) { sum += v; });
    for (auto _ : state) {
        for (int i = 0; i < kDeliveries; ++i) subject->OnNext(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDeliveries);
    // The inverted rate is seconds per delivery: 100,000 deliveries in 1 ms give 1e-8, shown with
    // an SI prefix as 10n.
    state.counters["ns/delivery"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kDeliveries,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_Subject10000DeliveriesTo10Subscribers)->Unit(benchmark::kMicrosecond);

// The same through a Where + Select chain per subscriber.
void BM_Subject10000DeliveriesThroughOperators(benchmark::State& state)
{
    auto subject = std::make_shared<Subject<int>>();
    std::int64_t sum = 0;
    // Each subscriber has its own chain, so the test and the doubling are not shared: 3 is dropped
    // ten times, 4 reaches the sum ten times as 8.
    for (int i = 0; i < kSubscribers; ++i)
        subject->Where([](int v) { return (v & 1) == 0; })->Select([](int v) { return v * 2; })->Subscribe([&sum](int v) {
            sum += v;
        });
    for (auto _ : state) {
        for (int i = 0; i < kDeliveries; ++i) subject->OnNext(i);
        benchmark::DoNotOptimize(sum);
    }
    // Odd values count as items too, though Where stops them.
    state.SetItemsProcessed(state.iterations() * kDeliveries);
}
BENCHMARK(BM_Subject10000DeliveriesThroughOperators)->Unit(benchmark::kMicrosecond);

// Property sets that change the value, 10 subscribers.
void BM_ReactiveProperty10000Changes(benchmark::State& state)
{
    auto property = std::make_shared<IntReactiveProperty>(0);
    std::int64_t sum = 0;
    for (int i = 0; i < kSubscribers; ++i) property->Subscribe([&sum](int v) { sum += v; });
    // Starts past the initial 0 and carries on across iterations, so each set differs from the
    // value held.
    int next = 1;
    for (auto _ : state) {
        for (int i = 0; i < kDeliveries; ++i) property->SetValue(next++);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDeliveries);
}
BENCHMARK(BM_ReactiveProperty10000Changes)->Unit(benchmark::kMicrosecond);

} // namespace
