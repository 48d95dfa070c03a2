// Tween tests run on the engine's frame loop with frames of an exact binary length, so a
// time of 0.5 s is exactly 4 frames.
#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "tests/support/EngineFixture.h"

#include <string>
#include <vector>

namespace TweenTesting {

constexpr double kFrame = 0.125;

class TweenTest : public BrimTest::EngineTest {
protected:
    void Frames(int count, double seconds = kFrame)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(seconds);
    }
    int Frame() const { return static_cast<int>(Engine::Time::FrameCount()); }

    // A float the tweens drive, with its getter and setter.
    struct Value {
        float v = 0.0f;
        std::function<float()> Get() { return [this] { return v; }; }
        std::function<void(float)> Set() { return [this](float x) { v = x; }; }
    };

    // "name@frame" entries in the order they happened.
    std::vector<std::string> log;
    std::function<void()> Record(std::string name)
    {
        return [this, name] { log.push_back(name + "@" + std::to_string(Frame())); };
    }
};

} // namespace TweenTesting
