// The message and indicator families of the game event bus: requests for floating texts
// and the targets that get an off-screen arrow. Delivery follows EventKinds.h.
#pragma once

#include "engine/math/Vector3.h"
#include "game/services/events/EventKinds.h"

#include <optional>
#include <string>

namespace Engine {
class Transform;
}

namespace Brimrock::Services::Events {

class MessageEvents {
public:
    // (root, position or none, message type, text, show duration in seconds).
    using MessageListeners = Listeners<Engine::Transform*, std::optional<Engine::Vector3>, const std::string&,
                                       const std::string&, float>;

    MessageEvents() = default;
    MessageEvents(const MessageEvents&) = delete;
    MessageEvents& operator=(const MessageEvents&) = delete;

    MessageListeners& OnMessageRequired() { return messageRequired_; }

    // Takes the optional position last and hands it to the listeners in second place.
    void AskForMessage(Engine::Transform* root, const std::string& messageType, const std::string& text,
                       float showDuration, std::optional<Engine::Vector3> position = std::nullopt) const
    {
        messageRequired_.Invoke(root, position, messageType, text, showDuration);
    }

private:
    ListenerList<Engine::Transform*, std::optional<Engine::Vector3>, const std::string&, const std::string&, float>
        messageRequired_;
};

class IndicatorEvents {
public:
    IndicatorEvents() = default;
    IndicatorEvents(const IndicatorEvents&) = delete;
    IndicatorEvents& operator=(const IndicatorEvents&) = delete;

    Listeners<Engine::Transform*>& OnRegistered() { return registered_; }
    Listeners<Engine::Transform*>& OnUnregistered() { return unregistered_; }

    void Register(Engine::Transform* target) const { registered_.Invoke(target); }
    void Unregister(Engine::Transform* target) const { unregistered_.Invoke(target); }

private:
    ListenerList<Engine::Transform*> registered_;
    ListenerList<Engine::Transform*> unregistered_;
};

} // namespace Brimrock::Services::Events
