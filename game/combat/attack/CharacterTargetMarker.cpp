/*
 * Shows a marker under an enemy while heroes aim at it. A target event reaches the presenter,
 * which creates the marker if needed, updates its count of aiming heroes and starts either a grow
 * or a delayed shrink. Both run through one shared tween slot, so starting one replaces the other.
 * Initialize has to supply the character before events can match, and the late update keeps the
 * marker on the floor after everything else has moved. A static registration attaches the
 * presenter to assembled enemies.
 */
#include "game/combat/attack/CharacterTargetMarker.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Combat {

// ---------------------------------------------------------------- marker view

void CharacterTargetMarkerView::Awake() { colorId_ = Engine::Shader::PropertyToID("_Color"); }

// Uses the property id that Awake looked up, so the view must be awake before it is coloured. A
// view without a renderer is left alone.
void CharacterTargetMarkerView::SetTargetColor(const Engine::Color& color)
{
    Engine::Renderer* renderer = meshRenderer.Get();
    if (!renderer) return;
    // The marker's own copy: other markers share the template's material.
    if (auto material = renderer->Material()) material->SetColor(colorId_, color);
}

// ---------------------------------------------------------------- presenter

void CharacterTargetVisualPresenter::Initialize(Engine::Transform* character, Engine::Transform* scaleRoot)
{
    character_ = character;
    scaleRoot_ = scaleRoot;
    // Without timings the defaults of the fields stay in force.
    if (auto timings = Data::DataHub::Instance().GameTimings()) {
        scaleDuration_ = timings->enemiesAimShowDuration;
        hideDelay_ = timings->enemiesAimHideDelay;
    }
}

void CharacterTargetVisualPresenter::OnEnable()
{
    // The flag keeps one listener per enabled period. It is set only once the events service is
    // found, so a failed attempt is repeated at the next enable.
    if (listening_) return;
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    listening_ = true;
    events->CharacterEvents().OnPlayerTargetChanged().Add(
        Services::Events::ListenerId::Of(this),
        [this](Engine::Transform* target, bool enable) { OnPlayerTargetChanged(target, enable); });
}

void CharacterTargetVisualPresenter::OnDisable()
{
    if (listening_) {
        listening_ = false;
        if (auto events = Services::ServicesHub::Instance().EventsService())
            events->CharacterEvents().OnPlayerTargetChanged().Remove(Services::Events::ListenerId::Of(this));
    }
    // The marker goes at once here, with no delay or fade.
    if (CharacterTargetMarkerView* marker = characterTargetMarker_.Get()) marker->GetGameObject()->SetActive(false);
}

void CharacterTargetVisualPresenter::DestroyCharacterTargetPosition()
{
    // The tween is stopped first because it works on the object about to be destroyed.
    StopScaleTween();
    if (CharacterTargetMarkerView* marker = characterTargetMarker_.Get()) Engine::Destroy(marker->GetGameObject());
    characterTargetMarker_.Reset();
}

// Makes the marker as a child of the character and returns false, leaving the handle empty, when
// the character or the template is missing. The next aim event then tries again.
bool CharacterTargetVisualPresenter::CreateMarker()
{
    Engine::Transform* character = character_.Get();
    if (!character) return false;
    const std::string path = Level::AssetPaths::Common::GetCommonObjectPath(Level::AssetPaths::Common::CharacterTargetMarker);
    Engine::GameObject* prefab = Engine::Resources::LoadPrefab(path);
    if (!prefab) {
        Corvel::CustomDebug::LogError("[CharacterTargetVisualPresenter] no template at '" + path + "'");
        return false;
    }
    Engine::GameObject* object = Engine::Instantiate(prefab, character);
    auto* view = object->GetComponent<CharacterTargetMarkerView>();
    if (!view) view = object->AddComponent<CharacterTargetMarkerView>();
    Engine::Transform* scaleRoot = scaleRoot_.Get();
    // The skin's x scale is taken as the size of the enemy, so larger enemies get larger markers.
    // This is the full size that the show and hide fractions refer to.
    baseScale_ = scaleRoot ? scaleRoot->LocalScale().x : 1.0f;
    object->GetTransform()->SetLocalScale(Engine::Vector3::one * baseScale_);
    characterTargetMarker_ = view;
    return true;
}

