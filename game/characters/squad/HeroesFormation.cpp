/*
 * Lays out a flat set of hero slots around a centre and turns the whole set with the joystick.
 * Adding or removing a hero changes the slot list, the layer lists and the packer's circles
 * together; a layout then writes unturned offsets, and the rotation step derives from them the
 * turned offsets that readers get. The pointer and joystick handlers just store flags and a target
 * angle, which the per-frame step consumes.
 */
#include "game/characters/squad/HeroesFormation.h"

#include "engine/math/Mathf.h"
#include "engine/rx/Observable.h"
#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "game/services/data/TuningRecords.h"
#include "game/services/events/IEventsService.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brimrock::HeroesGroup {

namespace {

constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.2831855f;

// The difference b - a of two angles as the turn from a to b the short way: in (-pi, pi].
float ShortTurn(float a, float b)
{
    // The remainder lies in -pi .. pi, so a turn across the seam stays small: from 3 to -3 the raw
    // difference is -6 and the result about 0.283. The next line folds the -pi end onto +pi.
    float d = std::remainder(b - a, TwoPi);
    if (d <= -Pi) d += TwoPi;
    return d;
}

// max(first, second), except that a first value that is not a number is returned as is.
float MaxKeepingNaN(float first, float second) { return std::isnan(first) ? first : std::max(first, second); }

} // namespace

HeroesFormation::HeroesFormation(std::shared_ptr<Data::HeroesGroupData> data,
                                 std::shared_ptr<Services::Events::IEventsService> events)
    : data_(data ? std::move(data) : std::make_shared<Data::HeroesGroupData>()), events_(events)
{
    everyUpdate_ = Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) { OnUpdate(false); });
    if (!events) return;
    const auto id = Services::Events::ListenerId::Of(this);
    auto& input = events->InputEvents();
    input.OnPointerDown().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = true; });
    input.OnPointerUp().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = false; });
    // The zero direction of a release turns the target to 0 (world +x).
    input.OnChangeDirectionJoystick().Add(id, [this](const Engine::Vector2& d) { targetAngle_ = std::atan2(-d.y, d.x); });
}

HeroesFormation::~HeroesFormation()
{
    if (everyUpdate_) everyUpdate_->Dispose();
    // The delayed call writes canRotate_ through this, so it must not outlive the formation.
    if (rotateTween_ && rotateTween_->IsActive()) rotateTween_->Kill();
    if (auto events = events_.lock()) {
        const auto id = Services::Events::ListenerId::Of(this);
        auto& input = events->InputEvents();
        input.OnPointerDown().Remove(id);
        input.OnPointerUp().Remove(id);
        input.OnChangeDirectionJoystick().Remove(id);
    }
}

const HeroesFormation::HeroPosition* HeroesFormation::Find(Character::ICharacterManager* hero) const
{
    for (const auto& p : positions_)
        if (p->Hero == hero) return p.get();
    return nullptr;
}

void HeroesFormation::AddHero(Character::ICharacterManager* hero, float positionRadius, float preferredAngle,
                              int radialLayer, bool updateFormation)
{
    if (Contains(hero)) throw Engine::ArgumentException("An item with the same key has already been added.", "hero");
    auto position = std::make_unique<HeroPosition>();
    position->RadialLayer = radialLayer;
    position->Hero = hero;
    position->PositionRadius = positionRadius;
    position->PreferredAngle = preferredAngle * DegreesToRadians;
    // The layer lists hold plain pointers to objects owned by positions_. Each object has its own
    // heap block, so growth of positions_ does not move it.
    heroesLayers_[radialLayer].push_back(position.get());
    positions_.push_back(std::move(position));
    packer_.AddCircle(hero, positionRadius);
    if (updateFormation) UpdateFormation();
}

void HeroesFormation::RemoveHero(Character::ICharacterManager* hero)
{
    const auto it = std::find_if(positions_.begin(), positions_.end(), [hero](const auto& p) { return p->Hero == hero; });
    if (it == positions_.end()) return;
    // The layer's pointer goes first, because erasing from positions_ frees the object it points
    // to.
    std::erase(heroesLayers_[(*it)->RadialLayer], it->get());
    positions_.erase(it);
    packer_.RemoveCircle(hero);
    UpdateFormation();
}

void HeroesFormation::ClearAll()
{
    heroesLayers_.clear();
    positions_.clear();
    packer_.ClearCircles();
}

Engine::Vector3 HeroesFormation::GetHeroPosition(Character::ICharacterManager* hero) const
{
    const HeroPosition* position = Find(hero);
    return position ? position->Position : Engine::Vector3::zero;
}

