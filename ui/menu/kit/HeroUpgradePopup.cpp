/*
 * Shows one hero's model, texts, level and stats, and lets the player pay to raise the level.
 * Initialize stores the settings and Fill copies what they hold into the views. A click on the buy
 * button goes to the stats panel, which checks the price, spends the currency and emits a signal;
 * the popup answers by passing the item id to the settings' callback and filling itself again.
 * Levels count from zero in the code and from one in the labels. Both components listen to their
 * buttons only between OnEnable and OnDisable.
 */
#include "ui/menu/kit/HeroUpgradePopup.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/presentation/SkinHandler.h"

#include <algorithm>
#include "ui/menu/kit/internal/KitParts.h"

namespace Brimrock::Ui {

using namespace Internal;

namespace {

// Goes depth first through the transform and everything below it; the transform must not be null.
void SetLayerRecursively(Engine::Transform* transform, int layer)
{
    transform->GetGameObject()->SetLayer(layer);
    for (Engine::Transform* child : transform->Children()) SetLayerRecursively(child, layer);
}

} // namespace

void StatsBar::Initialize(float min, float max, float current)
{
    ProgressBar* target = bar.Get();
    if (!target) return;
    target->SetMinProgressValue(min);
    target->SetMaxProgressValue(max);
    // A stat that does not grow with the level has no range to show.
    target->SetProgress(max == min ? 0.0f : (current - min) / (max - min));
}

void StatsUpgradePanel::Initialize(const Character::Stats& baseStats, const Character::Stats& statsByLevel, int level,
                                   int levels, int price)
{
    // These three are kept because CanUpgrade and later clicks read them, and they must be set
    // before the button asks CanUpgrade below.
    currentLevel = level;
    maxLevel = levels;
    currentUpgradePrice = price;
    // With 10 levels the last level is 9, and there both lines multiply by 8, so the bars are
    // full. A stat of base 100 growing by 10 stands at level 5 at 140 between 100 and 180, which
    // is a progress of 0.5.
    const Character::Stats current = baseStats + statsByLevel * static_cast<float>(currentLevel - 1);
    const Character::Stats top = baseStats + statsByLevel * static_cast<float>(maxLevel - 2);
    auto fill = [](const Engine::Handle<StatsBar>& bar, float base, float topValue, float value) {
        if (StatsBar* target = bar.Get()) target->Initialize(base, topValue, value);
    };
    fill(barHp, static_cast<float>(baseStats.hp), static_cast<float>(top.hp), static_cast<float>(current.hp));
    fill(barAtk, static_cast<float>(baseStats.atk), static_cast<float>(top.atk), static_cast<float>(current.atk));
    fill(barAtkSpeed, baseStats.atkSpeed, top.atkSpeed, current.atkSpeed);
    fill(barMovementSpeed, baseStats.movementSpeed, top.movementSpeed, current.movementSpeed);
    if (BuyButtonCommon* button = upgradeButton.Get()) button->Initialize(currentUpgradePrice, CanUpgrade());
    // Two is added because the next level is one further and labels count from one: level 0, shown
    // as "Level 1", offers power level 2.
    const std::string next = UpgradeLevelLabel + std::to_string(currentLevel + 2);
    SetText(nextLevelLabel, next);
    SetText(nextLevelLabelLocked, currentLevel < maxLevel - 1 ? next : std::string(MaxLevelLabel));
}

// A balance equal to the price is enough. With 10 levels, level 8 can still be raised and level 9
// cannot.
bool StatsUpgradePanel::CanUpgrade() const
{
    return SoftCurrency() >= currentUpgradePrice && currentLevel < maxLevel - 1;
}

void StatsUpgradePanel::OnEnable()
{
    // The flag, not the token's value, tells OnDisable whether there is a connection to end.
    if (BuyButtonCommon* button = upgradeButton.Get()) {
        clickToken = button->OnClick().Connect([this] { UpgradeClick(); });
        listening = true;
    }
}

void StatsUpgradePanel::OnDisable()
{
    if (BuyButtonCommon* button = upgradeButton.Get(); button && listening) button->OnClick().Disconnect(clickToken);
    listening = false;
}

void StatsUpgradePanel::UpgradeClick()
{
    // The buy button takes clicks also while it shows the purchase as impossible; such a
    // click would drive the currency below zero or the level past the last one.
    if (!CanUpgrade()) return;
    // Spending comes before the signal because the signal leads back to Initialize, which replaces
    // the price with the next level's and sets the button by the balance left.
    SpendSoftCurrency(currentUpgradePrice);
    onItemUpgraded.Emit();
}

void HeroUpgradePopup::Initialize(std::shared_ptr<IHeroPopupSettings> settings)
{
    heroPopupSettings = std::move(settings);
    if (Engine::Camera* camera = itemCamera.Get())
        if (auto* scaler = GetComponentInParent<Engine::CanvasScaler>())
            if (auto* rect = scaler->GetGameObject()->GetComponent<Engine::RectTransform>()) {
                // The camera's view size follows the ratio of the reference height to the real
                // one: 1920 over 2400 gives a factor of 0.8. A height of zero would divide by
                // zero, so it leaves the camera as it is.
                const float height = rect->GetRect().height;
                if (height > 0.0f) camera->orthographicSize *= scaler->referenceResolution.y / height;
            }
    Fill();
}

// Runs after Initialize and again after each upgrade, so it reads everything anew and keeps no
// values of its own. Without settings or hero info the views stay as they are.
void HeroUpgradePopup::Fill()
{
    if (!heroPopupSettings) return;
    const std::shared_ptr<Data::HeroShopItemInfo>& info = heroPopupSettings->HeroInfo();
    if (!info) return;
    const std::string id = info->ItemId();
    FillModel(id);
    SetText(heroName, info->itemName);
    SetText(heroDescription, info->description);
    // The level is asked for by item id on every fill, which is how a raised level reaches the
    // labels and the panel.
    const int level = heroPopupSettings->GetPersistentDataFunc()(id).level;
    SetText(levelNumber, LevelText + std::to_string(level + 1));
    int price = 0;
    // The index is held within the list: with 5 costs, level 7 takes the last one, at index 4. An
    // empty list has no valid index, so it is logged and the price stays 0.
    if (info->upgradeCostByLevel.empty())
        Engine::Debug::LogError("The hero shop item '" + id + "' has no upgrade costs", this);
    else
        price = info->upgradeCostByLevel[static_cast<std::size_t>(
            std::clamp(level, 0, static_cast<int>(info->upgradeCostByLevel.size()) - 1))];
    if (StatsUpgradePanel* panel = statsPanel.Get())
        panel->Initialize(heroPopupSettings->GetBaseStats()(id), info->statsIncreaseValue, level, info->maxLevel, price);
}

void HeroUpgradePopup::FillModel(const std::string& itemId)
{
    Engine::Transform* root = heroRoot.Get();
    if (!root) return;
    // The loop walks a copy of the child list, so destroying the children cannot disturb the
    // iteration.
    for (Engine::Transform* child : std::vector<Engine::Transform*>(root->Children()))
        Engine::Destroy(child->GetGameObject());
    Corvel::AssetLink link = heroPopupSettings->HeroInfo()->model.link;
    auto* model = dynamic_cast<Engine::GameObject*>(link.GetAsset());
    if (!model) {
        Engine::Debug::LogError("The hero model of '" + itemId + "' is not a scene object: " + link.ToString(), this);
        // The link is unloaded on this path too, since GetAsset has already been called on it.
        link.Unload();
        return;
    }
    Engine::GameObject* copy = Engine::Instantiate(model, root, false);
    heroPopupSettings->InitializeSkin()(itemId, copy->GetComponentInChildren<Character::Skins::SkinHandler>(true));
    // Unload waits until the copy is made and its skin is set up, because the model being copied
    // is the link's asset.
    link.Unload();
    // The copy takes the layer of the root it hangs under, whatever layers the asset was saved
    // with.
    SetLayerRecursively(copy->GetTransform(), root->GetGameObject()->Layer());
}

void HeroUpgradePopup::Upgraded()
{
    if (!heroPopupSettings || !heroPopupSettings->HeroInfo()) return;
    // The callback must run before Fill, which asks for the saved level again.
    heroPopupSettings->OnItemUpgraded()(heroPopupSettings->HeroInfo()->ItemId());
    Fill();
}

void HeroUpgradePopup::OnEnable()
{
    if (Engine::Button* select = selectButton.Get())
        selectListener = select->onClick.AddListener([this] {
            // The settings are looked up at the click, not when the listener is added, so OnEnable
            // may run before Initialize.
            if (heroPopupSettings && heroPopupSettings->HeroInfo())
                heroPopupSettings->OnItemSelected()(heroPopupSettings->HeroInfo()->ItemId());
        });
    if (Engine::Button* back = backButton.Get()) backListener = back->onClick.AddListener([] {});
    if (StatsUpgradePanel* panel = statsPanel.Get()) {
        upgradedToken = panel->OnItemUpgraded().Connect([this] { Upgraded(); });
        listening = true;
    }
}

void HeroUpgradePopup::OnDisable()
{
    if (Engine::Button* select = selectButton.Get(); select && selectListener) select->onClick.RemoveListener(selectListener);
    if (Engine::Button* back = backButton.Get(); back && backListener) back->onClick.RemoveListener(backListener);
    if (StatsUpgradePanel* panel = statsPanel.Get(); panel && listening) panel->OnItemUpgraded().Disconnect(upgradedToken);
    // Zero stands for no listener, so a second OnDisable removes nothing.
    selectListener = backListener = 0;
    listening = false;
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::StatsBar, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::StatsUpgradePanel, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::HeroUpgradePopup, "Brimrock.Ui")
