/*
 * Shows its game object when a room is finished, turns it toward the level's exit point and hides
 * it when the room changes. Awake must run before Initialize, because it creates the subscription
 * set to which Initialize adds the character's death. Release ends all of these subscriptions at
 * once, on that death or in OnDestroy.
 */
#include "game/characters/presentation/DoorDirectionController.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/rx/AddTo.h"
#include "game/characters/ICharacterManager.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <cmath>

namespace Brimrock::Character {

void DoorDirectionController::Awake()
{
    // The subscriptions made below do not depend on the active state, so Show can be reached while
    // the object is off.
    GetGameObject()->SetActive(false);
    disposable_ = std::make_shared<Engine::CompositeDisposable>();
    target_ = Engine::Vector3::zero;
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events) return;
    auto& levels = events->LevelEvents();
    Engine::AddTo(levels.RoomFinished()->Subscribe([this](Level::LevelController*) { Show(); }), *disposable_);
    Engine::AddTo(levels.RoomChanged()->Subscribe([this](Level::LevelController*) { GetGameObject()->SetActive(false); }),
                  *disposable_);
}

void DoorDirectionController::Initialize(ICharacterManager* characterManager)
{
    manager_ = characterManager;
    auto events = Services::ServicesHub::Instance().EventsService();
    if (!events || !disposable_) return;
    Engine::AddTo(events->CharacterEvents().CharacterDied()->Subscribe([this](ICharacterManager* died) {
        if (!died || died != manager_) return;
        // Released first, so no room event can switch the object on again while it is being
        // destroyed.
        Release();
        Engine::Destroy(GetGameObject());
    }),
                  *disposable_);
}

void DoorDirectionController::Show()
{
    auto levels = Services::ServicesHub::Instance().LevelService();
    Level::LevelController* level = levels ? levels->ActiveLevelController() : nullptr;
    if (!level) return;
    // Read once per showing; Update does not follow an exit that moves afterwards.
    target_ = level->LevelExitPoint();
    GetGameObject()->SetActive(true);
}

void DoorDirectionController::Update()
{
    Engine::Transform* transform = GetTransform();
    const Engine::Vector3 p = transform->Position();
    // Yaw 0 looks along +z: a target 3 units away along +x gives atan2(3, 0), about 1.5708 rad,
    // times 57.29578 = 90 degrees. Height is ignored.
    const float yaw = std::atan2(target_.x - p.x, target_.z - p.z) * 57.29578f;
    Engine::Vector3 euler = transform->EulerAngles();
    euler.y = yaw;
    transform->SetEulerAngles(euler);
}

void DoorDirectionController::Release()
{
    if (!disposable_) return;
    // Emptying the member first makes a second or nested Release return at the check above.
    std::shared_ptr<Engine::CompositeDisposable> set = std::move(disposable_);
    set->Dispose();
}

void DoorDirectionController::OnDestroy() { Release(); }

} // namespace Brimrock::Character

BRIM_COMPONENT(Brimrock::Character::DoorDirectionController, "Brimrock.Character")
