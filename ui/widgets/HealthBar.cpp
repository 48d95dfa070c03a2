/*
 * Turns health numbers into the X positions of two rectangles and animates them between updates.
 * An Initialize binds the character, draws the first state and subscribes to the event bus;
 * afterwards a health event is matched to the bound character, stored, and handed to the virtual
 * UpdateProgressBar, which gets its target and timing from TargetPosition and TravelDuration.
 * Those positions depend on emptyPosition, so it must be recomputed whenever the fill's width
 * changes. SetBarActive switches the root on and off, while isBarVisible and the timer carry the
 * countdown.
 */
#include "ui/widgets/HealthBar.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/flow/GameSceneRefs.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/core/PrefsKeys.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <cmath>
#include <string>

using Brimrock::Ui::DynamicHealthBar;
using Brimrock::Ui::HealthBar;
using Brimrock::Ui::UiHealthBar;
BRIM_COMPONENT(HealthBar, "Brimrock.Ui")
BRIM_COMPONENT(DynamicHealthBar, "Brimrock.Ui", .Base<HealthBar>())
BRIM_COMPONENT(UiHealthBar, "Brimrock.Ui", .Base<HealthBar>())

namespace Brimrock::Ui {

namespace {

using Services::Events::ListenerId;

void SetLocalX(Engine::Transform* transform, float x)
{
    if (!transform) return;
    Engine::Vector3 position = transform->LocalPosition();
    position.x = x;
    transform->SetLocalPosition(position);
}

float LocalX(const Engine::Transform* transform) { return transform ? transform->LocalPosition().x : 0.0f; }

void SetAlpha(Engine::Image* image, float alpha)
{
    if (image) image->color.a = alpha;
}

float VisibilityTime()
{
    auto timings = Data::DataHub::Instance().GameTimings();
    return timings ? timings->healthBarVisibilityTimer : Data::GameTimingsData().healthBarVisibilityTimer;
}

} // namespace

// ------------------------------------------------------------------ HealthBar

void HealthBar::Awake()
{
    eventsService = Services::ServicesHub::Instance().EventsService();
    // The authored scale is read here, before a pulse can enlarge the root, because it is the
    // scale each pulse shrinks back to.
    if (Engine::Transform* visible = root.Get()) rootScale = visible->LocalScale();
    SetAlpha(highlight.Get(), 0.0f);
}

void HealthBar::FixedUpdate()
{
    if (!isBarVisible) return;
    currentVisibilityTimer -= Engine::Time::FixedDeltaTime();
    if (currentVisibilityTimer <= 0.0f) SetBarVisibility(false);
}

void HealthBar::LateUpdate()
{
    if (!lookAtCamera) return;
    Engine::Transform* camera = lookingAtTransform.Get();
    if (!camera) return;
    // A bar that already faces that way is left alone: turning it would lay out its canvas again.
    const Engine::Vector3 facing = -camera->Forward();
    Engine::Transform* own = GetTransform();
    if (own->Forward() != facing) own->SetForward(facing);
}

void HealthBar::OnDestroy()
{
    // Only the health listener is removed by hand; the other subscriptions were tied to this
    // component with AddTo.
    if (listeningToHealth_ && eventsService)
        eventsService->CharacterEvents().OnHealthChanged().Remove(ListenerId::Of(this));
    listeningToHealth_ = false;
    KillProgressTween();
}

void HealthBar::FindCamera()
{
    auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>();
    Engine::Camera* camera = refs ? refs->gameCamera.Get() : nullptr;
    lookingAtTransform = camera ? camera->GetTransform() : nullptr;
}

void HealthBar::ComputeEmptyPosition()
{
    Engine::RectTransform* fill = mainProgress.Get();
    // A fill 100 wide with a centred pivot has a rectangle x of -50, which gives -100: one full
    // width to the left.
    emptyPosition = fill ? 2.0f * fill->GetRect().x : 0.0f;
}

void HealthBar::ResetProgressPositions()
{
    if (Engine::RectTransform* fill = mainProgress.Get()) fill->SetLocalPosition(Engine::Vector3::zero);
    if (Engine::RectTransform* trail = animatedProgress.Get()) trail->SetLocalPosition(Engine::Vector3::zero);
}

void HealthBar::Bind(int health, Character::ICharacterManager* character)
{
    FindCamera();
    manager = character;
    // Health events carry an Engine::Object sender, not a character interface, so the character's
    // Object part is looked up once here. If it has none, the pointer is null and no health event
    // matches.
    managerObject_ = dynamic_cast<const Engine::Object*>(character);
    ComputeEmptyPosition();
    ResetProgressPositions();
    initHealth = currentHealth = health;
    barVisibilityTimer = VisibilityTime();
    if (Engine::Text* label = healthAmountText.Get()) label->text.clear();
}

void HealthBar::Initialize(int health, Character::ICharacterManager* character)
{
    Bind(health, character);
    // Set before the first update, since UpdateProgressBar returns at once for a bar that is
    // neither a hero's nor marked complete.
    isInitComplete = true;
    UpdateProgressBar(true, false);
    SubscribeOnEvents();
    auto prefs = Services::ServicesHub::Instance().PrefsService();
    // Last, because the immediate update above has just hidden the root. With the preference on,
    // the root is shown again with isBarVisible still false, so no countdown runs until a later
    // update starts one.
    SetBarActive(prefs && prefs->GetBool(Services::PrefsKeys::Ua::AreHealthBarsEnabled, false), true);
}

float HealthBar::TargetPosition() const
{
    // Without a full health there is nothing to divide by: the bar shows empty.
    if (initHealth <= 0) return emptyPosition;
    // With emptyPosition -100, 75 of 100 health gives -100 * (1 - 0.75) = -25. The casts keep the
    // division from truncating to whole numbers.
    return emptyPosition * (1.0f - static_cast<float>(currentHealth) / static_cast<float>(initHealth));
}

float HealthBar::TravelDuration(float target, bool isImmediate) const
{
    if (isImmediate) return 0.0f;
    // The distance is measured from where the fill stands now, so callers must ask before they
    // move it. From 0 to -25 at fillSpeed 1 it is 0.25 seconds.
    return std::fabs(target - LocalX(mainProgress.Get())) / 100.0f * fillSpeed;
}

void HealthBar::WriteHealthAmount()
{
    Engine::Text* label = healthAmountText.Get();
    if (label && showHealthAmount) label->text = std::to_string(currentHealth);
}

void HealthBar::KillProgressTween()
{
    if (animatedProgressTween && animatedProgressTween->IsActive()) animatedProgressTween->Kill();
    animatedProgressTween.reset();
}

void HealthBar::UpdateProgressBar(bool isImmediate, bool animateMain)
{
    if ((!manager || !manager->IsHero()) && !isInitComplete) return;
    SetBarVisibility(!isImmediate);
    const float target = TargetPosition();
    const float duration = TravelDuration(target, isImmediate);
    WriteHealthAmount();
    // A tween still waiting or moving from the previous change is stopped first; otherwise it
    // would go on pulling its rectangle to the old target.
    KillProgressTween();

    Engine::RectTransform* fill = mainProgress.Get();
    Engine::RectTransform* trail = animatedProgress.Get();
    if (animateMain) {
        if (fill) {
            // The completion runs later, when the trail may be gone, so it holds a handle and
            // SetLocalX ignores a null.
            Engine::Handle<Engine::RectTransform> trailHandle = trail;
            animatedProgressTween = Engine::TransformTweens::LocalMoveX(fill, target, duration)
                                        ->SetDelay(delay)
                                        ->OnComplete([trailHandle, target] { SetLocalX(trailHandle.Get(), target); });
        }
    } else {
        if (trail) animatedProgressTween = Engine::TransformTweens::LocalMoveX(trail, target, duration)->SetDelay(delay);
        SetLocalX(fill, target);
    }
    ScaleBar();
}

void HealthBar::ScaleBar()
{
    Engine::Transform* visible = root.Get();
    Engine::Image* flash = highlight.Get();
    if (visible) visible->SetLocalScale(Engine::Vector3(barHitScale, barHitScale, barHitScale));
    SetAlpha(flash, 1.0f);
    if (!visible && !flash) return;

    // Every pulse runs from the same start (the hit scale, full highlight) to the same end,
    // so one sequence made at the first hit is played again from its start at every later
    // one: a bar hit every frame makes no tweens.
    if (scaleSequence && scaleSequence->IsActive()) {
        scaleSequence->Restart();
        return;
    }
    auto sequence = Engine::Tweens::Sequence();
    if (visible) sequence->Append(Engine::TransformTweens::Scale(visible, rootScale, hitScaleDuration));
    if (flash) sequence->Join(Engine::UiTweens::Fade(flash, 0.0f, hitScaleDuration));
    // Kept alive after it finishes, so the next hit can restart it; the link below ends it
    // together with the game object.
    sequence->SetAutoKill(false);
    sequence->SetLink(GetGameObject());
    scaleSequence = sequence;
}

bool HealthBar::IsOwnCharacter(const Engine::Object* sender) const
{
    // Every bar hears every character's health changes, so the test is one comparison:
    // an object has one Object part, and the character's is found once.
    return sender && sender == managerObject_;
}

bool HealthBar::IsOwnCharacter(const Character::ICharacterManager* sender) const
{
    return sender && sender == manager;
}

void HealthBar::OnHealthChanged(int amount, int health, Engine::Object* sender)
{
    if (amount == 0 || !IsOwnCharacter(sender)) return;
    currentHealth = health;
    // The sign picks the animation: an amount of -30 gives animateMain false, so the fill snaps
    // and the trail follows, while +30 makes the fill move.
    UpdateProgressBar(false, amount >= 0);
}

void HealthBar::SubscribeOnEvents()
{
    if (!eventsService) return;
    auto& characters = eventsService->CharacterEvents();
    // The flag keeps a repeated call from adding the health listener twice and tells OnDestroy
    // whether there is one to remove.
    if (!listeningToHealth_) {
        listeningToHealth_ = true;
        characters.OnHealthChanged().Add(ListenerId::Of(this),
                                         [this](int amount, int health, Engine::Object* sender, bool, auto) {
                                             OnHealthChanged(amount, health, sender);
                                         });
    }
    Engine::AddTo(characters.CharacterDied()->Subscribe([this](Character::ICharacterManager* died) {
                      if (IsOwnCharacter(died)) SetBarVisibility(false);
                  }),
                  this);
    Engine::AddTo(characters.CharacterHPRestore()->Subscribe([this](Character::ICharacterManager* restored) {
                      if (IsOwnCharacter(restored)) SetBarVisibility(true);
                  }),
                  this);
    auto& level = eventsService->LevelEvents();
    // These go straight to SetBarActive with globalActivity false, so the cards can show a bar
    // whose switch is off, without changing the switch or the countdown.
    Engine::AddTo(level.OnShowCardsPopup()->Subscribe([this](CardPopupType) { SetBarActive(true, false); }), this);
    Engine::AddTo(level.OnCardPicked()->Subscribe([this](std::uint32_t) { SetBarActive(false, false); }), this);
}

void HealthBar::SetBarVisibility(bool isVisible)
{
    if (!isBarActive) return;
    isBarVisible = isVisible;
    currentVisibilityTimer = isVisible ? barVisibilityTimer : 0.0f;
    // globalActivity is false here because passing visibility must not change isBarActive;
    // otherwise the first hide would block each later show.
    SetBarActive(isVisible, false);
}

void HealthBar::CharacterEvents_OnStatsUpdated(Engine::Object* sender, Character::Stats targetStats,
                                               Character::Stats currentStats)
{
    if (!IsOwnCharacter(sender)) return;
    initHealth = targetStats.hp;
    currentHealth = currentStats.hp;
    UpdateProgressBar(false, true);
}

void HealthBar::SetBarActive(bool isActive, bool globalActivity)
{
    if (Engine::Transform* visible = root.Get()) visible->GetGameObject()->SetActive(isActive);
    if (globalActivity) isBarActive = isActive;
}

// ------------------------------------------------------------------ DynamicHealthBar

void DynamicHealthBar::Initialize(int health, Character::ICharacterManager* character)
{
    minMaxValueBorders = Engine::Vector2(static_cast<float>(health), static_cast<float>(health) * HealthGrowFactor);
    UpdateHealthBarWidth();
    Bind(health, character);
    UpdateProgressBar(true, false);
    SubscribeOnEvents();
}

void DynamicHealthBar::UpdateHealthBarWidth()
{
    if (Engine::RectTransform* rect = rootRect.Get()) {
        // For a character that starts at 100 health the borders are 100 and 150; a new maximum of
        // 125 gives t = 0.5 and, with the default widths, a width of 150.
        const float t = Engine::Mathf::InverseLerp(minMaxValueBorders.x, minMaxValueBorders.y, static_cast<float>(initHealth));
        Engine::Vector2 size = rect->SizeDelta();
        size.x = Engine::Mathf::Lerp(minMaxWidth.x, minMaxWidth.y, t);
        rect->SetSizeDelta(size);
    }
    // A fill that stretches with rootRect has a new rectangle now, so its empty position has to
    // follow.
    ComputeEmptyPosition();
}

void DynamicHealthBar::CharacterEvents_OnStatsUpdated(Engine::Object* sender, Character::Stats targetStats,
                                                      Character::Stats currentStats)
{
    if (!IsOwnCharacter(sender)) return;
    HealthBar::CharacterEvents_OnStatsUpdated(sender, targetStats, currentStats);
    UpdateHealthBarWidth();
    // The base call drew its target with the old width; this second update aims at the position
    // that fits the new one.
    UpdateProgressBar(false, true);
}

// ------------------------------------------------------------------ UiHealthBar

void UiHealthBar::Initialize(int health, Character::ICharacterManager* character)
{
    // The binding is done without Bind: this bar needs no camera and no visibility time. The root
    // is shown directly, leaving the master switch as it was.
    manager = character;
    managerObject_ = dynamic_cast<const Engine::Object*>(character);
    ComputeEmptyPosition();
    ResetProgressPositions();
    initHealth = currentHealth = health;
    if (Engine::Transform* visible = root.Get()) visible->GetGameObject()->SetActive(true);
    UpdateProgressBar(true, true);
    SubscribeOnEvents();
}

void UiHealthBar::UpdateProgressBar(bool isImmediate, bool /*animateMain*/)
{
    const float target = TargetPosition();
    // Taken before the fill snaps: afterwards the distance would be 0 and the trail would jump
    // instead of sliding.
    const float duration = TravelDuration(target, isImmediate);
    SetLocalX(mainProgress.Get(), target);
    WriteHealthAmount();
    KillProgressTween();
    if (Engine::RectTransform* trail = animatedProgress.Get())
        animatedProgressTween = Engine::TransformTweens::LocalMoveX(trail, target, duration)->SetDelay(TrailDelay);
}

} // namespace Brimrock::Ui
