// The frame-rate service: one sample of the frame rate per second of real time, the last
// minute of samples, statistics over the newest few seconds, and one "fps_in_location"
// analytics event per finished room (max, average and min over that room's seconds).
//
// Bound in the project-wide injection context, which initialises it at start-up and
// disposes it at shutdown; it samples in menus and levels alike and never clears its
// history. Sampling reads the engine's monotonic clock, so a change of the device's
// wall clock neither pauses nor skews it (headless runs step that clock with the frames).
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace Brimrock::Level {
class LevelController;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Services::Fps {

class IFpsService {
public:
    virtual ~IFpsService() = default;
    // The rounded (halves to even) average, maximum and minimum of the newest
    // min(secondsInterval, stored) samples; -1 when there is no sample to look at.
    virtual int GetAvgFps(int secondsInterval) const = 0;
    virtual int GetMaxFps(int secondsInterval) const = 0;
    virtual int GetMinFps(int secondsInterval) const = 0;
};

class FpsService final : public Engine::Object,
                         public IFpsService,
                         public Engine::IInitializable,
                         public Engine::IDisposable {
public:
    // The most samples kept.
    static constexpr int StoredFpsHistory = 60;
    static constexpr const char* FpsEventName = "fps_in_location";

    // The running level's 0-based room index. The game services cannot see the level
    // controller's class, so the level library installs the reader when it loads;
    // without one every room reads as the first, and no room is reported.
    using RoomIndexReader = std::function<int(const Level::LevelController*)>;
    static void SetRoomIndexReader(RoomIndexReader reader);

    FpsService() = default;
    ~FpsService() override;

    // Subscribes, in this order, to room changed, level finished, level started and the
    // per-frame stream; the first sample is due one second from now.
    void Initialize() override;
    void Dispose() override;

    int GetAvgFps(int secondsInterval) const override;
    int GetMaxFps(int secondsInterval) const override;
    int GetMinFps(int secondsInterval) const override;
    // The newest sample; 0 before the first.
    float GetCurrentFps() const { return lastFps; }
    // Oldest first, at most StoredFpsHistory.
    const std::deque<float>& Samples() const { return framesPerSeconds; }

private:
    void SampleFrameRate();
    void OnRoomChanged(const Level::LevelController* levelController);
    // The newest min(n, stored) samples, oldest first; empty when there are none or n <= 0.
    std::deque<float>::const_iterator WindowStart(int n) const;

    std::deque<float> framesPerSeconds;
    float lastFps = 0.0f;
    // Monotonic seconds since start-up at which the next sample is due.
    double nextSampleTime = 0.0;
    std::int64_t lastFrameCount = 0;
    // Unscaled seconds since start-up at which the current room (or level) began; 0 when
    // no level runs.
    float startRoomTime = 0.0f;
    std::shared_ptr<Events::IEventsService> eventsService;
    Engine::CompositeDisposable disposable;
};

} // namespace Brimrock::Services::Fps
