// The owner of a character's health bar, on the character's root object: it makes the
// bar from the common template of the character's kind under the skin's health-bar
// root, adds a bullet bar under it when asked, and keeps an enemy's bar object inactive
// until the next enemies-spawned event.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "game/characters/IHealthBarHandler.h"
#include "ui/widgets/HealthBar.h"

#include <memory>
#include <string>

namespace Brimrock::Character {
class ICharacterManager;
class ISkinHandler;
} // namespace Brimrock::Character
namespace Brimrock::Level {
class IAssetServices;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Ui {

class BulletBar;

enum class CharacterType : int { None = 0, Hero = 1, Enemy = 2 };

class HealthBarHandler : public Engine::MonoBehaviour, public Character::IHealthBarHandler {
public:
    // Template paths of the two kinds ("Prefabs/Common/" + name).
    static constexpr const char* EnemyHealthBarPath = "Prefabs/Common/EnemyHealthBar";
    static constexpr const char* HeroHealthBarPath = "Prefabs/Common/HeroHealthBar";
    static constexpr const char* BulletBarPath = "Prefabs/Common/Common_BulletBar";

    void Initialize(CharacterType type, Character::ISkinHandler* skinHandler, int initHealth,
                    Character::ICharacterManager* manager, const std::shared_ptr<Level::IAssetServices>& assetServices,
                    std::shared_ptr<Services::Events::IEventsService> eventsService, bool isShowBulletBar);
    // Switches the bar on and shows it, or only hides it.
    void Show(bool isShow) override;
    void SetBarActive(bool isActive, bool globalActivity) override;
    // The bar made by Initialize; null before or when its template was missing.
    HealthBar* GetHealthBar() const { return healthBar.Get(); }

    void OnDisable() override;

private:
    void StopWaitingForSpawn();

    Engine::Handle<HealthBar> healthBar;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
    bool waitingForSpawn = false;
};

} // namespace Brimrock::Ui
