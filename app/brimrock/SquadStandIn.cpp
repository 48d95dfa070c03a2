/*
 * Two room events set the state that Update() works from: a changed room clears the finished flag
 * and the chosen box and moves the body to the entrance, and a finished room sets the flag. While
 * the flag is set, CurrentTarget() yields a point and Update() moves one step toward it. Each move
 * is then published to the squad service, which Awake() looks up before Start() joins it.
 */
#include "app/brimrock/SquadStandIn.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/HeroesGroupService.h"
#include "game/level/LevelController.h"
#include "game/level/loot/LootBox.h"
#include "game/level/objects/ExitArc.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/physics/LayerManager.h"

#include <limits>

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
    // Kinematic and without gravity, so the body moves by the SetPosition() calls of this class
    // and does not fall or get pushed.
    rigidbody->isKinematic = true;
    rigidbody->useGravity = false;
    return body->AddComponent<SquadStandIn>();
}

void SquadStandIn::Awake()
{
    auto& hub = Services::ServicesHub::Instance();
    // If the service is of another type the cast gives null and `squad_` stays empty; joining,
    // leaving and publishing are then skipped.
    squad_ = std::dynamic_pointer_cast<Character::HeroesGroupService>(hub.HeroesGroupService());
    auto& level = hub.EventsService()->LevelEvents();
    roomChangedSubscription_ = level.RoomChanged()->Subscribe([this](Level::LevelController* c) { OnRoomChanged(c); });
    roomFinishedSubscription_ = level.RoomFinished()->Subscribe([this](Level::LevelController* c) { OnRoomFinished(c); });
}

void SquadStandIn::Start()
{
    if (auto squad = squad_.lock()) squad->AddHero(this);
    PublishPosition();
}

void SquadStandIn::OnDestroy()
{
    // Both handlers capture `this`, so they must end with the object.
    if (roomChangedSubscription_) roomChangedSubscription_->Dispose();
    if (roomFinishedSubscription_) roomFinishedSubscription_->Dispose();
    // The squad is held weakly: a run torn down after the services needs no goodbye.
    if (auto squad = squad_.lock()) squad->RemoveHero(this);
}

void SquadStandIn::OnRoomChanged(Level::LevelController* controller)
{
    roomFinished_ = false;
    walking_ = false;
    box_ = Engine::Handle<Level::LootBox>();
    level_ = Engine::Handle<Level::LevelController>(controller);
    // A null controller still resets the walk but leaves the body where it was.
    if (!controller) return;
    GetTransform()->SetPosition(controller->LevelEnterPoint() + Engine::Vector3(0, BodyHeight, 0));
    // Update() publishes nothing while there is no target, so until the room is finished the
    // squad's centre rests on this call.
    PublishPosition();
}

void SquadStandIn::OnRoomFinished(Level::LevelController* controller)
{
    level_ = Engine::Handle<Level::LevelController>(controller);
    roomFinished_ = controller != nullptr;
}

Level::LootBox* SquadStandIn::FindLiveBox() const
{
    Level::LevelController* level = level_.Get();
    if (!level) return nullptr;
    const Engine::Transform* levelTransform = level->GetTransform();
    const Engine::Vector3 here = GetTransform()->Position();
    Level::LootBox* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Level::LootBox* box : Engine::FindObjectsOfType<Level::LootBox>()) {
        // Only copies placed in this level; a loaded template is no box to capture.
        if (box->HasEnded() || !box->GetTransform()->IsChildOf(levelTransform)) continue;
        // Squared lengths order the boxes as true distances would, without a root; on a tie the
        // box found first stays.
        const float distance = (box->GetTransform()->Position() - here).SqrMagnitude();
        if (distance < best) {
            best = distance;
            nearest = box;
        }
    }
    return nearest;
}

std::optional<Engine::Vector3> SquadStandIn::CurrentTarget()
{
    if (!roomFinished_) return std::nullopt;
    Level::LootBox* box = box_.Get();
    // A chosen box is kept until it ends or its handle empties, even if another is nearer by then.
    // With none held, the search runs again on each call, so a box that appears during the walk to
    // the arc turns the walk back.
    if (!box || box->HasEnded()) {
        box = FindLiveBox();
        box_ = Engine::Handle<Level::LootBox>(box);
    }
    if (box) return box->GetTransform()->Position() + Engine::Vector3(0, BodyHeight, 0);
    Level::LevelController* level = level_.Get();
    const auto* arc = level ? level->GetGameObject()->GetComponentInChildren<Level::ExitArc>() : nullptr;
    if (!arc) return std::nullopt;
    return arc->GetTransform()->Position() + Engine::Vector3(0, BodyHeight, 0);
}

void SquadStandIn::Update()
{
    const std::optional<Engine::Vector3> target = CurrentTarget();
    walking_ = false;
    if (!target) return;
    const Engine::Vector3 position = GetTransform()->Position();
    const Engine::Vector3 toTarget = *target - position;
    const float distance = toTarget.Magnitude();
    const float step = walkSpeed * Engine::Time::DeltaTime();
    // At speed 6 and a 0.02 s frame the step is 0.12: a target 0.10 away is reached exactly,
    // without overshoot, while one 0.60 away moves the body by 0.12 / 0.60 = 0.2 of the vector. A
    // distance of zero lands in this branch too, which keeps the division below from dividing by
    // zero.
    if (distance <= step) {
        if (distance > 0.0f) GetTransform()->SetPosition(*target);
    } else {
        GetTransform()->SetPosition(position + toTarget * (step / distance));
        walking_ = true;
    }
    PublishPosition();
}

void SquadStandIn::PublishPosition() const
{
    if (auto squad = squad_.lock()) squad->SetAveragePosition(GetTransform()->Position());
}

} // namespace Brimrock

BRIM_COMPONENT(Brimrock::SquadStandIn, "Brimrock")
