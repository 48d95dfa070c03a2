// Per-request cost of the framework's service container.
#include "framework/ioc/ServiceContainer.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"

#include <benchmark/benchmark.h>

using namespace Corvel::Ioc;

namespace BenchIoc {

// Times one GetService call for three lifetimes: a singleton, a transient whose constructor takes
// three singletons, and a scoped service asked of a scope. The types are empty, which keeps their
// own work out of the figures, and each benchmark fills its own container before the timed loop
// and disposes it after.
struct I1 { virtual ~I1() = default; };
struct I2 { virtual ~I2() = default; };
struct I3 { virtual ~I3() = default; };
struct IWork { virtual ~IWork() = default; };
struct S1 : Engine::Object, I1 {};
struct S2 : Engine::Object, I2 {};
struct S3 : Engine::Object, I3 {};
struct Work : Engine::Object, IWork {
    Work(std::shared_ptr<I1>, std::shared_ptr<I2>, std::shared_ptr<I3>) {}
};

} // namespace BenchIoc

using namespace BenchIoc;

// These unqualified names resolve through the using directive above; Work's Ctor list gives its
// parameter types in constructor order.
BRIM_INTERFACE(I1, "Bench")
BRIM_INTERFACE(I2, "Bench")
BRIM_INTERFACE(I3, "Bench")
BRIM_INTERFACE(IWork, "Bench")
BRIM_TYPE(S1, "Bench")
BRIM_TYPE(S2, "Bench")
BRIM_TYPE(S3, "Bench")
BRIM_TYPE(Work, "Bench", .Ctor<std::shared_ptr<I1>, std::shared_ptr<I2>, std::shared_ptr<I3>>())

namespace {

void BM_ResolveSingleton(benchmark::State& state)
{
    ServiceContainer c;
    AddSingletonService<S1, I1>(c);
    for (auto _ : state) benchmark::DoNotOptimize(GetService<I1>(c));
    c.Dispose();
}
BENCHMARK(BM_ResolveSingleton);

void BM_ResolveTransientWithThreeDependencies(benchmark::State& state)
{
    ServiceContainer c;
    AddSingletonService<S1, I1>(c);
    AddSingletonService<S2, I2>(c);
    AddSingletonService<S3, I3>(c);
    // Work's three parameter types are registered above; being transient, Work is built anew for
    // each request.
    AddTransientService<Work, IWork>(c);
    for (auto _ : state) benchmark::DoNotOptimize(GetService<IWork>(c));
    c.Dispose();
}
BENCHMARK(BM_ResolveTransientWithThreeDependencies);

void BM_ResolveScopedInAScope(benchmark::State& state)
{
    ServiceContainer c;
    AddScopedService<S1, I1>(c);
    auto scope = c.CreateScope();
    for (auto _ : state) benchmark::DoNotOptimize(GetService<I1>(*scope));
    // The scope goes before the container that created it.
    scope->Dispose();
    c.Dispose();
}
BENCHMARK(BM_ResolveScopedInAScope);

} // namespace
