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
    // The template's path is read in place: a damage number on every hit must not copy it.
    const std::string* found = messageData ? messageData->messageTemplates.Find(messageType) : nullptr;
    if (!found || found->empty()) {
        Corvel::CustomDebug::LogWarning("[MessageService] no message template for the type '" + messageType + "'");
        return nullptr;
    }
    const std::string& path = *found;
    Engine::GameObject* obj = SceneObjectPool::Get(path);
    if (!obj) return nullptr;
    auto* message = obj->GetComponent<IIngameMessage>();
    if (!message) {
        Corvel::CustomDebug::LogWarning("[MessageService] the template '" + path + "' has no IngameMessage");
        SceneObjectPool::Deactivate(obj);
        return nullptr;
    }

    Engine::Transform* t = obj->GetTransform();
    t->SetParent(root, true);
    if (position) t->SetPosition(*position);
    message->Initialize(text, GameCameraTransform());

    Engine::TransformTweens::BlendableLocalMoveBy(t, t->Up() * RiseDistance, showDuration);

    // The closures hold the handle alone, so that they fit the callback's own storage (no
    // heap block per message). A message destroyed meanwhile has had its tweens killed with
    // it (the rise guards its transform, the fade is linked to the object).
    const Engine::Handle<Engine::GameObject> handle(obj);
    const auto giveBack = [handle] {
        Engine::GameObject* shown = handle.Get();
        if (!shown) return;
        Engine::Tweens::Kill(shown->GetTransform());
        SceneObjectPool::Deactivate(shown);
    };
    Engine::Text* label = message->Label();
    if (!label) {
        // Nothing to fade: the message still rises and goes back when it would have faded out.
        Engine::Tweens::DelayedCall(showDuration + FadeDuration, giveBack, false)->SetLink(obj);
        return obj;
    }
    label->color.a = 0.0f;
    Engine::UiTweens::Fade(label, 1.0f, FadeDuration)->SetLink(obj);
    Engine::UiTweens::Fade(label, 0.0f, FadeDuration)->SetDelay(showDuration)->SetLink(obj)->OnComplete(giveBack);
    return obj;
}

} // namespace Brimrock::Level
