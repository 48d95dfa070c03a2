// The health-bar parts of the asset services' assembly (game/level/assets/
// CharacterAssembly.h): the interface's health-bar handler on each hero's and enemy's
// root. Registered once at start-up by every program that links this library; a program
// without it builds its characters without bars.
#include "game/characters/ICharacterManager.h"
#include "game/characters/IStatsHandler.h"
#include "game/level/assets/CharacterAssembly.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/widgets/HealthBarHandler.h"

namespace Brimrock::Composition {

namespace {

using Level::CharacterAssembly;
using Level::EnemyAssembly;
using Level::EnemyPart;
using Level::HeroAssembly;
using Level::HeroPart;

Engine::Component* BuildHealthBar(Engine::GameObject* root, Character::ICharacterManager* manager, Ui::CharacterType type,
                                  bool showBulletBar)
{
    if (!root || !manager) return nullptr;
    auto& hub = Services::ServicesHub::Instance();
    Character::IStatsHandler* stats = manager->StatsHandler();
    auto* handler = root->AddComponent<Ui::HealthBarHandler>();
    handler->Initialize(type, manager->SkinHandler(), stats ? stats->Health() : 0, manager, hub.AssetServices(),
                        hub.EventsService(), showBulletBar);
    return handler;
}

const bool healthBarPartsRegistered = [] {
    CharacterAssembly::Register(EnemyPart::HealthBar, [](EnemyAssembly& a) {
        return BuildHealthBar(a.root, a.manager, Ui::CharacterType::Enemy, false);
    });
    CharacterAssembly::Register(HeroPart::HealthBar, [](HeroAssembly& a) {
        return BuildHealthBar(a.root, a.manager, Ui::CharacterType::Hero, a.showBulletBar);
    });
    return true;
}();

} // namespace

} // namespace Brimrock::Composition
