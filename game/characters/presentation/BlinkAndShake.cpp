/*
 * Drives two tweened effects, a rim glow and a positional jolt, both of which listen for the
 * character's death through StopAtDeath. The glow's tweens write a colour and a power into one
 * property block, and each write hands the whole block to the matching renderers. The jolt goes
 * from a damage event to Shake, which sets the direction and replays a kept sequence that moves
 * the anchor. HitShakeController needs Initialize before Start, since Start subscribes for the
 * character it was given.
 */
#include "game/characters/presentation/BlinkAndShake.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/overkill/OverkilledEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Character {

namespace {

// For as long as `owner` lives: the character's death marks it dead and stops the running
// sequence where it stands. The flag and the sequence are the owner's members.
void StopAtDeath(Services::Events::CharacterEvents& characters, Engine::Component* owner, ICharacterManager* character,
                 bool& isDead, Engine::TweenPtr& sequence)
{
    // The lambda keeps references to the owner's members, so the subscription must not outlive the
    // owner; AddTo binds it to that component. A null character never matches, because a null
    // `died` is turned away first.
    Engine::AddTo(characters.CharacterDied()->Subscribe([character, &isDead, &sequence](ICharacterManager* died) {
        if (!died || died != character) return;
        isDead = true;
        if (sequence) sequence->Kill();
    }),
                  owner);
}

} // namespace

// ---------------------------------------------------------------- blink

int BlinkTweener::FalloffColor()
{
    // Looked up on the first call and kept, so later colour steps skip the search by name.
    static const int id = Engine::Shader::PropertyToID("_FalloffColor");
    return id;
}

void BlinkTweener::Initialize(Engine::GameObject* blinkObject, ICharacterManager* characterManager)
{
    characterManager_ = characterManager;
    // Emptied first, so that a repeated call does not list a renderer twice.
    myRenderers_.clear();
    if (blinkObject) {
        for (Engine::Renderer* renderer : blinkObject->GetComponentsInChildren<Engine::Renderer>(false)) {
            const auto& material = renderer->sharedMaterial;
            if (material && material->shader && material->shader->Name() == shaderName_) myRenderers_.emplace_back(renderer);
        }
    }
    if (myRenderers_.empty()) return;

    // Must come before the revert: SetPropertyColor returns early while the flag is false, and the
    // starting colour would not be written.
    hasBlock_ = true;
    RevertFalloffColor();

    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    auto& characters = events->CharacterEvents();
    // Here sequence_ only ever holds the single blink. The death blink runs in tweens of its own,
    // so the death event does not cut it short.
    StopAtDeath(characters, this, characterManager_, isDead_, sequence_);
    Engine::AddTo(characters.CharacterOverkilled()->Subscribe([this](const std::shared_ptr<Level::OverkilledEventData>& data) {
        if (!data || !characterManager_ || data->CharacterManager() != characterManager_) return;
        // The sweep may still have its last step to make in this frame; it must not paint
        // the glow back after the clear.
        if (colourSweep_) colourSweep_->Kill();
        RevertFalloffColor();
    }),
                  this);
}

void BlinkTweener::Apply()
{
    // The block carries colour and power together, so a change to one sends the other along
    // unchanged. Renderers destroyed in the meantime are skipped through their handles.
    for (const auto& handle : myRenderers_)
        if (Engine::Renderer* renderer = handle.Get()) renderer->SetPropertyBlock(propertyBlock_);
}

void BlinkTweener::SetPropertyColor(const Engine::Color& color)
{
    if (!hasBlock_) return;
    propertyBlock_.SetColor(FalloffColor(), color);
    Apply();
}

void BlinkTweener::RevertFalloffColor() { SetPropertyColor(Engine::Color::clear); }

void BlinkTweener::SetTintEffect(float percent)
{
    if (!hasBlock_) return;
    propertyBlock_.SetFloat(FalloffPower, percent);
    Apply();
}

