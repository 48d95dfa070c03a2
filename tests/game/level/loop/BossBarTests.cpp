// The boss bar of the in-run layout during a live level.
#include "tests/game/level/loop/LevelFixture.h"

#include "engine/core/GameObject.h"
#include "ui/widgets/BossHealthBarHandler.h"

using namespace LevelTest;

namespace {

class BossBar : public LevelFixture {};

TEST_F(BossBar, AWaveOfALiveLevelHidesTheBossBarAndClearsItsSwitch)
{
    Engine::GameObject* layout = Engine::GameObject::Create("BossLayout");
    // The layout is inactive while the handler is added and filled in, so it first wakes with its
    // bar root and switch already set.
    layout->SetActive(false);
    Engine::GameObject* barRoot = Engine::GameObject::Create("BossBar");
    auto* boss = layout->AddComponent<Brimrock::Ui::BossHealthBarHandler>();
    boss->uiBarRoot = barRoot;
    boss->isBarEnabled = true;
    layout->SetActive(true);

    ASSERT_NE(StartLevelAndFirstRoom(), nullptr);
    // Shown again after the level has started, so that the wave alone can account for the bar
    // being hidden.
    barRoot->SetActive(true);
    Events().CharacterEvents().SpawnedEnemies(nullptr);
    EXPECT_FALSE(barRoot->ActiveSelf());
    EXPECT_FALSE(boss->IsBarEnabled());
}

} // namespace