void HeroesFormation::UpdateFormation()
{
    if (positions_.empty()) return;
    if (positions_.size() == 1) {
        HeroPosition& only = *positions_.front();
        only.LocalPosition = Engine::Vector3::zero;
        maxSlotRadius_ = only.PositionRadius;
        packer_.SetPackRadius(only.PositionRadius);
    } else {
        // Starting from a pack radius of zero lets the first layer size its ring by its own
        // circles, while a later layer starts at least its largest radius beyond the pack radius
        // at that point. Four heroes of radius 1 in the first layer give 1 / sin(pi/4), about
        // 1.414, where neighbouring circles just touch.
        packer_.SetPackRadius(0.0f);
        for (const auto& [layer, list] : heroesLayers_) {
            const float a = GetMaxRadius(list);
            maxSlotRadius_ = a;
            const float n = static_cast<float>(list.size());
            // One hero: sin(pi) is a hair below 0 in floats, so the ring is the pack radius plus a.
            const float ring = MaxKeepingNaN(a / std::sin(Pi / n), packer_.PackRadius() + a);
            // A layer whose heroes were all removed has n = 0, which makes the ring NaN, so it is
            // skipped.
            if (!std::isnan(ring)) ArrangeInCircle(list, ring);
            packer_.Pack();
        }
        // Packing may also move circles of earlier layers, so the slots are read back once after
        // the last layer; the ring offsets were just starting points.
        maxSlotDistance_ = 0.0f;
        for (const auto& p : positions_) {
            if (const CirclesGravityPacker::Circle* circle = packer_.Find(p->Hero))
                p->LocalPosition = circle->GetPosition3DYUp();
            maxSlotDistance_ = std::max(maxSlotDistance_, p->LocalPosition.Magnitude());
        }
        targetAngle_ = FacingForward;
    }
    OnUpdate(true);
}

void HeroesFormation::ArrangeInCircle(const std::vector<HeroPosition*>& positions, float ringRadius)
{
    // Works on a copy from which every chosen hero is taken out, so no hero gets two places. The
    // angle step still uses the full count: for four heroes 0, pi/2, pi and 3pi/2.
    std::vector<HeroPosition*> left = positions;
    const std::size_t n = positions.size();
    for (std::size_t i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i) * (TwoPi / static_cast<float>(n));
        HeroPosition* chosen = GetPreferredPositionByAngle(theta, left);
        std::erase(left, chosen);
        const float x = ringRadius * std::cos(theta);
        const float z = ringRadius * std::sin(theta);
        chosen->LocalPosition = {x, 0.0f, z};
        if (CirclesGravityPacker::Circle* circle = packer_.Find(chosen->Hero)) circle->Position = {x, z};
    }
}

// The difference PreferredAngle - angle of radian values stays inside the degree range
// -180 .. 180 it was meant to be taken in, so the pick does not depend on `angle`: the
// smallest preferred angle, the first of equal ones.
HeroesFormation::HeroPosition* HeroesFormation::GetPreferredPositionByAngle(float angle,
                                                                            const std::vector<HeroPosition*>& positions)
{
    if (positions.empty()) throw Engine::InvalidOperationException("Sequence contains no elements");
    HeroPosition* best = positions.front();
    float bestValue = std::numeric_limits<float>::max();
    for (HeroPosition* p : positions) {
        const float difference = p->PreferredAngle - angle;
        if (difference < bestValue) {
            bestValue = difference;
            best = p;
        }
    }
    return best;
}

float HeroesFormation::GetMaxRadius(const std::vector<HeroPosition*>& positions)
{
    float largest = 0.0f;
    for (const HeroPosition* p : positions)
        if (p->PositionRadius > largest) largest = p->PositionRadius;
    return largest;
}

void HeroesFormation::OnUpdate(bool setRotation)
{
    if (!setRotation && !isPointerDown_) return;
    if (setRotation) {
        angle_ = targetAngle_;
        RotateSlots();
        return;
    }
    // With angle_ 3, a target of -3 and a speed of 0.5 this gives about 3.142, half of the short
    // turn of 0.283. The result may pass pi, which ShortTurn copes with on the next frame.
    const float interpolated =
        angle_ + ShortTurn(angle_, targetAngle_) * std::min(std::max(data_->groupRotationSpeed, 0.0f), 1.0f);
    if (!data_->rotateOnChangeDirectionOnly || canRotate_) {
        angle_ = interpolated;
    } else if (std::fabs(previousTargetAngle_ - targetAngle_) > data_->thresholdAngle) {
        if (rotateTween_ && rotateTween_->IsActive()) rotateTween_->Kill();
        canRotate_ = true;
        rotateTween_ = Engine::Tweens::DelayedCall(data_->timeAfterChange, [this] { canRotate_ = false; }, true);
    }
    // Updated on each held frame, so the threshold measures the jump between two such frames and
    // not a slow drift. The frame that opens the window does not turn yet.
    previousTargetAngle_ = targetAngle_;
    RotateSlots();
}

void HeroesFormation::RotateSlots()
{
    const float c = std::cos(angle_);
    const float s = std::sin(angle_);
    for (const auto& p : positions_) {
        const Engine::Vector3& l = p->LocalPosition;
        // A turn about the vertical axis that takes local +x to (cos, -sin) in x and z, which
        // matches the minus sign in the joystick handler's atan2. At FacingForward an offset (1,
        // 0, 0) becomes (0, 0, 1).
        p->Position = {l.x * c + l.z * s, l.y, -l.x * s + l.z * c};
    }
}

} // namespace Brimrock::HeroesGroup
