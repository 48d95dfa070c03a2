/*
 * Turns joystick input into a point ahead of the squad. The input listeners store direction, angle
 * and finger state, and the per-frame update turns them into a position with two raycasts, one
 * forward and one down. Listeners and update capture the raw object pointer, so they have to be
 * removed before the object goes; the destructor does that through Dispose.
 */
#include "game/characters/squad/HeroesTarget.h"

#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/rx/Observable.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <cmath>

namespace Brimrock::HeroesGroup {

using Services::LayerManager;

HeroesTarget::HeroesTarget()
{
    data_ = Data::DataHub::Instance().HeroesGroup();
    if (!data_) data_ = std::make_shared<Data::HeroesGroupData>();
    auto events = Services::ServicesHub::Instance().EventsService();
    inputs_ = events;
    if (events) {
        const auto id = Services::Events::ListenerId::Of(this);
        auto& input = events->InputEvents();
        // Stick x and y become world x and z. A zero vector clears the direction but leaves the
        // angle: after (0, 1) the angle is atan2(-1, 0), about -1.57 radians, and it stays there
        // when the stick returns to the middle.
        input.OnChangeDirectionJoystick().Add(id, [this](const Engine::Vector2& d) {
            joystickMagnitude_ = d.Magnitude();
            direction_ = {d.x, 0.0f, d.y};
            if (d != Engine::Vector2::zero) angle_ = std::atan2(-d.y, d.x);
        });
        input.OnPointerDown().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = true; });
        input.OnPointerUp().Add(id, [this](Engine::PointerEventData*) { isPointerDown_ = false; });
    }
    everyUpdate_ = Engine::Observable::EveryUpdate()->Subscribe([this](std::int64_t) { Update(); });
    layerMaskVerticalHit_ = Engine::LayerMask::GetMask(LayerManager::HighObstacle, LayerManager::MapObject);
    layerMaskConstraints_ = Engine::LayerMask::GetMask(LayerManager::TargetPointConstraints);
}

void HeroesTarget::Dispose()
{
    if (disposed_) return;
    disposed_ = true;
    if (everyUpdate_) everyUpdate_->Dispose();
    // The events service is held weakly, so it may already be gone, and its listeners with it.
    if (auto events = inputs_.lock()) {
        const auto id = Services::Events::ListenerId::Of(this);
        auto& input = events->InputEvents();
        input.OnChangeDirectionJoystick().Remove(id);
        input.OnPointerDown().Remove(id);
        input.OnPointerUp().Remove(id);
    }
}

void HeroesTarget::Update()
{
    // With the finger up the point stays where it was last put, also by SetPosition.
    if (!isPointerDown_) return;
    auto group = Services::ServicesHub::Instance().HeroesGroupService();
    const Engine::Vector3 centre = group ? group->AveragePosition() : Engine::Vector3::zero;
    const float reach = data_->directionPointDistance;
    // Normalizing gives the full reach however far the stick is pushed; the push itself is kept in
    // joystickMagnitude_.
    const Engine::Vector3 ahead = direction_.Normalized() * reach;
    Engine::RaycastHit hit;
    // Before the first drag the direction is zero: the ray has no length and hits nothing.
    if (ahead != Engine::Vector3::zero && Engine::Physics::Raycast(centre, ahead, hit, reach, layerMaskConstraints_))
        position_ = hit.point;
    else
        position_ = centre + ahead;
    // The ray starts at height 10 and is 10 long, so it ends at height 0. When it meets nothing,
    // the point keeps the height of the forward step.
    if (Engine::Physics::Raycast({position_.x, MaxHeight, position_.z}, Engine::Vector3::down, hit, MaxHeight,
                                 layerMaskVerticalHit_))
        position_ = hit.point;
}

} // namespace Brimrock::HeroesGroup
