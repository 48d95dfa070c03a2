// The frame-rate service and its view: one sample per second of the monotonic clock, the
// statistics over the newest samples, the per-room analytics event, and the view that
// shows the average.
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/di/DiContainer.h"
#include "engine/log/LogCapture.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "framework/startup/Services.h"
#include "game/level/LevelCompleteData.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/analytics/BrimrockAnalyticsService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/fps/FpsService.h"
#include "game/services/fps/FpsUiPresenter.h"
#include "game/services/hub/ServicesHub.h"
#include "modules/analytics/AnalyticsServiceTypes.h"
#include "tests/game/services/analytics/RecordingAnalyticsManager.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

using BrimTest::RecordingAnalyticsManager;
// Placed at global scope, outside the unnamed namespace below. The using line above lets the macro
// take the plain class name.
BRIM_TYPE(RecordingAnalyticsManager, "BrimTest")

namespace {

using Brimrock::Services::ServicesHub;
using Brimrock::Services::Analytics::CustomEventData;
using Brimrock::Services::Fps::FpsService;
using Brimrock::Services::Fps::FpsUiPresenter;
using Modules::General::EventParameters;

// Tests drive the service with simulated frames and level events. The room index it reads comes
// from roomIndex, and the analytics events it raises are collected in events.
class FpsTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetSingletons();
        // ProduceSample passes whole seconds in a single frame. The raised limit keeps such a long
        // frame from being cut short.
        Engine::Time::SetMaximumDeltaTime(1000.0f);
        // The reader is static and captures this fixture, so TearDown has to remove it before the
        // fixture goes away. It ignores the level, which is why the tests can pass nullptr for it.
        FpsService::SetRoomIndexReader([this](const Brimrock::Level::LevelController*) { return roomIndex; });
        reported = ServicesHub::Instance().EventsService()->AnalyticsEvent().CustomEvent()->Subscribe(
            [this](const std::shared_ptr<CustomEventData>& data) { events.push_back(data); });
    }
    void TearDown() override
    {
        // Ends the subscription before the hub is reset, as its callback writes into this
        // fixture's events.
        reported->Dispose();
        FpsService::SetRoomIndexReader({});
        ResetSingletons();
        EngineTest::TearDown();
    }
    static void ResetSingletons()
    {
        ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        Modules::General::Services::ResetForTests();
    }

    std::shared_ptr<FpsService> StartService()
    {
        auto service = std::make_shared<FpsService>();
        service->Initialize();
        return service;
    }

    // Frames of a steady rate, for `seconds` of real time. Rates that are powers of two
    // keep the clock exact, so samples fall on whole seconds.
    static void RunSteady(double seconds, int framesPerSecond)
    {
        // Rounds rather than truncates, so a product that lands just under a whole number does not
        // lose a frame. For example, 0.4 seconds at 60 gives 24 frames.
        const int frames = static_cast<int>(std::lround(seconds * framesPerSecond));
        for (int i = 0; i < frames; ++i) Engine::Runtime::Step(1.0 / framesPerSecond);
    }
    // Exactly one sample of frames / seconds (seconds >= 1): the frames but the last take
    // no time, the last one takes them all. Starts where the previous sample was taken.
    static void ProduceSample(int frames, double seconds)
    {
        // For 119 frames in 2 seconds, 118 frames pass at no time and the last one takes both
        // seconds. The clock crosses the sampling mark once, giving 119 / 2 = 59.5.
        for (int i = 1; i < frames; ++i) Engine::Runtime::Step(0.0);
        Engine::Runtime::Step(seconds);
    }

    static Brimrock::Services::Events::LevelEvents& Level()
    {
        return ServicesHub::Instance().EventsService()->LevelEvents();
    }
    void ChangeRoom(int index)
    {
        // Set before the event is raised, because the service asks the reader for the index while
        // handling it.
        roomIndex = index;
        Level().ChangeRoom(nullptr);
    }
    // The figures travel as strings, so a missing value is the text "-1". Note the argument order:
    // maximum, average, minimum.
    static EventParameters Figures(const std::string& max, const std::string& avg, const std::string& min)
    {
        return EventParameters{{"max_fps", max}, {"avg_fps", avg}, {"min_fps", min}};
    }

    int roomIndex = 0;
    std::vector<std::shared_ptr<CustomEventData>> events;
    Engine::DisposablePtr reported;
};

// ---------------------------------------------------------------- samples and statistics

