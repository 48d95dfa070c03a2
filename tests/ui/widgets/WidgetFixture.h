// The widget suites' shared fixture: the engine with the game's hub, data and the
// framework's service registry reset around each test, the event bus at hand, and
// frames of a fixed length.
#pragma once

#include "engine/core/Runtime.h"
#include "framework/startup/Services.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "tests/support/EngineFixture.h"

#include <memory>

namespace BrimTest {

class WidgetFixture : public EngineTest {
public:
    static constexpr double kFrame = 1.0 / 60.0;

protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Reset();
        bus = Brimrock::Services::ServicesHub::Instance().EventsService();
    }
    void TearDown() override
    {
        bus.reset();
        Reset();
        EngineTest::TearDown();
    }
    virtual void Reset()
    {
        Brimrock::Services::ServicesHub::ResetForTests();
        Brimrock::Data::DataHub::ResetForTests();
        Modules::General::Services::ResetForTests();
    }
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i) Engine::Runtime::Step(kFrame);
    }
    // `seconds` of frames.
    static void Run(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }

    std::shared_ptr<Brimrock::Services::Events::IEventsService> bus;
};

} // namespace BrimTest