// Turns a time within the overkill into a gradient position: 0.5 s of a 2 s overkill reads the
// gradient at 0.25.
void BlinkTweener::SetDeathPropertyColorPercent(float currentTime)
{
    // An overkill without length shows the gradient's end rather than a colour of 0 / 0.
    SetPropertyColor(deathGradient_.Evaluate(overkillDuration_ > 0.0f ? currentTime / overkillDuration_ : 1.0f));
}

void BlinkTweener::DeathBlinkEffect(const Engine::Gradient& gradient, float power, float overkillDuration,
                                    float deathBlinkDuration)
{
    // Both values are stored before the sweep starts because each of its steps reads them. The
    // gradient is copied, as the tween runs on after the caller's reference may have ended.
    overkillDuration_ = overkillDuration;
    deathGradient_ = gradient;
    Engine::GameObject* link = GetGameObject();
    const Engine::Handle<BlinkTweener> self(this);

    float sweep = 0.0f;
    // Runs a time value from 0 to overkillDuration over that same duration; the setter turns it
    // into a colour. Kept in a member so that the overkill's end can stop it.
    colourSweep_ = Engine::Tweens::To([sweep]() mutable { return sweep; },
                       [self](float time) {
                           if (BlinkTweener* blink = self.Get()) blink->SetDeathPropertyColorPercent(time);
                       },
                       overkillDuration, overkillDuration);
    colourSweep_->SetLink(link);

    auto tint = [self](float value) {
        if (BlinkTweener* blink = self.Get()) blink->SetTintEffect(value);
    };
    // With a power of 4, low is 6: the rim goes from 10 to 6 and back to 10, each half taking
    // deathBlinkDuration. Each half gets its start value explicitly, since the current power is
    // not kept in a member of its own.
    const float low = RestingPower - power;
    auto pulse = Engine::Tweens::Sequence();
    pulse->Append(Engine::Tweens::To([] { return RestingPower; }, tint, low, deathBlinkDuration)->SetEase(Engine::Ease::OutCubic));
    pulse->Append(Engine::Tweens::To([low] { return low; }, tint, RestingPower, deathBlinkDuration)->SetEase(Engine::Ease::InCubic));
    // No member holds the pulse, so neither the death nor the overkill's end stops it; the link to
    // the object does. Once the colour is clear it goes on without a visible glow.
    pulse->SetLoops(-1);
    pulse->SetLink(link);
}

void BlinkTweener::SingleBlinkEffect()
{
    SetPropertyColor(blinkColor_);
    // A blink still running would write the same power as the new one, so it is stopped first.
    if (sequence_) sequence_->Kill();
    const Engine::Handle<BlinkTweener> self(this);
    auto tint = [self](float value) {
        if (BlinkTweener* blink = self.Get()) blink->SetTintEffect(value);
    };
    auto blink = Engine::Tweens::Sequence();
    // With the default blinkDuration_ the power falls from 10 to 0 in 0.15 s and climbs back in
    // another 0.15 s; the colour is cleared only after both halves.
    blink->Append(Engine::Tweens::To([] { return RestingPower; }, tint, 0.0f, blinkDuration_)->SetEase(Engine::Ease::OutCubic));
    blink->Append(Engine::Tweens::To([] { return 0.0f; }, tint, RestingPower, blinkDuration_)->SetEase(Engine::Ease::InCubic));
    blink->OnComplete([self] {
        if (BlinkTweener* tweener = self.Get()) tweener->RevertFalloffColor();
    });
    blink->SetLink(GetGameObject());
    sequence_ = blink;
}

// ---------------------------------------------------------------- hit shake

void HitShakeController::Initialize(ICharacterManager* character, Engine::Transform* target)
{
    character_ = character;
    target_ = target;
    // The anchor's position at this moment becomes the rest position to which each shake returns,
    // so the call belongs before any shake has moved it.
    if (target) defaultPosition_ = target->LocalPosition();
    timings_ = Data::DataHub::Instance().GameTimings();
}

