// The notification manager against the native simulator and the phone's notification
// stand-in, on the test's fake clock (local time = UTC unless a test moves the offset).
#pragma once

#include "engine/core/Clock.h"
#include "engine/sdk/LocalNotifications.h"
#include "platform/notifications/NotificationManager.h"
#include "tests/platform/native/NativeFixture.h"

#include <memory>

namespace NotificationsTest {

using Engine::DateTime;
using Modules::Notifications::NotificationManager;

class NotificationsTestBase : public BrimTest::InlineNativeTest {
protected:
    void SetUp() override
    {
        BrimTest::InlineNativeTest::SetUp();
        NotificationManager::ResetForTests();
        SetNow(DateTime(2024, 5, 1, 7, 0, 0));
    }
    void TearDown() override
    {
        NotificationManager::ResetForTests();
        BrimTest::InlineNativeTest::TearDown();
    }

    static void SetNow(const DateTime& local)
    {
        auto clock = std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current());
        ASSERT_TRUE(clock);
        clock->SetUtcNowTicks(local.Ticks());
    }
    static NotificationManager& Manager() { return NotificationManager::Instance(); }

    // The phone hides the game and shows it again.
    void GoToBackground()
    {
        sim->ReportVisibility(false);
        Settle();
    }
    void ComeBack()
    {
        sim->ReportVisibility(true);
        Settle();
        Engine::Runtime::Step();
    }
};

} // namespace NotificationsTest