TEST_F(FpsTest, ASampleRoundsHalvesToEven)
{
    struct Case {
        int frames;
        double seconds;
        float sample;
        int rounded;
    };
    // The halves tell the rounding rules apart: 58.5 goes to 58 and 60.5 to 60, where rounding
    // halves up would give 59 and 61. GetCurrentFps returns the sample unrounded.
    const std::vector<Case> cases = {{119, 2.0, 59.5f, 60}, {117, 2.0, 58.5f, 58}, {60, 1.0, 60.0f, 60},
                                     {121, 2.0, 60.5f, 60}, {61, 1.0, 61.0f, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        // A fresh service per case starts with an empty history at the current clock time, so the
        // case's frames form its single sample.
        auto service = StartService();
        ProduceSample(c.frames, c.seconds);
        ASSERT_EQ(service->Samples().size(), 1u);
        EXPECT_EQ(service->GetCurrentFps(), c.sample);
        EXPECT_EQ(service->GetAvgFps(1), c.rounded);
        EXPECT_EQ(service->GetMaxFps(1), c.rounded);
        EXPECT_EQ(service->GetMinFps(1), c.rounded);
        service->Dispose();
    }
}

TEST_F(FpsTest, StatisticsLookAtTheNewestSamplesOfTheWindow)
{
    auto service = StartService();
    // With no samples the current rate is 0, while the windowed statistics answer -1.
    EXPECT_EQ(service->GetCurrentFps(), 0.0f);
    EXPECT_EQ(service->GetAvgFps(5), -1) << "no sample yet";
    EXPECT_EQ(service->GetMaxFps(5), -1);
    EXPECT_EQ(service->GetMinFps(5), -1);

    // Samples, oldest first: 30, 45, 58.5, 59.5.
    ProduceSample(30, 1.0);
    ProduceSample(45, 1.0);
    ProduceSample(117, 2.0);
    ProduceSample(119, 2.0);
    ASSERT_EQ(service->Samples(), (std::deque<float>{30.0f, 45.0f, 58.5f, 59.5f}));

    struct Case {
        int window, max, avg, min;
    };
    // A window counts samples, not elapsed time. The last two samples took two seconds each, yet a
    // window of 2 covers both of them. The mean is taken first and rounded afterwards.
    const std::vector<Case> cases = {
        {1, 60, 60, 60},    // 59.5 alone
        {2, 60, 59, 58},    // 58.5, 59.5: the average 59 is exact
        {3, 60, 54, 45},    // (45 + 58.5 + 59.5) / 3 = 54.33
        {4, 60, 48, 30},    // 193 / 4 = 48.25
        {100, 60, 48, 30},  // narrowed to the stored samples
        {0, -1, -1, -1},    // no seconds: no sample to look at
        {-2, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(service->GetMaxFps(c.window), c.max);
        EXPECT_EQ(service->GetAvgFps(c.window), c.avg);
        EXPECT_EQ(service->GetMinFps(c.window), c.min);
    }
}

TEST_F(FpsTest, TheHistoryKeepsTheLastSixtySamples)
{
    auto service = StartService();
    // Sample values run from 1 to 61, so the number that was dropped can be read off directly. The
    // remaining sixty are 2 to 61, and a window of 1000 shrinks to them.
    for (int frames = 1; frames <= 61; ++frames) ProduceSample(frames, 1.0);
    ASSERT_EQ(service->Samples().size(), static_cast<std::size_t>(FpsService::StoredFpsHistory));
    EXPECT_EQ(service->Samples().front(), 2.0f) << "the first sample was dropped";
    EXPECT_EQ(service->Samples().back(), 61.0f);
    EXPECT_EQ(service->GetMinFps(1000), 2);
    EXPECT_EQ(service->GetMaxFps(60), 61);
}

TEST_F(FpsTest, ASteadyRateGivesOneSampleASecond)
{
    auto service = StartService();
    RunSteady(10.0, 60);
    // 1/60 has no exact binary form, so the summed time can fall just short of the tenth second
    // and leave nine samples. A sample taken a frame late has one more frame and the matching
    // extra time, so its rate is still 60.
    EXPECT_GE(service->Samples().size(), 9u);
    EXPECT_LE(service->Samples().size(), 10u);
    for (float sample : service->Samples()) EXPECT_NEAR(sample, 60.0f, 0.01f);
}

TEST_F(FpsTest, SamplingFollowsTheMonotonicClockNotTheWallClock)
{
    auto service = StartService();
    auto clock = std::dynamic_pointer_cast<Engine::FakeClock>(Engine::Clock::Current());
    ASSERT_TRUE(clock) << "the fixture runs on the runtime's fake clock";
    // The device clock is set back an hour: a wall-clock sampler would stop for an hour.
    clock->SetUtcNowTicks(clock->UtcNowTicks() - 36000000000LL);
    RunSteady(3.0, 64);
    EXPECT_EQ(service->Samples(), (std::deque<float>{64.0f, 64.0f, 64.0f}));
}

TEST_F(FpsTest, DisposeStopsSamplingAndReporting)
{
    auto service = StartService();
    RunSteady(2.0, 32);
    const std::size_t before = service->Samples().size();
    service->Dispose();
    RunSteady(3.0, 32);
    EXPECT_EQ(service->Samples().size(), before);
    // With a live service, moving on to room 1 is what sends a report in the tests below. Silence
    // here shows that the level events are no longer handled.
    Level().StartLevel(nullptr);
    ChangeRoom(1);
    EXPECT_TRUE(events.empty());
}

// ---------------------------------------------------------------- rooms

TEST_F(FpsTest, AFinishedRoomReportsItsSecondsInOrderMaxAvgMin)
{
    auto service = StartService();
    RunSteady(2.0, 60);
    Level().StartLevel(nullptr);
    ChangeRoom(0);
    EXPECT_TRUE(events.empty()) << "the first room has just started";
    RunSteady(10.0, 60);
    // Leaving room 0 is what reports it. The event describes the room just finished, not the one
    // being entered.
    ChangeRoom(1);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->EventName(), "fps_in_location");
    EXPECT_EQ(events[0]->Parameters(), Figures("60", "60", "60"));
}

TEST_F(FpsTest, ARoomOfUnderHalfASecondReportsMinusOne)
{
    auto service = StartService();
    RunSteady(3.0, 60);
    Level().StartLevel(nullptr);
    ChangeRoom(0);
    RunSteady(2.0, 60);
    ChangeRoom(1);
    // 0.4 seconds comes to a window of zero whole seconds, for which the statistics give -1.
    // Samples from the earlier rooms exist but must not be borrowed.
    RunSteady(0.4, 60);
    ChangeRoom(2);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->Parameters(), Figures("60", "60", "60"));
    EXPECT_EQ(events[1]->Parameters(), Figures("-1", "-1", "-1"));
}