void HitShakeController::Start()
{
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    auto& characters = events->CharacterEvents();
    StopAtDeath(characters, this, character_, isDead_, sequence_);
    if (!character_) return;
    Engine::AddTo(characters.SubscribeCharacterDamagedOf(character_, [this](const Services::Events::CharacterDamagedInfoPtr& info) {
        // Only the direction of the force is used: a strong hit and a weak one shake equally far.
        if (info && info->Target() && info->Target() == character_) Shake(info->Force().Normalized());
    }),
                  this);
}

void HitShakeController::Shake(const Engine::Vector3& direction)
{
    Engine::Transform* target = target_.Get();
    if (!target || isDead_) return;
    // With no timings from the data hub, a default-constructed set stands in.
    if (!timings_) timings_ = std::make_shared<Data::GameTimingsData>();
    const float moves = timings_->OnHitShakeMoves();
    // Each move has a way out and a way back, hence the half: 0.4 s with 4 moves gives 0.05 s per
    // way, and 8 ways fill the 0.4 s. Zero moves would divide by zero, so the time is then 0 and
    // only the reset to rest below takes place.
    const float moveTime = moves > 0.0f ? timings_->onHitShakeTime * 0.5f / moves : 0.0f;
    target->SetLocalPosition(defaultPosition_);
    if (moves <= 0.0f) return;

    // The sequence reads direction_ at each step instead of holding a copy, which is why one
    // timeline serves hits from every side.
    direction_ = target->InverseTransformDirection(direction);
    // The timeline depends only on the timings, so it is built once and replayed for every
    // hit (a hit makes no tween): the moves drive the distance along the hit's direction.
    if (!sequence_ || !sequence_->IsActive() || builtMoves_ != moves || builtMoveTime_ != moveTime ||
        builtValue_ != timings_->onHitShakeValue) {
        if (sequence_) sequence_->Kill();
        sequence_ = BuildShake(moves, moveTime);
    }
    // Silently back to the rest position, then played from there.
    sequence_->Restart();
}

Engine::TweenPtr HitShakeController::BuildShake(float moves, float moveTime)
{
    builtMoves_ = moves;
    builtMoveTime_ = moveTime;
    builtValue_ = timings_->onHitShakeValue;
    // Each leg takes its start from this member, so it must be 0 for the first leg to begin at the
    // rest position.
    offset_ = 0.0f;
    const Engine::Handle<HitShakeController> self(this);
    const auto offset = [self] {
        const HitShakeController* shake = self.Get();
        return shake ? shake->offset_ : 0.0f;
    };
    const auto place = [self](float value) {
        HitShakeController* shake = self.Get();
        if (!shake) return;
        shake->offset_ = value;
        if (Engine::Transform* anchor = shake->target_.Get())
            anchor->SetLocalPosition(shake->defaultPosition_ + shake->direction_ * value);
    };
    auto shake = Engine::Tweens::Sequence();
    for (int i = 0; static_cast<float>(i) < moves; ++i) {
        // With a value of 0.3 and 3 moves the amplitudes are 0.3, 0.2 and 0.1, each followed by a
        // return to 0.
        const float amplitude = builtValue_ * (moves - static_cast<float>(i)) / moves;
        shake->Append(Engine::Tweens::To(offset, place, amplitude, moveTime));
        shake->Append(Engine::Tweens::To(offset, place, 0.0f, moveTime));
    }
    // Kept for the next hit; killed at death and with this component.
    shake->SetAutoKill(false);
    return shake;
}

void HitShakeController::OnDestroy()
{
    // BuildShake turns automatic killing off and links the sequence to no object, so it has to be
    // ended here.
    if (sequence_) sequence_->Kill();
    sequence_.reset();
}

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::BlinkTweener, "")
BRIM_COMPONENT(Brimrock::Character::HitShakeController, "Brimrock.Character")
