/*
 * Turns the engine's focus, pause and quitting signals into two subjects; Initialize connects the
 * handlers, which capture `this`, and Dispose, also run by the destructor, disconnects them so
 * that none can fire on a destroyed object.
 */
#include "game/flow/ApplicationState.h"

#include "engine/core/Application.h"
#include "engine/types/TypeRegistry.h"

namespace Brimrock::Flow {

ApplicationState::ApplicationState()
    : onApplicationPause_(std::make_shared<Engine::Subject<bool>>()),
      onApplicationQuit_(std::make_shared<Engine::Subject<Engine::Unit>>())
{
}

ApplicationState::~ApplicationState() { Dispose(); }

bool ApplicationState::HasInternet() const
{
    return Engine::Application::InternetReachability() != Engine::NetworkReachability::NotReachable;
}

void ApplicationState::Initialize()
{
    // The focus token stands for all three connections: while it is set a second Initialize does
    // nothing, and Dispose zeroes it so that Initialize can connect again.
    if (focusToken_) return;
    focusToken_ = Engine::Application::FocusChanged().Connect([this](bool hasFocus) { Publish(!hasFocus); });
    pauseToken_ = Engine::Application::PauseChanged().Connect([this](bool pause) { Publish(pause); });
    quitToken_ = Engine::Application::Quitting().Connect([this] { onApplicationQuit_->OnNext(Engine::Unit::Default); });
}

void ApplicationState::Dispose()
{
    if (!focusToken_) return;
    Engine::Application::FocusChanged().Disconnect(focusToken_);
    Engine::Application::PauseChanged().Disconnect(pauseToken_);
    Engine::Application::Quitting().Disconnect(quitToken_);
    focusToken_ = pauseToken_ = quitToken_ = 0;
}

void ApplicationState::Publish(bool isPaused)
{
    // Stored before publishing, so a subscriber that asks IsPaused already gets the new value.
    isPaused_ = isPaused;
    onApplicationPause_->OnNext(isPaused);
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::IApplicationState, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::ApplicationState, "Brimrock.Flow", .Implements<Brimrock::Flow::IApplicationState>())
