/*
 * Drives the squad's two markers. The slot marker is given its hero through Initialize, fetches
 * the squad service in Start and then follows the hero's slot target each frame. The group marker
 * is sized once in Start and has no per-frame work.
 */
#include "game/characters/squad/SquadMarkers.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::HeroesGroup {

void HeroSlotPoint::Initialize(Character::ICharacterManager* hero, float positionRadius)
{
    target_ = hero;
    if (Engine::Transform* child = radius.Get()) child->SetLocalScale(Engine::Vector3::one * positionRadius);
}

void HeroSlotPoint::Start()
{
    auto& hub = Services::ServicesHub::Instance();
    group_ = hub.HeroesGroupService();
    // The subscription captures this component and is tied to its lifetime.
    if (auto ua = hub.UaService())
        Engine::AddTo(ua->UaDebug().OnGroupTargetUpdated()->Subscribe([this](bool value) { UpdatePointVisibility(value); }),
                      this);
}

void HeroSlotPoint::Update()
{
    // Both halves are needed: the group comes from Start, the hero from Initialize.
    if (!group_ || !target_) return;
    const auto& heroes = group_->Heroes();
    // The membership test comes before the position request, so a hero that has left the squad is
    // not passed on and the marker stays at its last place.
    if (std::find(heroes.begin(), heroes.end(), target_) == heroes.end()) return;
    GetTransform()->SetPosition(group_->GetHeroTargetPosition(target_));
}

void HeroSlotPoint::UpdatePointVisibility(bool value)
{
    // Switches the child object, not the marker itself, so Update goes on moving a hidden slot.
    if (Engine::Transform* child = radius.Get()) child->GetGameObject()->SetActive(value);
}

void HeroesTargetPoint::Start()
{
    group_ = Services::ServicesHub::Instance().HeroesGroupService();
    Engine::Transform* child = radius.Get();
    if (!child) return;
    if (group_) child->SetLocalScale(Engine::Vector3::one * group_->GroupRadius());
    // Copies the child's scale after it was set, so the arrow matches the circle; without a radius
    // child it is left alone.
    if (Engine::Transform* pointer = arrow.Get()) pointer->SetLocalScale(child->LocalScale());
}

void HeroesTargetPoint::UpdatePointVisibility(bool value)
{
    if (Engine::GameObject* shown = point.Get()) shown->SetActive(value);
}

} // namespace Brimrock::HeroesGroup

BRIM_COMPONENT(Brimrock::HeroesGroup::HeroSlotPoint, "Brimrock.HeroesGroup")
BRIM_COMPONENT(Brimrock::HeroesGroup::HeroesTargetPoint, "Brimrock.HeroesGroup")
