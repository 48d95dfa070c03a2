// The message service of the services hub: floating in-world texts (damage numbers,
// level-ups, ...) shown on request. From its construction until it is finalised it
// listens to MessageEvents.OnMessageRequired; each request takes the message type's
// template from the scene-object pool, parents it to the requested root, writes the text,
// fades the label in, lifts the message by 0.3 along its up axis over the show duration,
// fades it out and gives it back: a message is visible for showDuration + 0.2 s.
//
// The hub builds it on its first request, so it must be requested before the messages it
// should show are asked for (the level's start does that).
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/types/Object.h"
#include "game/level/IMessageService.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"

#include <memory>
#include <optional>
#include <string>

namespace Engine {
class GameObject;
}

namespace Brimrock::Level {

class MessageService final : public Engine::Object, public IMessageService {
public:
    // Seconds of each fade, and the lift in local units along the message's up axis.
    static constexpr float FadeDuration = 0.2f;
    static constexpr float RiseDistance = 0.3f;

    explicit MessageService(std::shared_ptr<Services::Events::IEventsService> eventsService);
    ~MessageService() override;

    MessageService(const MessageService&) = delete;
    MessageService& operator=(const MessageService&) = delete;

    // What a request does: the message object now on its way, or nullptr when the type has
    // no template (one warning) or the template has no IngameMessage (one warning, the
    // object goes back at once).
    Engine::GameObject* ShowMessage(Engine::Transform* root, std::optional<Engine::Vector3> position,
                                    const std::string& messageType, const std::string& text, float showDuration);

private:
    // The scene's game camera, which messages face; looked up again once the one found
    // earlier is gone (the game scene was loaded anew), the main camera when the scene
    // has no references.
    Engine::Transform* GameCameraTransform();

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    std::shared_ptr<Data::MessageData> messageData;
    Engine::Handle<Engine::Transform> gameCameraTransform;
};

} // namespace Brimrock::Level