void CharacterTargetVisualPresenter::OnPlayerTargetChanged(Engine::Transform* target, bool enable)
{
    Engine::Transform* character = character_.Get();
    // The event is raised for whichever enemy is targeted, so each presenter picks out its own.
    if (!target || target != character) return;
    if (!characterTargetMarker_.Get() && !CreateMarker()) return;
    // Counted only once a marker exists. The marker starts to hide when the last hero leaves; with
    // two heroes aiming, the first to leave takes the count to 1 and nothing is hidden.
    usedBy_ += enable ? 1 : -1;
    Engine::Transform* marker = characterTargetMarker_.Get()->GetTransform();
    // The fraction already visible shortens the tween, so the speed stays the same from any size.
    // With a base scale of 2, a current scale of 0.5 and a duration of 0.25, the fraction is 0.25:
    // showing takes 0.1875 seconds, hiding 0.0625. The test avoids dividing by a zero base scale.
    const float shown = baseScale_ != 0.0f ? marker->LocalScale().x / baseScale_ : 0.0f;
    if (enable) {
        Show((1.0f - shown) * scaleDuration_);
    } else if (marker->GetGameObject()->ActiveSelf() && usedBy_ <= 0) {
        Hide(shown * scaleDuration_);
    }
}

void CharacterTargetVisualPresenter::StopScaleTween()
{
    if (scaleTween_) scaleTween_->Kill();
    scaleTween_.reset();
}

void CharacterTargetVisualPresenter::Show(float duration)
{
    CharacterTargetMarkerView* marker = characterTargetMarker_.Get();
    if (!marker) return;
    Engine::GameObject* object = marker->GetGameObject();
    // Only a marker that is switched off restarts from zero; one that is still fading grows on
    // from its present size.
    if (!object->ActiveSelf()) {
        object->GetTransform()->SetLocalScale(Engine::Vector3::zero);
        object->SetActive(true);
    }
    marker->SetEnabledColor();
    StopScaleTween();
    scaleTween_ = Engine::TransformTweens::Scale(object->GetTransform(), baseScale_, duration);
}

void CharacterTargetVisualPresenter::Hide(float duration)
{
    StopScaleTween();
    Engine::Handle<CharacterTargetVisualPresenter> self(this);
    // The delay sits in the same slot as the scale tweens, so a new aim stops it through
    // StopScaleTween. The callback looks up presenter and marker again through handles, since
    // either may be gone by then.
    scaleTween_ = Engine::Tweens::DelayedCall(hideDelay_, [self, duration] {
        CharacterTargetVisualPresenter* presenter = self.Get();
        CharacterTargetMarkerView* marker = presenter ? presenter->characterTargetMarker_.Get() : nullptr;
        if (!marker) return;
        marker->SetDisabledColor();
        Engine::Handle<Engine::GameObject> object(marker->GetGameObject());
        // The shrink takes over the slot from the finished delay, so it too can be interrupted by
        // Show.
        presenter->scaleTween_ = Engine::TransformTweens::Scale(marker->GetTransform(), 0.0f, duration);
        presenter->scaleTween_->SetLink(presenter->GetGameObject());
        presenter->scaleTween_->OnComplete([object] {
            if (Engine::GameObject* o = object.Get()) o->SetActive(false);
        });
    });
    scaleTween_->SetLink(GetGameObject());
}

void CharacterTargetVisualPresenter::LateUpdate()
{
    CharacterTargetMarkerView* marker = characterTargetMarker_.Get();
    Engine::Transform* character = character_.Get();
    if (!marker || !character || !marker->GetGameObject()->ActiveInHierarchy()) return;
    const Engine::Vector3 position = character->Position();
    Engine::Transform* transform = marker->GetTransform();
    // World position and up direction are set each time because the marker is a child and would
    // otherwise follow the enemy's height and tilt.
    transform->SetPosition({position.x, 0.0f, position.z});
    transform->SetUp(Engine::Vector3::up);
}

namespace {

// Runs during static initialization, purely for its side effect of registering the factory. An
// assembly without a root or manager gets no presenter, and one without a skin gets a base scale
// of 1.
const bool registered = [] {
    Level::CharacterAssembly::Register(Level::EnemyPart::TargetVisual, [](Level::EnemyAssembly& a) -> Engine::Component* {
        if (!a.root || !a.manager) return nullptr;
        auto* presenter = a.root->AddComponent<CharacterTargetVisualPresenter>();
        presenter->Initialize(a.root->GetTransform(), a.skin ? a.skin->GetTransform() : nullptr);
        a.manager->SetCharacterTargetVisualPresenter(presenter);
        return presenter;
    });
    return true;
}();

} // namespace

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::CharacterTargetMarkerView, "Character.Attack")
BRIM_COMPONENT(Brimrock::Combat::CharacterTargetVisualPresenter, "Brimrock.Character.Attack")
