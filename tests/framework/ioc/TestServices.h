// Small services for the container tests.
#pragma once

#include "engine/types/Disposable.h"
#include "engine/types/TypeRegistry.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace IocTest {

// The message of what `fn` throws; empty when it throws nothing.
inline std::string ErrorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

struct IA { virtual ~IA() = default; };
struct IB { virtual ~IB() = default; };
struct IC { virtual ~IC() = default; };

struct A : Engine::Object, IA {};
struct A2 : Engine::Object, IA {};
struct B : Engine::Object, IB {};

// Constructors (A, B) and (A).
struct NeedsAB : Engine::Object, IC {
    std::shared_ptr<IA> a;
    std::shared_ptr<IB> b;
    NeedsAB(std::shared_ptr<IA> a, std::shared_ptr<IB> b) : a(std::move(a)), b(std::move(b)) {}
    explicit NeedsAB(std::shared_ptr<IA> a) : a(std::move(a)) {}
};

// Constructors (A) and (B): ambiguous when both are registered.
struct EitherAB : Engine::Object, IC {
    explicit EitherAB(std::shared_ptr<IA>) {}
    explicit EitherAB(std::shared_ptr<IB>) {}
};

// Constructor (A) only.
struct OnlyA : Engine::Object, IC {
    std::shared_ptr<IA> a;
    explicit OnlyA(std::shared_ptr<IA> a) : a(std::move(a)) {}
};

// All implementations of IA.
struct AllAs : Engine::Object, IC {
    std::vector<std::shared_ptr<IA>> all;
    explicit AllAs(std::vector<std::shared_ptr<IA>> all) : all(std::move(all)) {}
};

struct IX { virtual ~IX() = default; };
struct IY { virtual ~IY() = default; };
struct X : Engine::Object, IX {
    explicit X(std::shared_ptr<IY>) {}
};
struct Y : Engine::Object, IY {
    explicit Y(std::shared_ptr<IX>) {}
};

// Records the order of disposal.
inline std::vector<std::string>* g_disposed = nullptr;
struct Tracked : Engine::Object, IA, Engine::IDisposable {
    std::string name = "tracked";
    void Dispose() override
    {
        if (g_disposed) g_disposed->push_back(name);
    }
};
struct TrackedB : Engine::Object, IB, Engine::IDisposable {
    void Dispose() override
    {
        if (g_disposed) g_disposed->push_back("trackedB");
    }
};

} // namespace IocTest
