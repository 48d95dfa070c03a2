// Slow motion on the game clock: the curve of the time scale over the sequence, the
// physics step that follows it, the normal time scale read at Run, and Clear.
#include "tests/game/services/helpers/HelpersFixture.h"

#include "devtools/game/UaService.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/tween/Tweens.h"
#include "game/services/helpers/SlowMotionHelper.h"

#include <cmath>
#include <memory>

using namespace Brimrock;
using namespace HelpersTest;
using Engine::Time;
using Helpers::SlowMotionHelper;

namespace {

class SlowMotionTest : public HelpersTestBase {
protected:
    // UaDebug is reached through the concrete service, so the hub's pointer is cast down first.
    // The local shared pointer ends with the call, so the returned reference relies on the hub
    // still holding the service.
    static Ua::UaDebug& Debug()
    {
        auto ua = std::dynamic_pointer_cast<Ua::UaService>(Services::ServicesHub::Instance().UaService());
        return ua->UaDebug();
    }

    // The time scale the effect should show `elapsed` scaled seconds after Run(0.15)
    // started from 1 with a normal time scale of `normal`.
    static float Expected(double elapsed, float normal)
    {
        // The phase lengths are fixed for Run(0.15): down until 0.09, held until 0.24, up until
        // 0.30. A test that runs another duration needs other numbers here.
        const double down = 0.09, hold = 0.15, up = 0.06;
        if (elapsed <= down) {
            const double p = elapsed / down;
            // Fast at first, then easing out: at 0.045 s p is 0.5, outQuad is 0.75 and the scale
            // is 1 - 0.7 * 0.75 = 0.475.
            const double outQuad = 1.0 - (1.0 - p) * (1.0 - p); // the tween default ease
            return static_cast<float>(1.0 + (0.3 - 1.0) * outQuad);
        }
        if (elapsed <= down + hold) return 0.3f;
        if (elapsed < down + hold + up) {
            const double p = (elapsed - down - hold) / up;
            // The fifth power keeps the scale low for most of the rise. At 0.27 s with a normal of
            // 1, p is 0.5 and the result is 0.3 + 0.7 * 0.03125, about 0.322.
            return static_cast<float>(0.3 + (normal - 0.3) * std::pow(p, 5.0));
        }
        return normal;
    }
};

TEST_F(SlowMotionTest, RunFollowsTheCurveAndThePhysicsStepFollowsTheTimeScale)
{
    SlowMotionHelper helper;
    helper.Run(0.15f);
    const double start = Time::ScaledTimeAsDouble();
    int framesDown = 0, framesHeld = 0, framesUp = 0;
    // The helper's address identifies its tweens. The 600-frame cap turns a sequence that does not
    // end into a failed check below instead of a hang.
    for (int frame = 0; frame < 600 && Engine::Tweens::IsTweening(&helper); ++frame) {
        Engine::Runtime::Step();
        const double elapsed = Time::ScaledTimeAsDouble() - start;
        SCOPED_TRACE(elapsed);
        ASSERT_NEAR(Time::TimeScale(), Expected(elapsed, 1.0f), 2e-3f);
        ASSERT_NEAR(Time::FixedDeltaTime(), 0.02f * Time::TimeScale(), 1e-6f);
        // Counting frames per phase shows that the curve was sampled in all three, so a sequence
        // that skipped one cannot pass unnoticed.
        if (elapsed < 0.09) ++framesDown;
        else if (elapsed <= 0.24) ++framesHeld;
        else if (elapsed < 0.30) ++framesUp;
    }
    EXPECT_FALSE(Engine::Tweens::IsTweening(&helper));
    EXPECT_GT(framesDown, 0);
    EXPECT_GT(framesHeld, 0);
    EXPECT_GT(framesUp, 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
    EXPECT_NEAR(Time::ScaledTimeAsDouble() - start, 0.30, 1.0 / 60.0) << "0.09 + 0.15 + 0.06 s of game time";
}

TEST_F(SlowMotionTest, TheNormalTimeScaleIsReadWhenRunIsCalled)
{
    Debug().SetTimeScale(0.8f);
    SlowMotionHelper helper;
    helper.Run(0.15f);
    // Changed while the sequence runs: the scale must still end at 0.8, and the physics step at
    // 0.02 * 0.8 = 0.016.
    Debug().SetTimeScale(2.0f);
    Engine::Runtime::RunUntil([&] { return !Engine::Tweens::IsTweening(&helper); }, 600);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.8f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.016f);
}

TEST_F(SlowMotionTest, ClearKillsEverySequenceAndRestoresTheNormalTimeScale)
{
    Debug().SetTimeScale(0.9f);
    SlowMotionHelper helper;
    helper.Run(0.15f);
    Engine::Runtime::Run(3);
    helper.Run(0.15f);
    EXPECT_EQ(Engine::Tweens::TotalActiveTweens(), 2) << "a second Run adds a second sequence";
    Engine::Runtime::Run(3);
    ASSERT_LT(Time::TimeScale(), 0.9f);

    helper.Clear();
    EXPECT_EQ(Engine::Tweens::TotalActiveTweens(), 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.9f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.018f);
    Engine::Runtime::Run(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.9f) << "no tween left to move it";
}

TEST_F(SlowMotionTest, AHelperThatGoesAwayTakesItsTweensWithIt)
{
    {
        SlowMotionHelper helper;
        helper.Run(0.15f);
        Engine::Runtime::Run(2);
    }
    EXPECT_EQ(Engine::Tweens::TotalActiveTweens(), 0);
    // The scale is left wherever the destroyed helper had brought it. Only its standing still is
    // required here, not a return to normal.
    const float left = Time::TimeScale();
    Engine::Runtime::Run(30);
    EXPECT_FLOAT_EQ(Time::TimeScale(), left);
}

} // namespace
