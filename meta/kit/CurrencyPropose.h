// The kit's currency offer: a small shop of the packs of one currency, each pack a store
// product that grants one or two currencies. The popup pairs its pre-placed cells with
// the packs the caller's settings offer, shows the store's prices, buys a pack through
// the store and hands the result back to the caller, who grants the currency.
//
//   auto settings = std::make_shared<CurrencyProposeSettings>();
//   settings->currencyType = "gems";
//   settings->rewardsData = {...};          // every pack known
//   settings->proposeRewardData = {...};    // the packs that may be offered, with sprites
//   settings->onPurchaseComplete = [](const PurchaseItemResultPtr& r) { ...; return true; };
//   popup->Initialize(settings);
//   popup->OnShow();
//
// The number of offered packs must equal the number of cells, or no cell is filled.
// Main thread; the store answers on it too.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/startup/ModuleContracts.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Quillon::CurrencyPropose {

using InAppPurchase::PurchaseItemResultPtr;
using InAppPurchase::StoreItemPtr;

struct CurrencyReward {
    // The currency's id.
    std::string type;
    float amount = 0.0f;
    BRIM_FIELDS(type, amount)

    // The amount in short form (1500 -> "1.5K").
    std::string UiRewardText() const;
};

// The content of one pack.
struct RewardData {
    std::string storeId;
    std::vector<CurrencyReward> currencyData;
    BRIM_FIELDS(storeId, currencyData)
};

struct HeaderData {
    std::string text;
    // The currencies the text serves.
    std::vector<std::string> types;
    BRIM_FIELDS(text, types)
};

struct ProposeRewardData {
    // The store item's identifier.
    std::string id;
    std::shared_ptr<Engine::Sprite> uiSprite;
    BRIM_FIELDS(id, uiSprite)
};

class ICurrencyProposeSettings {
public:
    virtual ~ICurrencyProposeSettings() = default;
    // Hears every purchase's end; its answer goes back to the store (true: finish now).
    virtual const InAppPurchase::PurchaseItemCallback& OnPurchaseComplete() const = 0;
    virtual const std::string& CurrencyType() const = 0;
    // For the caller's own filtering; the popup does not read it.
    virtual const std::vector<std::string>& ExcludedCurrencyTypes() const = 0;
    virtual void SetExcludedCurrencyTypes(std::vector<std::string> value) = 0;
    // The text of the first header that serves the type; empty when none does.
    virtual std::string FindHeaderText(const std::string& type) const = 0;
    // The sprite of the first offered pack with that id; none when there is none.
    virtual std::shared_ptr<Engine::Sprite> FindProposeUiSprite(const std::string& id) const = 0;
    // Every known pack, in list order, that holds the currency and is offered.
    virtual std::vector<RewardData> GetBankProposeRewardData(const std::string& type) const = 0;
    // The first pack with that store id; none, with an information line, when there is none.
    virtual std::optional<RewardData> GetRewardData(const std::string& storeId) const = 0;
};

class CurrencyProposeSettings : public Engine::Object, public ICurrencyProposeSettings {
public:
    static constexpr const char* MissingRewardDataMessage = "Cannot find reward data. Store id : ";

    InAppPurchase::PurchaseItemCallback onPurchaseComplete;
    std::string currencyType;
    std::vector<std::string> excludedCurrencyTypes;
    std::vector<HeaderData> headerData;
    std::vector<ProposeRewardData> proposeRewardData;
    std::vector<RewardData> rewardsData;

    const InAppPurchase::PurchaseItemCallback& OnPurchaseComplete() const override { return onPurchaseComplete; }
    const std::string& CurrencyType() const override { return currencyType; }
    const std::vector<std::string>& ExcludedCurrencyTypes() const override { return excludedCurrencyTypes; }
    void SetExcludedCurrencyTypes(std::vector<std::string> value) override { excludedCurrencyTypes = std::move(value); }
    std::string FindHeaderText(const std::string& type) const override;
    std::shared_ptr<Engine::Sprite> FindProposeUiSprite(const std::string& id) const override;
    std::vector<RewardData> GetBankProposeRewardData(const std::string& type) const override;
    std::optional<RewardData> GetRewardData(const std::string& storeId) const override;
};

// What a cell is filled with.
class IBaseShopCellSettings {
public:
    virtual ~IBaseShopCellSettings() = default;
    virtual const std::function<void(const StoreItemPtr&)>& ProcessPurchase() const = 0;
    virtual const std::optional<RewardData>& GetRewardData() const = 0;
    virtual const std::shared_ptr<Engine::Sprite>& Sprite() const = 0;
    virtual const StoreItemPtr& StoreItem() const = 0;
};

class BaseShopCellSettings : public Engine::Object, public IBaseShopCellSettings {
public:
    std::function<void(const StoreItemPtr&)> processPurchase;
    std::optional<RewardData> rewardData;
    std::shared_ptr<Engine::Sprite> sprite;
    StoreItemPtr storeItem;