TEST_F(FpsTest, ARoomIsMeasuredFromTheLastReportNotFromTheLevelStart)
{
    auto service = StartService();
    Level().StartLevel(nullptr);
    ChangeRoom(0);
    RunSteady(5.0, 32);
    ChangeRoom(1);
    // Measured from the level start, the window would be eight seconds and take in the five
    // samples of 32. The minimum would then be 32 and the average (160 + 192) / 8 = 44.
    RunSteady(3.0, 64);
    ChangeRoom(2);

    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]->Parameters(), Figures("32", "32", "32"));
    // Three seconds back: only the samples of the faster room.
    EXPECT_EQ(events[1]->Parameters(), Figures("64", "64", "64"));
}

TEST_F(FpsTest, ARoomLongerThanTheHistoryLooksAtTheLastMinute)
{
    auto service = StartService();
    Level().StartLevel(nullptr);
    ChangeRoom(0);
    // These thirty samples are pushed out by the sixty that follow. Had any survived, the reported
    // minimum would be 16.
    RunSteady(30.0, 16);
    RunSteady(60.0, 32);
    ChangeRoom(1);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->Parameters(), Figures("32", "32", "32"));
}

TEST_F(FpsTest, ALevelOfOneRoomSendsNothing)
{
    auto service = StartService();
    Level().StartLevel(nullptr);
    ChangeRoom(0);
    RunSteady(5.0, 60);
    // Reports hang on a room change, so finishing the level does not send the figures of its last
    // room.
    Level().FinishLevel(std::make_shared<Brimrock::Level::LevelCompleteData>(0, true));
    RunSteady(1.0, 60);
    EXPECT_TRUE(events.empty());
}

TEST_F(FpsTest, WithoutARoomIndexReaderNoRoomIsReported)
{
    Engine::LogCapture capture; // the missing reader is reported once per process
    // Takes away the reader that SetUp installed. Rooms cannot be told apart without an index, so
    // the service stays silent even though samples exist.
    FpsService::SetRoomIndexReader({});
    auto service = StartService();
    Level().StartLevel(nullptr);
    RunSteady(3.0, 60);
    Level().ChangeRoom(nullptr);
    EXPECT_TRUE(events.empty());
}

