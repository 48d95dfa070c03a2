#include "devtools/headless/Autopilot.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavMesh.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/IHeroesGroupService.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/IEnemyService.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/level/loot/LootBox.h"
#include "game/level/loot/LootItem.h"
#include "game/level/objects/ExitArc.h"
#include "game/services/data/CharacterRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "game/services/input/InputManager.h"
#include "game/services/input/Joystick.h"
#include "game/services/navigation/NavMeshHelper.h"

#include <cmath>
#include <limits>

namespace Brimrock::Headless {

namespace {

// Path corners nearer than this to the centre are already reached.
constexpr float CornerReached = 0.5f;
// Without a joystick to measure, its ring is taken to be this many pixels across.
constexpr float DefaultRingRadius = 150.0f;

// Height is dropped, so a slope does not add to a distance: (0, 5, 0) and (3, 0, 4) are 5 apart.
float GroundDistance(const Engine::Vector3& a, const Engine::Vector3& b)
{
    return Engine::Vector2::Distance({a.x, a.z}, {b.x, b.z});
}

// One infinite or NaN component is enough to reject a point; SteeringDirection then falls back to
// the position it started from.
bool IsFinite(const Engine::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Whether a finger going down at `point` reaches the game field's touch area: an offer
// drawn over the field takes it instead, and a press there would never steer. Without an
// input manager or an event system there is nothing to ask.
bool FieldTakesTouchAt(const Engine::Vector2& point)
{
    const auto* input = Engine::FindObjectOfType<Services::InputManager>();
    const Engine::Image* area = input ? input->inputReceivingObject.Get() : nullptr;
    Engine::EventSystem* events = Engine::EventSystem::current;
    if (!area || !events) return true;
    Engine::PointerEventData probe(events);
    probe.position = point;
    std::vector<Engine::RaycastResult> hits;
    events->RaycastAll(probe, hits);
    // With no hit at all, not even the field's own area would receive the touch, so the press has
    // to wait.
    if (hits.empty()) return false;
    // Only the front hit decides. The touch area may also be hit further back, beneath an offer,
    // and that does not count.
    return hits.front().GetGameObject()->GetTransform()->IsChildOf(area->GetTransform());
}

// Whether a living hero of the squad has `enemy` within its attack radius, measured on
// the ground from where the hero stands (as the heroes choose their targets).
bool AnyHeroReaches(const Engine::Vector3& enemy)
{
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    if (!squad) return false;
    for (Character::ICharacterManager* hero : squad->Heroes()) {
        Character::IStatsHandler* stats = hero ? hero->StatsHandler() : nullptr;
        Engine::GameObject* root = hero ? hero->Root() : nullptr;
        const auto info = hero ? hero->CharacterInfo() : nullptr;
        // A hero that is dead or lacks its stats, root or info is passed over without ending the
        // search, since another hero may still reach the enemy.
        if (!stats || stats->IsDead() || !root || !info) continue;
        // Strictly less: with an attack radius of 2, an enemy at 1.9 is in reach and one at
        // exactly 2 is not.
        if (GroundDistance(root->GetTransform()->Position(), enemy) < info->AttackRadius()) return true;
    }
    return false;
}

// Where the nearest drop that lies on the ground waiting for a hero's touch is, if any.
std::optional<Engine::Vector3> NearestLyingLoot(const Engine::Vector3& centre)
{
    std::optional<Engine::Vector3> nearest;
    float best = std::numeric_limits<float>::max();
    for (Level::LootItem* item : Engine::FindObjectsOfType<Level::LootItem>()) {
        if (!item->IsDrop() || item->IsPicked() || !item->GetGameObject()->ActiveInHierarchy()) continue;
        const Engine::Vector3 at = item->GetTransform()->Position();
        const float distance = GroundDistance(at, centre);
        if (distance < best) {
            best = distance;
            nearest = at;
        }
    }
    return nearest;
}

} // namespace

// Only the pointer is kept, so the recording must stay alive while touches are fed. Passing null
// turns recording off, since every feed tests the pointer first.
void Autopilot::Record(InputRecording* recording)
{
    recording_ = recording;
    recordOrigin_ = Engine::Time::FrameCount();
}

// A touch fed during frame F is seen in frame F + 1, which a script played from the origin
// counts as frame F - origin.
int Autopilot::RecordFrame() const { return static_cast<int>(Engine::Time::FrameCount() - recordOrigin_); }

void Autopilot::Awake()
{
    auto events = Services::ServicesHub::Instance().EventsService();
    // Without the events service the autopilot still steers, but neither flag is ever raised, so a
    // room change does not lift the finger.
    if (!events) return;
    auto& level = events->LevelEvents();
    roomChanged_ = level.RoomChanged()->Subscribe([this](Level::LevelController*) { liftRequested_ = true; });
    // Until the next level starts, this makes ChooseGoal return nothing and Update keep the finger
    // up.
    lastGates_ = level.LastGatesEntered()->Subscribe([this](Engine::Unit) { levelOver_ = true; });
    levelStarted_ = level.LevelStarted()->Subscribe([this](Level::LevelController*) { levelOver_ = false; });
}

void Autopilot::OnDestroy()
{
    // The handlers captured a raw this, so they have to go before the component does. A
    // subscription that Awake never made is null and is skipped.
    for (Engine::DisposablePtr* subscription : {&roomChanged_, &lastGates_, &levelStarted_})
        if (*subscription) (*subscription)->Dispose();
}

std::optional<Engine::Vector3> Autopilot::ChooseGoal(const Engine::Vector3& centre, float& arrived)
{
    auto& hub = Services::ServicesHub::Instance();
    auto levels = hub.LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    if (!level || levelOver_) return std::nullopt;

    if (!level->IsLevelCleared()) {
        auto enemies = hub.EnemyService();
        if (!enemies) return std::nullopt;
        std::optional<Engine::Vector3> nearest;
        float best = std::numeric_limits<float>::max();
        for (Character::ICharacterManager* enemy : enemies->Enemies()) {
            Character::IStatsHandler* stats = enemy ? enemy->StatsHandler() : nullptr;
            Engine::GameObject* root = enemy ? enemy->Root() : nullptr;
            if (!stats || stats->IsDead() || !root) continue;
            const Engine::Vector3 at = root->GetTransform()->Position();
            const float distance = GroundDistance(at, centre);
            if (distance < best) {
                best = distance;
                nearest = at;
            }
        }
        if (nearest) {
            goal_ = Goal::Enemy;
            // Near enough only once a hero can strike from where it stands: a lone melee
            // hero held at the engage distance would never reach the enemy.
            arrived = AnyHeroReaches(*nearest) ? engageDistance : 0.0f;
            return nearest;
        }
        // Between waves the drops lie where they fell until a hero walks over them (only a
        // cleared room calls them in), as a thumb would fetch them.
        if (const auto lying = NearestLyingLoot(centre)) {
            goal_ = Goal::Loot;
            arrived = 0.0f;
            return lying;
        }
        goal_ = Goal::None;
        return std::nullopt;
    }

    const Engine::Transform* levelTransform = level->GetTransform();
    Level::LootBox* nearestBox = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Level::LootBox* box : Engine::FindObjectsOfType<Level::LootBox>()) {
        // Copies placed in this level only; a loaded template is no box to capture.
        if (box->HasEnded() || !box->GetTransform()->IsChildOf(levelTransform)) continue;
        const float distance = GroundDistance(box->GetTransform()->Position(), centre);
        if (distance < best) {
            best = distance;
            nearestBox = box;
        }
    }
    if (nearestBox) {
        goal_ = Goal::LootBox;
        arrived = nearestBox->pickUpRadius * 0.5f;
        return nearestBox->GetTransform()->Position();
    }
    if (const auto* arc = level->GetGameObject()->GetComponentInChildren<Level::ExitArc>()) {
        goal_ = Goal::Exit;
        arrived = 0.0f;
        return arc->GetTransform()->Position();
    }
    goal_ = Goal::None;
    return std::nullopt;
}

// Heads for the first path corner that is not yet reached, as a unit vector on the ground. Without
// a usable path, or when all corners are close, it points straight at the target.
Engine::Vector3 Autopilot::SteeringDirection(const Engine::Vector3& centre, const Engine::Vector3& target) const
{
    // Neither point has to lie on the mesh, so both are moved onto it before a path is asked for.
    Engine::Vector3 from = Services::NavMeshHelper::GetPointOnNavMesh(centre);
    Engine::Vector3 to = Services::NavMeshHelper::GetPointOnNavMesh(target);
    if (!IsFinite(from)) from = centre;
    if (!IsFinite(to)) to = target;
    Engine::Vector3 next = target;
    Engine::NavMeshPath path;
    // Only an invalid path is refused; one that covers just part of the way still gives a
    // direction to start in.
    if (Engine::NavMesh::CalculatePath(from, to, Engine::NavMesh::AllAreas, path) &&
        path.status != Engine::NavMeshPathStatus::PathInvalid) {
        for (const Engine::Vector3& corner : path.corners) {
            // Skips the corners the squad already stands on: with corners 0, 0.4 and 3 units away,
            // the third is steered to.
            if (GroundDistance(corner, centre) <= CornerReached) continue;
            next = corner;
            break;
        }
    }
    Engine::Vector3 direction = next - centre;
    // Flattened before normalizing; otherwise a steep climb would shorten the ground part and with
    // it the pull on the joystick.
    direction.y = 0.0f;
    return direction.Normalized();
}

float Autopilot::RingRadiusPixels() const
{
    const auto* joystick = Engine::FindObjectOfType<Services::Joystick>();
    const Engine::RectTransform* ring = joystick ? joystick->background.Get() : nullptr;
    const Engine::Canvas* canvas = joystick ? joystick->GetGameObject()->GetComponentInParent<Engine::Canvas>() : nullptr;
    if (!ring || !canvas) return DefaultRingRadius;
    // The rect is in canvas units and the scale factor turns them into pixels: a width of 200 at a
    // factor of 1.5 gives a radius of 150.
    const float radius = ring->GetRect().width * 0.5f * canvas->ScaleFactor();
    // A ring of zero width would leave the finger at its rest point, with no steering at all.
    return radius > 0.0f ? radius : DefaultRingRadius;
}

void Autopilot::Update()
{
    if (liftRequested_) {
        liftRequested_ = false;
        Lift();
        return;
    }
    auto squad = Services::ServicesHub::Instance().HeroesGroupService();
    if (!squad || squad->Heroes().empty()) {
        goal_ = Goal::None;
        Lift();
        return;
    }
    const Engine::Vector3 centre = squad->AveragePosition();
    float arrived = 0.0f;
    const std::optional<Engine::Vector3> target = ChooseGoal(centre, arrived);
    if (!target || GroundDistance(*target, centre) <= arrived) {
        Lift();
        return;
    }
    direction_ = SteeringDirection(centre, *target);
    const Engine::Vector2 rest(std::round(anchor.x * static_cast<float>(Engine::Screen::Width())),
                               std::round(anchor.y * static_cast<float>(Engine::Screen::Height())));
    // As a thumb would, it waits while something covers the field (a card offer), and
    // leaves the stick when an offer opens under it, so the offer can be answered before
    // the squad walks on.
    if (!FieldTakesTouchAt(rest)) {
        Lift();
        return;
    }
    if (!down_) {
        Press(rest);
        return;
    }
    const float reach = 2.0f * RingRadiusPixels();
    MoveTo({std::round(rest.x + direction_.x * reach), std::round(rest.y + direction_.z * reach)});
}

void Autopilot::Press(const Engine::Vector2& at)
{
    Engine::ScriptedInput::BeginTouch(fingerId, at);
    if (recording_) recording_->Add({RecordFrame(), RecordedTouch::Phase::Begin, fingerId, at});
    down_ = true;
    // MoveTo compares against this, so it must hold the begin point before the first move.
    lastSent_ = at;
}

void Autopilot::MoveTo(const Engine::Vector2& at)
{
    if (at == lastSent_) return;
    Engine::ScriptedInput::MoveTouch(fingerId, at);
    if (recording_) recording_->Add({RecordFrame(), RecordedTouch::Phase::Move, fingerId, at});
    lastSent_ = at;
}

// May be called on every idle frame: the end is fed and recorded only while the finger is down. A
// second end in a recording would make InputRecording::FromJson refuse it.
void Autopilot::Lift()
{
    direction_ = Engine::Vector3::zero;
    if (!down_) return;
    Engine::ScriptedInput::EndTouch(fingerId);
    if (recording_) recording_->Add({RecordFrame(), RecordedTouch::Phase::End, fingerId, {}});
    down_ = false;
}

} // namespace Brimrock::Headless

BRIM_COMPONENT(Brimrock::Headless::Autopilot, "Brimrock.Headless")
