// Maths hot paths: what a transform update, a curve-driven tween and a spawn roll cost.
#include "engine/math/AnimationCurve.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"

#include <benchmark/benchmark.h>

namespace {

using namespace Engine;

// One object's local-to-world update: compose its TRS with the parent's matrix.
void BM_TransformCompose(benchmark::State& state)
{
    const Matrix4x4 parent = Matrix4x4::TRS(Vector3(1, 2, 3), Quaternion::Euler(10, 20, 30), Vector3::one);
    Vector3 position(0.5f, 0, 2);
    for (auto _ : state) {
        const Matrix4x4 world = parent * Matrix4x4::TRS(position, Quaternion::Euler(0, 45, 0), Vector3(1, 2, 1));
        benchmark::DoNotOptimize(world);
        position.x += 1e-3f;
    }
}
BENCHMARK(BM_TransformCompose);

void BM_RotateVector(benchmark::State& state)
{
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    Vector3 v(1, 2, 3);
    for (auto _ : state) {
        v = q * v;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RotateVector);

void BM_EulerRoundTrip(benchmark::State& state)
{
    float y = 0;
    for (auto _ : state) {
        const Vector3 e = Quaternion::Euler(30, y, 60).EulerAngles();
        benchmark::DoNotOptimize(e);
        y += 0.1f;
    }
}
BENCHMARK(BM_EulerRoundTrip);

// A curve with range(0) keys sampled across its length (binary search plus one segment).
void BM_CurveEvaluate(benchmark::State& state)
{
    AnimationCurve curve;
    for (int i = 0; i < state.range(0); ++i) curve.AddKey(Keyframe(static_cast<float>(i), static_cast<float>(i % 3), 0.5f, -0.5f));
    const float length = static_cast<float>(state.range(0));
    float t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 0.37f;
        if (t > length) t -= length;
    }
}
BENCHMARK(BM_CurveEvaluate)->Arg(4)->Arg(64);

void BM_RandomRange(benchmark::State& state)
{
    RandomGenerator g(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(g.Range(0, 100));
        benchmark::DoNotOptimize(g.Range(-1.0f, 1.0f));
    }
}
BENCHMARK(BM_RandomRange);

} // namespace
