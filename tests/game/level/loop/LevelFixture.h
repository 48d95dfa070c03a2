// A fresh engine over the content kit, with the process singletons the level reaches
// (services hub, data hub, scheduler, framework registry) reset around each test, and a
// recorder of the level family's events stamped with the frame they came in.
#pragma once

#include "tests/support/GameSingletons.h"
#include "devtools/game/UaService.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/rx/Disposables.h"
#include "framework/common/AssetLink.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/data/DataHub.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace LevelTest {

using Brimrock::Level::LevelController;

// Runs before and after each test, so neither an earlier test nor this one leaves state in the
// singletons.
inline void ResetProcessState()
{
    BrimTest::ResetGameSingletons();
}

// "<event>@<frame>" for every level-family event, in delivery order.
class LevelRecorder {
public:
    // Subscribes to the hub that is current at construction, so it must be created after the
    // singletons are reset. The handlers capture this, so the recorder has to stay at one address.
    LevelRecorder()
    {
        auto& level = Brimrock::Services::ServicesHub::Instance().EventsService()->LevelEvents();
        Keep(level.LevelStarted()->Subscribe([this](LevelController*) { Add("level-started"); }));
        // The room index is read while the event is delivered, giving entries such as
        // "room-changed 0@12" for the first room in frame 12.
        Keep(level.RoomChanged()->Subscribe(
            [this](LevelController* c) { Add("room-changed " + std::to_string(c->CurrentRoomIndex())); }));
        Keep(level.RoomFinished()->Subscribe(
            [this](LevelController* c) { Add("room-finished " + std::to_string(c->CurrentRoomIndex())); }));
        Keep(level.LastGatesEntered()->Subscribe([this] { Add("last-gates"); }));
        Keep(level.LevelFinished()->Subscribe([this](const std::shared_ptr<Brimrock::Level::LevelCompleteData>& d) {
            finished.push_back(d);
            Add("level-finished");
        }));
    }
    ~LevelRecorder()
    {
        // The event streams can outlive the recorder, and a handler left on them would write into
        // a destroyed object.
        for (auto& s : subscriptions_) s->Dispose();
    }

    void Add(const std::string& name) { events.push_back(name + "@" + std::to_string(Engine::Time::FrameCount())); }
    // The names alone, without frames.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> out;
        // Cuts at the first '@', so "room-changed 0@12" becomes "room-changed 0". An event name
        // must not contain that sign itself.
        for (const auto& e : events) out.push_back(e.substr(0, e.find('@')));
        return out;
    }

    std::vector<std::string> events;
    std::vector<std::shared_ptr<Brimrock::Level::LevelCompleteData>> finished;

private:
    void Keep(Engine::DisposablePtr d) { subscriptions_.push_back(std::move(d)); }
    std::vector<Engine::DisposablePtr> subscriptions_;
};

class LevelFixture : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        ResetProcessState();
        // Created after the reset, to listen on the fresh hub, and before any level starts, so
        // that level-started is not missed.
        recorder = std::make_unique<LevelRecorder>();
        if (auto chapter = Brimrock::Data::DataHub::Instance().Chapter()) chapter->SetCurrentChapter(0);
        BrimTest::PlayTheFirstPlainLevel();
    }
    void TearDown() override
    {
        // Goes before the reset, so its subscriptions are disposed while the hub they were made on
        // is still in place.
        recorder.reset();
        ResetProcessState();
        BrimTest::EngineTest::TearDown();
    }

    static Brimrock::Services::ServicesHub& Hub() { return Brimrock::Services::ServicesHub::Instance(); }
    static std::shared_ptr<Brimrock::Level::ILevelService> Levels() { return Hub().LevelService(); }
    static Brimrock::Services::Events::IEventsService& Events() { return *Hub().EventsService(); }
    // The reference cast throws std::bad_cast if the hub holds another implementation, so a wrong
    // setup fails here at once.
    static Brimrock::Ua::UaService& Ua() { return dynamic_cast<Brimrock::Ua::UaService&>(*Hub().UaService()); }
    static LevelController* Live() { return Levels()->ActiveLevelController(); }

    // The hub's level, started, with its first room running.
    LevelController* StartLevelAndFirstRoom()
    {
        Levels()->StartLevel();
        // The room change arrives one frame after the level is created, so this step is what gets
        // the first room running.
        Engine::Runtime::Step();
        return Live();
    }
    // Clears the running room and takes its exit.
    static void ClearAndExit()
    {
        // The order matters: the kill event clears the room first, and the arc then takes the
        // exit, which leads to the next room or, after the last one, to the last gates.
        Events().CharacterEvents().AllEnemiesKilled();
        Events().LevelEvents().ArcEntered();
    }
    static void RunSeconds(float seconds)
    {
        // Adding 0.5 before the cut rounds to the nearest frame: with a frame of 1/60 s, 0.9 s is
        // 54 frames even if the division comes out just below 54.
        const auto frames = static_cast<std::int64_t>(seconds / static_cast<float>(Engine::Runtime::Config().frameDelta) + 0.5f);
        Engine::Runtime::Run(frames);
    }

    std::unique_ptr<LevelRecorder> recorder;
};

} // namespace LevelTest
