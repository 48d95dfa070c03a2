// The older notification module: the calls it makes into the native library and its
// record builder.
#include "engine/render/Texture2D.h"
#include "engine/types/Exceptions.h"
#include "platform/notifications/obsolete/ZuNotificationManager.h"
#include "tests/platform/native/NativeFixture.h"

#include <string>

using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaValue;
using namespace Modules::Notification::Obsolete;

namespace {

// Runs the static notification module against the native simulator and compares the argument list
// the simulator recorded with a literal one. Settings and manager are shared by the whole process,
// so the fixture resets both before and after each test. The scheduling tests go from settings or
// plain arguments, through the manager, to the recorded call that LastSchedule returns. The last
// test uses only the record builder and makes no native call.
class ObsoleteModuleTest : public BrimTest::InlineNativeTest {
protected:
    void SetUp() override
    {
        BrimTest::InlineNativeTest::SetUp();
        ZuNotificationSettings::ResetInstanceForTests();
        ZuNotificationManager::ResetForTests();
    }
    void TearDown() override
    {
        // Both resets come before the base TearDown, the reverse of SetUp, so they run while the
        // base fixture is still in place.
        ZuNotificationSettings::ResetInstanceForTests();
        ZuNotificationManager::ResetForTests();
        BrimTest::InlineNativeTest::TearDown();
    }
    JavaArgs LastSchedule() const
    {
        const auto calls = sim->CallsTo(ZuNotificationManager::MethodScheduleLocalNotification);
        // With no recorded call this gives an empty list, so a comparison fails normally; back()
        // on an empty vector would be undefined.
        return calls.empty() ? JavaArgs{} : calls.back().args;
    }
};

std::shared_ptr<Engine::Texture2D> Texture(const std::string& name)
{
    auto texture = std::make_shared<Engine::Texture2D>(2, 2);
    texture->SetName(name);
    return texture;
}

} // namespace

TEST_F(ObsoleteModuleTest, ScheduleSendsTwelveArgumentsInTheJavaOrderWithPackedColours)
{
    auto settings = ZuNotificationSettings::Instance();
    settings->notificationIconTexture = Texture("icon");
    settings->viewBackgroundTexture = Texture("background");
    // The four channels differ, so a swapped pair in the packed number shows up in the comparison.
    settings->titleColor = Engine::Color32(0x12, 0x34, 0x56, 0xFF);
    settings->descriptionColor = Engine::Color32(1, 2, 3, 0x80);
    // Checks that the alpha of 0x80 survives being stored in the settings, so a wrong number
    // further down points at the packing.
    ASSERT_EQ(Engine::Color32(settings->descriptionColor).a, 0x80);
    ZuNotificationManager::Init();
    EXPECT_EQ(sim->CallsTo("ZuNotificationInit").size(), 1u);

    const auto data = NotificationDataBuilder()
                          .SetKey("daily")
                          .SetId("7")
                          .SetTitle("Come back")
                          .SetDescription("The squad waits")
                          .SetFireDate(Engine::DateTime(2024, 5, 1, 18, 30, 5))
                          .SetDaysRepeat(3)
                          .SetCustomViewFactoryClassName("com.game.View")
                          .Build();
    ZuNotificationManager::ScheduleLocalNotification(data);
    // Colours are packed as alpha, red, green, blue from the high byte down: (0x12, 0x34, 0x56,
    // 0xFF) gives 0xFF123456. A Java int is signed, so the expected value is cast and becomes
    // -15584170. The fourth argument is null because only the icon and background textures were
    // set. The date is written month first.
    const JavaArgs expected{std::string("daily"), std::string("7"), std::string("icon"), JavaValue(),
                            std::string("background"), std::string("Come back"), static_cast<std::int32_t>(0xFF123456u),
                            std::string("The squad waits"), static_cast<std::int32_t>(0x80010203u),
                            std::string("05/01/2024 18:30:05"), std::int32_t{3}, std::string("com.game.View")};
    EXPECT_EQ(LastSchedule(), expected);

    ZuNotificationManager::CancelAllLocalNotification("daily");
    const auto cancels = sim->CallsTo("ZuNotificationCancelAllLocalNotificationWithKey");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0].args, JavaArgs{std::string("daily")});
}

TEST_F(ObsoleteModuleTest, BeforeInitNoTextureNamesAndBlackIsZeroAndTheOldOverloadHasNoCustomView)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ZuNotificationManager::ScheduleLocalNotification("k", "1", "T", "D", Engine::DateTime(2024, 5, 1, 9, 0, 0), 1);
#pragma GCC diagnostic pop
    // Without Init and without textures the three texture names are null. Both colours are 0,
    // alpha included; opaque black would be 0xFF000000. The old overload takes no view class, so
    // the last argument is null too.
    const JavaArgs expected{std::string("k"), std::string("1"), JavaValue(), JavaValue(), JavaValue(),
                            std::string("T"), std::int32_t{0}, std::string("D"), std::int32_t{0},
                            std::string("05/01/2024 09:00:00"), std::int32_t{1}, JavaValue()};
    EXPECT_EQ(LastSchedule(), expected);
}

TEST_F(ObsoleteModuleTest, BuildNamesTheFirstMissingOfKeyIdAndTitleAndCopiesTheRecord)
{
    struct Case {
        const char* name;
        NotificationDataBuilder builder;
        const char* missing;
    };
    // The second case lacks both key and title and must name Key, which pins the order of the
    // checks.
    const Case cases[] = {
        {"nothing set", NotificationDataBuilder(), "Key"},
        {"no key, no title", NotificationDataBuilder().SetId("1"), "Key"},
        {"no id", NotificationDataBuilder().SetKey("k").SetTitle("T"), "Id"},
        {"no title", NotificationDataBuilder().SetKey("k").SetId("1"), "Title"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)c.builder.Build();
            // Reached only if Build returns, since a missing member has to throw.
            ADD_FAILURE() << "built";
        } catch (const Engine::ArgumentNullException& e) {
            EXPECT_EQ(e.ParamName(), c.missing);
        }
    }

    NotificationDataBuilder builder;
    builder.SetKey("k").SetId("1").SetTitle("T");
    // Only the three required members are set, so the checks below show the defaults: a repeat of
    // 1 and two unset texts.
    const NotificationData built = builder.Build();
    EXPECT_EQ(built.DaysRepeat, 1);
    EXPECT_FALSE(built.Description);
    EXPECT_FALSE(built.CustomViewFactoryClassName);
    builder.SetTitle("Changed");
    EXPECT_EQ(built.Title, "T") << "a built record does not follow the builder";
}
