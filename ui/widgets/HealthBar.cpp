#include "ui/widgets/HealthBar.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "game/services/core/IPrefsService.h"
#include "game/services/core/PrefsKeys.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::HealthBar;
BRIM_COMPONENT(HealthBar, "Brimrock.Ui")

namespace Brimrock::Ui {

void HealthBar::Initialize(int health, Character::ICharacterManager* character)
{
    manager = character;
    initHealth = currentHealth = health;
    auto prefs = Services::ServicesHub::Instance().PrefsService();
    SetBarActive(prefs->GetBool(Services::PrefsKeys::Ua::AreHealthBarsEnabled, false), true);
}

void HealthBar::SetBarActive(bool isActive, bool globalActivity)
{
    if (Engine::Transform* visible = root.Get()) visible->GetGameObject()->SetActive(isActive);
    if (globalActivity) isBarActive = isActive;
}

} // namespace Brimrock::Ui
