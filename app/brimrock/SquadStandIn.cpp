#include "app/brimrock/SquadStandIn.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/level/LevelController.h"
#include "game/level/objects/ExitArc.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

namespace Brimrock {

namespace {

// The stand-in's centre stands this high over a marker on the floor.
constexpr float BodyHeight = 0.5f;

} // namespace

SquadStandIn* SquadStandIn::Create(Engine::Transform* parent)
{
    Engine::GameObject* body = Engine::GameObject::Create("Squad Stand-in");
    if (parent) body->GetTransform()->SetParent(parent);
    body->SetLayer(Services::LayerManager::PlayerLayer());
    body->AddComponent<Engine::SphereCollider>()->SetRadius(0.4f);
    auto* rigidbody = body->AddComponent<Engine::Rigidbody>();
    rigidbody->isKinematic = true;
    rigidbody->useGravity = false;
    return body->AddComponent<SquadStandIn>();
}

void SquadStandIn::Awake()
{
    auto& level = Services::ServicesHub::Instance().EventsService()->LevelEvents();
    roomChanged_ = level.RoomChanged()->Subscribe([this](Level::LevelController* c) { OnRoomChanged(c); });
    roomFinished_ = level.RoomFinished()->Subscribe([this](Level::LevelController* c) { OnRoomFinished(c); });
}

void SquadStandIn::OnDestroy()
{
    if (roomChanged_) roomChanged_->Dispose();
    if (roomFinished_) roomFinished_->Dispose();
}

void SquadStandIn::OnRoomChanged(Level::LevelController* controller)
{
    target_.reset();
    if (!controller) return;
    GetTransform()->SetPosition(controller->LevelEnterPoint() + Engine::Vector3(0, BodyHeight, 0));
}

void SquadStandIn::OnRoomFinished(Level::LevelController* controller)
{
    const auto* arc = controller ? controller->GetGameObject()->GetComponentInChildren<Level::ExitArc>() : nullptr;
    if (arc) target_ = arc->GetTransform()->Position() + Engine::Vector3(0, BodyHeight, 0);
}

void SquadStandIn::Update()
{
    if (!target_) return;
    const Engine::Vector3 position = GetTransform()->Position();
    const Engine::Vector3 toTarget = *target_ - position;
    const float distance = toTarget.Magnitude();
    const float step = walkSpeed * Engine::Time::DeltaTime();
    if (distance <= step) {
        GetTransform()->SetPosition(*target_);
        target_.reset();
        return;
    }
    GetTransform()->SetPosition(position + toTarget * (step / distance));
}

} // namespace Brimrock

BRIM_COMPONENT(Brimrock::SquadStandIn, "Brimrock")
