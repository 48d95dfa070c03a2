/*
 * Measures the frame rate about once a second and reports it for each room the player leaves.
 * Initialize hooks the service to the level events and the per-frame stream; from then on
 * SampleFrameRate fills a bounded queue, and OnRoomChanged turns the room's duration into a window
 * over its newest samples. The statistics getters share WindowStart, so they agree on which
 * samples count. Initialize must run first, as it sets the event service and the sampling
 * baseline.
 */
#include "game/services/fps/FpsService.h"

#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Services::Fps {

namespace {

// A function-local static is built on first use, so a reader can be installed during static
// initialisation whatever the order of the source files.
FpsService::RoomIndexReader& InstalledRoomIndexReader()
{
    static FpsService::RoomIndexReader reader;
    return reader;
}

int RoomIndexOf(const Level::LevelController* levelController)
{
    const auto& reader = InstalledRoomIndexReader();
    if (reader) return reader(levelController);
    // Warns once per run, as this is reached on every room change while no reader is installed.
    static bool warned = false;
    if (!warned) {
        warned = true;
        Corvel::CustomDebug::LogWarning("FpsService: no room index reader is installed; rooms are not reported");
    }
    return 0;
}

std::string Number(int value) { return Engine::Invariant::ToString(static_cast<int32_t>(value)); }

} // namespace

void FpsService::SetRoomIndexReader(RoomIndexReader reader) { InstalledRoomIndexReader() = std::move(reader); }

// The subscriptions capture this, so they must end before the members they use are destroyed.
FpsService::~FpsService() { disposable.Dispose(); }

void FpsService::Initialize()
{
    eventsService = ServicesHub::Instance().EventsService();
    auto& level = eventsService->LevelEvents();
    Engine::AddTo(level.RoomChanged()->Subscribe([this](Level::LevelController* c) { OnRoomChanged(c); }), disposable);
    Engine::AddTo(level.LevelFinished()->Subscribe([this] { startRoomTime = 0.0f; }), disposable);
    Engine::AddTo(level.LevelStarted()->Subscribe([this] { startRoomTime = Engine::Time::UnscaledTime(); }),
                  disposable);
    Engine::AddTo(Engine::Observable::EveryUpdate()->Subscribe([this] { SampleFrameRate(); }), disposable);
    nextSampleTime = Engine::Time::RealtimeSinceStartupAsDouble() + 1.0;
    // The baseline for the first sample, so frames drawn before start-up of this service are not
    // counted.
    lastFrameCount = Engine::Time::FrameCount();
}

void FpsService::Dispose() { disposable.Dispose(); }

void FpsService::SampleFrameRate()
{
    const double now = Engine::Time::RealtimeSinceStartupAsDouble();
    if (now < nextSampleTime) return;
    // The seconds since the previous sample, which was due one second before this one.
    const double elapsed = (now - nextSampleTime) + 1.0;
    // Dividing by the real gap corrects for late frames: a sample due at 10.0 but taken at 10.5
    // covers 1.5 seconds, so 90 frames give 60.
    const float sample = static_cast<float>(static_cast<double>(Engine::Time::FrameCount() - lastFrameCount) / elapsed);
    lastFps = sample;
    framesPerSeconds.push_back(sample);
    if (static_cast<int>(framesPerSeconds.size()) > StoredFpsHistory) framesPerSeconds.pop_front();
    // Counted from now, not from the missed due time, so a long stall yields one averaged sample
    // and no burst of catch-up samples.
    nextSampleTime = now + 1.0;
    lastFrameCount = Engine::Time::FrameCount();
}

std::deque<float>::const_iterator FpsService::WindowStart(int n) const
{
    // Asking for 90 with 60 stored gives 60; zero or negative requests fall through to the empty
    // window. The iterator returned is good only until the next sample changes the queue.
    const int k = std::min(n, static_cast<int>(framesPerSeconds.size()));
    if (k <= 0) return framesPerSeconds.end();
    return framesPerSeconds.end() - k;
}

int FpsService::GetMaxFps(int secondsInterval) const
{
    const auto first = WindowStart(secondsInterval);
    if (first == framesPerSeconds.end()) return -1;
    return Engine::Mathf::RoundToInt(*std::max_element(first, framesPerSeconds.end()));
}

int FpsService::GetMinFps(int secondsInterval) const
{
    const auto first = WindowStart(secondsInterval);
    if (first == framesPerSeconds.end()) return -1;
    return Engine::Mathf::RoundToInt(*std::min_element(first, framesPerSeconds.end()));
}

int FpsService::GetAvgFps(int secondsInterval) const
{
    const auto first = WindowStart(secondsInterval);
    if (first == framesPerSeconds.end()) return -1;
    // Summed in double and rounded once at the end, so 59, 60 and 62 average 60.33 and return 60.
    double sum = 0.0;
    for (auto it = first; it != framesPerSeconds.end(); ++it) sum += *it;
    const auto k = static_cast<double>(framesPerSeconds.end() - first);
    return Engine::Mathf::RoundToInt(static_cast<float>(sum / k));
}

void FpsService::OnRoomChanged(const Level::LevelController* levelController)
{
    // The first room has just started: there is no finished room to report yet.
    if (RoomIndexOf(levelController) == 0) return;
    const float now = Engine::Time::UnscaledTime();
    // One sample per second makes the duration usable as a sample count: 42.4 seconds looks at the
    // newest 42. A stay that rounds to 0 reports -1 for all three values, and one beyond the
    // stored history covers only its last part.
    const int seconds = Engine::Mathf::RoundToInt(now - startRoomTime);
    // The next room is timed from the same instant, so no time is lost or counted twice between
    // rooms.
    startRoomTime = now;
    Modules::General::EventParameters parameters{{"max_fps", Number(GetMaxFps(seconds))},
                                                 {"avg_fps", Number(GetAvgFps(seconds))},
                                                 {"min_fps", Number(GetMinFps(seconds))}};
    eventsService->AnalyticsEvent().SendCustomAnalyticsEvent(
        std::make_shared<Analytics::CustomEventData>(FpsEventName, std::move(parameters)));
}

} // namespace Brimrock::Services::Fps

using Brimrock::Services::Fps::FpsService;
BRIM_TYPE(FpsService, "Brimrock.Services.Fps")
