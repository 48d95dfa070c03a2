// The older hero upgrade popup: a hero shop item's model, name, description and level,
// with a stats panel whose buy button raises the saved level for soft currency. Laid out
// in the editor only; nothing opens it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/render/Camera.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/characters/records/Stats.h"
#include "ui/menu/kit/ShopSettings.h"
#include "ui/widgets/BuyButtonCommon.h"
#include "ui/widgets/ProgressBar.h"

#include <memory>

namespace Brimrock::Ui {

class StatsBar : public Engine::MonoBehaviour {
public:
    Engine::Handle<ProgressBar> bar;
    BRIM_FIELDS(bar)

    // The bar's ends at min and max and its progress at (current - min) / (max - min);
    // with equal ends the bar stays empty.
    void Initialize(float min, float max, float current);
};

class StatsUpgradePanel : public Engine::MonoBehaviour {
public:
    static constexpr const char* UpgradeLevelLabel = "upgrade to power level ";
    static constexpr const char* MaxLevelLabel = "max level reached";

    Engine::Handle<StatsBar> barHp;
    Engine::Handle<StatsBar> barAtk;
    Engine::Handle<StatsBar> barAtkSpeed;
    Engine::Handle<StatsBar> barMovementSpeed;
    Engine::Handle<BuyButtonCommon> upgradeButton;
    Engine::Handle<Engine::Text> nextLevelLabel;
    Engine::Handle<Engine::Text> nextLevelLabelLocked;
    int currentUpgradePrice = 0;

    BRIM_FIELDS(barHp, barAtk, barAtkSpeed, barMovementSpeed, upgradeButton, nextLevelLabel, nextLevelLabelLocked,
                currentUpgradePrice)

    Engine::Signal<>& OnItemUpgraded() { return onItemUpgraded; }

    void Initialize(const Character::Stats& baseStats, const Character::Stats& statsByLevel, int currentLevel,
                    int maxLevel, int currentUpgradePrice);
    // The upgrade is possible: the currency covers the price and a level is left.
    bool CanUpgrade() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void UpgradeClick();

    Engine::Signal<> onItemUpgraded;
    Engine::SignalToken clickToken = 0;
    bool listening = false;
    int currentLevel = 0;
    int maxLevel = 0;
};

class HeroUpgradePopup : public Engine::MonoBehaviour {
public:
    static constexpr const char* LevelText = "Level ";

    Engine::Handle<Engine::Transform> heroRoot;
    Engine::Handle<Engine::Text> heroName;
    Engine::Handle<Engine::Text> heroDescription;
    Engine::Handle<Engine::Text> levelNumber;
    Engine::Handle<Engine::Button> selectButton;
    Engine::Handle<Engine::Button> backButton;
    Engine::Handle<StatsUpgradePanel> statsPanel;
    Engine::Handle<Engine::Camera> itemCamera;

    BRIM_FIELDS(heroRoot, heroName, heroDescription, levelNumber, selectButton, backButton, statsPanel, itemCamera)

    void Initialize(std::shared_ptr<IHeroPopupSettings> settings);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Fill();
    void FillModel(const std::string& itemId);
    void Upgraded();

    std::shared_ptr<IHeroPopupSettings> heroPopupSettings;
    Engine::UiListenerId selectListener = 0;
    Engine::UiListenerId backListener = 0;
    Engine::SignalToken upgradedToken = 0;
    bool listening = false;
};

} // namespace Brimrock::Ui
