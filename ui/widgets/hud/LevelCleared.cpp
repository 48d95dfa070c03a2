/*
 * Plays a pop-in, hold and pop-out banner when a room finishes. Awake hides the object but leaves
 * its subscription in place, so the event can bring the banner back; OnRoomFinished ends a running
 * sequence before starting the next. Completion, a disable and a new event all end a sequence, and
 * the first two leave the object hidden.
 */
#include "ui/widgets/hud/LevelCleared.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::LevelCleared;
BRIM_COMPONENT(LevelCleared, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

constexpr float kPopScale = 0.25f;
constexpr float kPopTime = 0.3f;  // seconds
constexpr float kHoldTime = 1.5f; // seconds

} // namespace

void LevelCleared::Awake()
{
    textMesh = GetComponent<Engine::Text>();
    GetGameObject()->SetActive(false);
    if (auto events = Services::ServicesHub::Instance().EventsService())
        Engine::AddTo(events->LevelEvents().RoomFinished()->Subscribe([this](Level::LevelController*) { OnRoomFinished(); }),
                      GetGameObject());
}

void LevelCleared::OnDisable()
{
    // Clears the object's own active flag too, so a banner cut off by a disabled parent does not
    // reappear when that parent returns.
    GetGameObject()->SetActive(false);
    KillSequence();
}

void LevelCleared::KillSequence()
{
    if (sequence && sequence->IsActive()) sequence->Kill();
    sequence.reset();
}

void LevelCleared::OnRoomFinished()
{
    KillSequence();
    sequence = PlayBanner(GetGameObject(), textMesh.Get());
}

Engine::SequencePtr LevelCleared::PlayBanner(Engine::GameObject* root, Engine::Text* text)
{
    if (root) root->SetActive(true);
    Engine::Transform* scaled = text ? text->GetTransform() : root ? root->GetTransform() : nullptr;
    // The tweens below name just their end values, so the start size and transparency must be set
    // first.
    if (scaled) scaled->SetLocalScale({kPopScale, kPopScale, kPopScale});
    if (text) text->color.a = 0.0f;
    auto banner = Engine::Tweens::Sequence();
    if (scaled) banner->Append(Engine::TransformTweens::Scale(scaled, 1.0f, kPopTime));
    if (text) banner->Join(Engine::UiTweens::Fade(text, 1.0f, kPopTime));
    banner->AppendInterval(kHoldTime);
    if (scaled) banner->Append(Engine::TransformTweens::Scale(scaled, 2.0f, kPopTime));
    if (text) banner->Join(Engine::UiTweens::Fade(text, 0.0f, kPopTime));
    // A handle instead of the raw pointer, because the root may be gone by the time the callback
    // runs.
    const Engine::Handle<Engine::GameObject> live(root);
    banner->OnComplete([live] {
        if (Engine::GameObject* object = live.Get()) object->SetActive(false);
    });
    banner->SetUpdate(true);
    if (root) banner->SetLink(root);
    return banner;
}

} // namespace Brimrock::Ui
