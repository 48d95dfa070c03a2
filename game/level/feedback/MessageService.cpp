/*
 * Shows floating texts on pooled objects, each run by tweens from request to return. A request
 * event, or a direct call, reaches ShowMessage, which looks up the template path by message type,
 * takes an object from the pool and starts the rise and the fades. The last tween or delayed call
 * hands the object back, so callers need not release it.
 */
#include "game/level/feedback/MessageService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/render/Camera.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTweens.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/feedback/IIngameMessage.h"
#include "game/services/data/DataHub.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Level {

using Services::SceneObjectPool;
using Services::Events::ListenerId;

MessageService::MessageService(std::shared_ptr<Services::Events::IEventsService> events)
    : eventsService(std::move(events)), messageData(Data::DataHub::Instance().Messages())
{
    gameCameraTransform = GameCameraTransform();
    if (!eventsService) return;
    eventsService->MessageEvents().OnMessageRequired().Add(
        ListenerId::Of(this), [this](Engine::Transform* root, std::optional<Engine::Vector3> position,
                                     const std::string& messageType, const std::string& text, float showDuration) {
            ShowMessage(root, position, messageType, text, showDuration);
        });
}

// The handler captures this, so it must be removed before the service goes.
MessageService::~MessageService()
{
    if (eventsService) eventsService->MessageEvents().OnMessageRequired().Remove(ListenerId::Of(this));
}

// Tries the remembered camera, then the scene references, then the main camera. Finding none
// stores null, so the next call searches again.
Engine::Transform* MessageService::GameCameraTransform()
{
    if (Engine::Transform* known = gameCameraTransform.Get()) return known;
    Engine::Camera* camera = nullptr;
    if (auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>()) camera = refs->gameCamera.Get();
    if (!camera) camera = Engine::Camera::Main();
    gameCameraTransform = camera ? camera->GetTransform() : nullptr;
    return gameCameraTransform.Get();
}

Engine::GameObject* MessageService::ShowMessage(Engine::Transform* root, std::optional<Engine::Vector3> position,
                                                const std::string& messageType, const std::string& text,
                                                float showDuration)
{
    std::string path;
    if (!messageData || !messageData->messageTemplates.TryGetValue(messageType, path) || path.empty()) {
        Corvel::CustomDebug::LogWarning("[MessageService] no message template for the type '" + messageType + "'");
        return nullptr;
    }
    Engine::GameObject* obj = SceneObjectPool::Get(path);
    if (!obj) return nullptr;
    auto* message = obj->GetComponent<IIngameMessage>();
    if (!message) {
        Corvel::CustomDebug::LogWarning("[MessageService] the template '" + path + "' has no IngameMessage");
        // The object has already left the pool, so this early exit must give it back.
        SceneObjectPool::Deactivate(obj);
        return nullptr;
    }

    Engine::Transform* t = obj->GetTransform();
    t->SetParent(root, true);
    // Set after parenting, so that the requested position is the one that holds.
    if (position) t->SetPosition(*position);
    message->Initialize(text, GameCameraTransform());

    Engine::TransformTweens::BlendableLocalMoveBy(t, t->Up() * RiseDistance, showDuration);

    const Engine::Handle<Engine::GameObject> handle(obj);
    Engine::Text* label = message->Label();
    if (!label) {
        // Nothing to fade: the message still rises and goes back when it would have faded out.
        Engine::Tweens::DelayedCall(showDuration + FadeDuration, [handle, t] {
            // Ends any tween still keyed on the transform before the pool can hand the object out
            // again.
            Engine::Tweens::Kill(t);
            SceneObjectPool::Deactivate(handle.Get());
        }, false)->SetLink(obj);
        return obj;
    }
    // Starts transparent, whatever alpha the template or an earlier use left.
    label->color.a = 0.0f;
    Engine::UiTweens::Fade(label, 1.0f, FadeDuration)->SetLink(obj);
    // The delay counts from the request, not from the end of the fade-in: with showDuration 1 the
    // label fades in until 0.2, fades out from 1 and the object goes back at 1.2.
    Engine::UiTweens::Fade(label, 0.0f, FadeDuration)->SetDelay(showDuration)->SetLink(obj)->OnComplete([handle, t] {
        // The transform pointer is only a tween key here; the handle says whether it lives.
        Engine::Tweens::Kill(t);
        SceneObjectPool::Deactivate(handle.Get());
    });
    return obj;
}

} // namespace Brimrock::Level