    const std::function<void(const StoreItemPtr&)>& ProcessPurchase() const override { return processPurchase; }
    const std::optional<RewardData>& GetRewardData() const override { return rewardData; }
    const std::shared_ptr<Engine::Sprite>& Sprite() const override { return sprite; }
    const StoreItemPtr& StoreItem() const override { return storeItem; }
};

class IShopMenuCell {
public:
    virtual ~IShopMenuCell() = default;
    virtual StoreItemPtr StoreItem() const = 0;
    virtual void Initialize(std::shared_ptr<IBaseShopCellSettings> settings) = 0;
};

// One currency's slot on a cell.
struct CurrencyIconData {
    std::string type;
    Engine::Handle<Engine::Text> amount;
    // Shown when the pack holds that currency.
    Engine::Handle<Engine::GameObject> dataRoot;
    // Where the currency's icon sits.
    Engine::Handle<Engine::Transform> root;
    BRIM_FIELDS(type, amount, dataRoot, root)
};

class BaseShopCell : public Engine::MonoBehaviour, public IShopMenuCell {
public:
    static constexpr const char* TierPriceFormat = "{0}$";

    Engine::Handle<Engine::Button> buyButton;
    Engine::Handle<Engine::Text> costText;
    std::vector<Engine::Handle<Engine::Image>> mainImages;
    std::vector<CurrencyIconData> currencyIconsData;
    Engine::Handle<Engine::GameObject> oneCurrencyProposalsRoot;
    Engine::Handle<Engine::GameObject> twoCurrencyProposalsRoot;
    BRIM_FIELDS(buyButton, costText, mainImages, currencyIconsData, oneCurrencyProposalsRoot, twoCurrencyProposalsRoot)

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    StoreItemPtr StoreItem() const override { return settings ? settings->StoreItem() : nullptr; }
    void Initialize(std::shared_ptr<IBaseShopCellSettings> cellSettings) override;
    // World position of the first slot of the reward's currency; zero when none.
    Engine::Vector3 GetIconPosition(const CurrencyReward& currencyReward) const;
    void SetCurrencyCountProposed(bool isOne);

    const std::shared_ptr<IBaseShopCellSettings>& Settings() const { return settings; }

protected:
    std::shared_ptr<General::IStoreManager> StoreManager();
    void UpdatePrice();
    void StopListeningForPrice();

    std::shared_ptr<IBaseShopCellSettings> settings;
    std::shared_ptr<General::IStoreManager> storeManager;

private:
    Engine::UiListenerId buyListener_ = 0;
    std::weak_ptr<General::IStoreManager> priceSource_;
    Engine::SignalToken priceToken_ = 0;
};

// A cell and the store item it offers (none when the catalogue lacks the pack).
struct CellPair {
    Engine::Handle<BaseShopCell> cell;
    StoreItemPtr storeItem;
};

// Needs a canvas and a canvas group on its object; it adds them when they are missing.
class CurrencyProposePopup : public Engine::MonoBehaviour {
public:
    static constexpr const char* ShowTrigger = "show";
    static constexpr const char* HideTrigger = "hide";
    static constexpr const char* CountMismatchFirst = "Bundles '{0}' count {1} ";
    static constexpr const char* CountMismatchSecond = "and reward data {0} not euqals. Force hide screen.";
    static constexpr const char* CellsMissingMessage = "Cells is null. Not initialized '";

    // Raised by the close button of any currency offer, before its hide.
    static Engine::Signal<>& OnExit();

    Engine::Handle<Engine::Animator> animator;
    std::vector<Engine::Handle<BaseShopCell>> bundles;
    Engine::Handle<Engine::Button> closeButton;
    Engine::Handle<Engine::Text> headerText;
    Engine::Handle<Engine::GameObject> loadingView;
    BRIM_FIELDS(animator, bundles, closeButton, headerText, loadingView)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Keeps the settings and sets the popup up for their currency.
    virtual void Initialize(std::shared_ptr<ICurrencyProposeSettings> settings);
    virtual void OnShow();
    virtual void OnHide();
    // The cells paired with the store items of the offered packs, in order; none when the
    // counts differ.
    std::optional<std::vector<CellPair>> GetCells(const std::string& type);

    const std::vector<CellPair>& Cells() const { return cells; }

protected:
    std::shared_ptr<General::IStoreManager> StoreManager();
    void InitializeCells(const std::string& type);
    // The cells' purchase step: the loading view until the store answers.
    void ProcessPurchase(const StoreItemPtr& item);
    void CloseButton_OnClick();

    std::vector<CellPair> cells;
    std::shared_ptr<ICurrencyProposeSettings> settings;
    std::shared_ptr<General::IStoreManager> storeManager;

private:
    Engine::UiListenerId closeListener_ = 0;
};

// A screen that may offer currency.
class ICurrencyProposingScreen {
public:
    virtual ~ICurrencyProposingScreen() = default;
    virtual bool ShouldShowCurrencyPropose() const = 0;
    virtual std::function<std::shared_ptr<ICurrencyProposeSettings>(const std::string& currencyType)>
    GetCurrencyProposeSettings() const = 0;
};

} // namespace Modules::Quillon::CurrencyPropose
