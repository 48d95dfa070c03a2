/*
 * Builds a character's health bar from a prefab, adds a bullet bar where asked, and passes later
 * show and hide requests on to the health bar. Initialize must run first, as it makes the bar and
 * stores the event bus; until then Show and SetBarActive find no bar and do nothing. An enemy's
 * bar is kept inactive until the next spawn event.
 */
#include "ui/widgets/HealthBarHandler.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "framework/common/CustomDebug.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/events/IEventsService.h"
#include "ui/widgets/BulletBar.h"

using Brimrock::Ui::HealthBarHandler;
BRIM_COMPONENT(HealthBarHandler, "Brimrock.Ui", .Implements<Brimrock::Character::IHealthBarHandler>())

namespace Brimrock::Ui {

namespace {

// A copy of the template at `path` under `parent`, and its component T. Stands for the
// in-level UI asset service until the asset services carry it: a missing template logs
// an error naming the path and gives null.
template <class T>
T* InstantiateUi(const char* path, Engine::Transform* parent)
{
    T* original = Engine::Resources::Load<T>(path);
    if (!original) {
        Corvel::CustomDebug::LogError(std::string("No UI template at '") + path + "'");
        return nullptr;
    }
    return Engine::Instantiate(original, parent);
}

} // namespace

void HealthBarHandler::Initialize(CharacterType type, Character::ISkinHandler* skinHandler, int initHealth,
                                  Character::ICharacterManager* manager,
                                  const std::shared_ptr<Level::IAssetServices>& /*assetServices*/,
                                  std::shared_ptr<Services::Events::IEventsService> events, bool isShowBulletBar)
{
    eventsService = std::move(events);
    const char* path = type == CharacterType::Enemy ? EnemyHealthBarPath : HeroHealthBarPath;
    // The parent is the skin's health bar root, or this object's own transform when there is no
    // skin handler or it gives none.
    Engine::Transform* parent = skinHandler ? skinHandler->HealthBarRoot() : nullptr;
    HealthBar* bar = InstantiateUi<HealthBar>(path, parent ? parent : GetTransform());
    healthBar = bar;
    if (!bar) return;
    bar->Initialize(initHealth, manager);

    if (isShowBulletBar) {
        Engine::Transform* anchor = bar->BulletBarRoot();
        if (BulletBar* bullets = InstantiateUi<BulletBar>(BulletBarPath, anchor ? anchor : bar->GetTransform()))
            bullets->Initialize(manager);
    }

    if (type == CharacterType::Enemy) {
        // The whole bar object is switched off, not just its root, so showing the root through
        // Show does not reveal it before the spawn.
        bar->GetGameObject()->SetActive(false);
        waitingForSpawn = true;
        eventsService->CharacterEvents().OnEnemiesSpawned().Add(
            Services::Events::ListenerId::Of(this), [this](Engine::Object*) {
                if (HealthBar* spawned = healthBar.Get()) spawned->GetGameObject()->SetActive(true);
                StopWaitingForSpawn();
            });
    }
}

void HealthBarHandler::Show(bool isShow)
{
    // Both arguments are isShow, so Show(true) also turns the master switch on, while Show(false)
    // hides the root and leaves the switch as it was.
    if (HealthBar* bar = healthBar.Get()) bar->SetBarActive(isShow, isShow);
}

void HealthBarHandler::SetBarActive(bool isActive, bool globalActivity)
{
    if (HealthBar* bar = healthBar.Get()) bar->SetBarActive(isActive, globalActivity);
}

void HealthBarHandler::OnDisable() { StopWaitingForSpawn(); }

void HealthBarHandler::StopWaitingForSpawn()
{
    // The flag makes the removal run once, whether the spawn event or OnDisable comes first.
    if (!waitingForSpawn || !eventsService) return;
    waitingForSpawn = false;
    eventsService->CharacterEvents().OnEnemiesSpawned().Remove(Services::Events::ListenerId::Of(this));
}

} // namespace Brimrock::Ui