TEST_F(FpsTest, ARoomReportReachesFirebaseAndAmplitude)
{
    // The recorder goes in before the analytics service starts, so it is in place for whatever
    // that service sends.
    auto analytics = RecordingAnalyticsManager::Install();
    Brimrock::Services::Analytics::BrimrockAnalyticsService analyticsService;
    analyticsService.Initialize();
    auto service = StartService();
    Level().StartLevel(nullptr);
    ChangeRoom(0);
    RunSteady(4.0, 60);
    ChangeRoom(1);
    analyticsService.Dispose();

    // One room report is sent twice, to Firebase first and then to Amplitude, with the same name
    // and parameters.
    ASSERT_EQ(analytics->sent.size(), 2u);
    EXPECT_EQ(analytics->sent[0].type, Modules::Analytics::AnalyticsServiceTypes::FirebaseFullName);
    EXPECT_EQ(analytics->sent[1].type, Modules::Analytics::AnalyticsServiceTypes::AmplitudeFullName);
    for (const auto& sent : analytics->sent) {
        EXPECT_EQ(sent.eventName, "fps_in_location");
        EXPECT_EQ(sent.parameters, std::optional<EventParameters>(Figures("60", "60", "60")));
    }
}

// ---------------------------------------------------------------- the view

class FpsViewTest : public FpsTest {
protected:
    void SetUp() override
    {
        FpsTest::SetUp();
        container = Engine::DiContainer::Create();
        // Binding the interfaces lets the container initialise and dispose the service, and
        // binding the class itself lets Resolve find it. AsSingle makes the view and the tests
        // share one instance.
        container->BindInterfacesAndSelfTo<FpsService>().AsSingle();
        container->Start();
        service = container->Resolve<FpsService>();
    }
    void TearDown() override
    {
        // One test disposes the container itself, so it is not disposed a second time here.
        if (!container->IsDisposed()) container->Dispose();
        service.reset();
        container.reset();
        FpsTest::TearDown();
    }

    Engine::Text* MakeView(int interval = 1)
    {
        Engine::GameObject* go = Engine::GameObject::Create("Fps");
        Engine::Text* text = go->AddComponent<Engine::Text>();
        text->text = "initial";
        FpsUiPresenter* presenter = go->AddComponent<FpsUiPresenter>();
        // The interval and the injected service must both be set before the next frame, which is
        // when the view starts.
        presenter->fpsTimeInterval = interval;
        container->Inject(*presenter);
        return text;
    }

    std::shared_ptr<Engine::DiContainer> container;
    std::shared_ptr<FpsService> service;
};

TEST_F(FpsViewTest, TheContextInitialisesAndDisposesTheService)
{
    RunSteady(2.0, 32);
    ASSERT_EQ(service->Samples().size(), 2u) << "initialised by the context";
    // Disposing the container has to dispose the service too, so two more seconds of frames leave
    // the count at 2.
    container->Dispose();
    RunSteady(2.0, 32);
    const std::size_t before = 2;
    EXPECT_EQ(service->Samples().size(), before) << "disposed with the context";
}

TEST_F(FpsViewTest, TheViewShowsTheNewestSampleRounded)
{
    Engine::Text* text = MakeView();
    Engine::Runtime::Step(0.0); // the view starts
    // The zero-length start frame counts as well: 1 + 118 frames over 2 seconds is 59.5, shown as
    // 60. The next sample has no such extra frame, so 117 frames give 58.5, shown as 58.
    ProduceSample(118, 2.0);    // 59.5 (the start frame counted too)
    EXPECT_EQ(service->GetCurrentFps(), 59.5f);
    EXPECT_EQ(text->text, "60");
    ProduceSample(117, 2.0); // 58.5
    EXPECT_EQ(text->text, "58");
}

TEST_F(FpsViewTest, TheViewAveragesOverItsInterval)
{
    Engine::Text* text = MakeView(2);
    Engine::Runtime::Step(0.0); // the view starts
    ProduceSample(29, 1.0);     // 30
    EXPECT_EQ(text->text, "initial") << "the first refresh comes one interval after the start";
    // The refresh due at 2 seconds happens at 3, when this long frame ends. The next one still
    // comes at 4 seconds, so the schedule does not shift with a late refresh. 37.5 rounds to the
    // even 38, and 52.5 to the even 52.
    ProduceSample(90, 2.0); // 45
    EXPECT_EQ(text->text, "38") << "(30 + 45) / 2 = 37.5";
    ProduceSample(60, 1.0); // 60
    EXPECT_EQ(text->text, "52") << "(45 + 60) / 2 = 52.5";
}

TEST_F(FpsViewTest, TheViewStopsWithItsObject)
{
    Engine::Text* text = MakeView();
    // The view starts during the first frame, so its first refresh falls slightly after the
    // one-second sample. The extra half second leaves room for it.
    RunSteady(1.5, 32);
    EXPECT_EQ(text->text, "32");
    Engine::GameObject* go = text->GetGameObject();
    Engine::Destroy(go);
    // The container is still alive, so the service goes on sampling for three seconds in which the
    // destroyed view would have been due to refresh. The label is not read again.
    EXPECT_NO_THROW(RunSteady(3.0, 60));
}

} // namespace
