/*
 * Runs the shop popup that offers packs holding a wanted currency. The popup takes the currency
 * type from its settings, matches the offered packs to its bundle cells by position, and gives
 * each cell that has a store item a settings object with the pack, sprite, item and purchase
 * callback. A click travels from the cell through that callback to the popup, then to the store,
 * and the result goes to the host's completion callback. Callbacks hold handles to cells and
 * popups, because a store answer can arrive after they are gone.
 */
#include "meta/kit/CurrencyPropose.h"

#include "engine/content/Serialization.h"
#include "engine/core/NumberText.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "meta/kit/ExtensionMethods.h"

#include <fmt/format.h>

#include <algorithm>

namespace Modules::Quillon::CurrencyPropose {

using namespace Engine;
using Corvel::CustomDebug;
using General::Services;

std::string CurrencyReward::UiRewardText() const { return ExtensionMethods::ToShortFormat(amount, false); }

// ---------------------------------------------------------------- settings

std::string CurrencyProposeSettings::FindHeaderText(const std::string& type) const
{
    // The first header listing the type wins, so the order of headerData matters when two list the
    // same one.
    for (const auto& header : headerData)
        if (std::find(header.types.begin(), header.types.end(), type) != header.types.end()) return header.text;
    return {};
}

std::shared_ptr<Sprite> CurrencyProposeSettings::FindProposeUiSprite(const std::string& id) const
{
    for (const auto& offered : proposeRewardData)
        if (offered.id == id) return offered.uiSprite;
    return nullptr;
}

// Keeps the order of rewardsData, which callers rely on to match pack i with bundle i. If A and C
// hold gold, B holds gems and all three are offered, "gold" gives A, C.
std::vector<RewardData> CurrencyProposeSettings::GetBankProposeRewardData(const std::string& type) const
{
    std::vector<RewardData> packs;
    for (const auto& pack : rewardsData) {
        const bool holds = std::any_of(pack.currencyData.begin(), pack.currencyData.end(),
                                       [&](const CurrencyReward& reward) { return reward.type == type; });
        const bool offered = std::any_of(proposeRewardData.begin(), proposeRewardData.end(),
                                         [&](const ProposeRewardData& p) { return p.id == pack.storeId; });
        if (holds && offered) packs.push_back(pack);
    }
    return packs;
}

std::optional<RewardData> CurrencyProposeSettings::GetRewardData(const std::string& storeId) const
{
    for (const auto& pack : rewardsData)
        if (pack.storeId == storeId) return pack;
    CustomDebug::Log(MissingRewardDataMessage + storeId);
    return std::nullopt;
}

// ---------------------------------------------------------------- cell

std::shared_ptr<General::IStoreManager> BaseShopCell::StoreManager()
{
    // Looked up on first need. A manager already set is kept, and an empty result is asked for
    // again on the next call.
    if (!storeManager) storeManager = Services::StoreManager();
    return storeManager;
}

void BaseShopCell::OnEnable()
{
    if (Button* b = buyButton.Get())
        buyListener_ = b->onClick.AddListener([this] {
            // Settings and item are read at the click, not when the listener is added, so a cell
            // may be enabled before Initialize or initialized again later. Without a purchase
            // callback the click does nothing.
            if (settings && settings->ProcessPurchase()) settings->ProcessPurchase()(StoreItem());
        });
}

void BaseShopCell::OnDisable()
{
    if (Button* b = buyButton.Get()) b->onClick.RemoveListener(buyListener_);
    buyListener_ = 0;
}

// The price subscription is not dropped in OnDisable, so a hidden cell still takes price updates
// until it is destroyed.
void BaseShopCell::OnDestroy() { StopListeningForPrice(); }

void BaseShopCell::Initialize(std::shared_ptr<IBaseShopCellSettings> cellSettings)
{
    settings = std::move(cellSettings);
    const StoreItemPtr item = StoreItem();

    // Consumables, and cells without an item, stay visible. A non-consumable hides once bought, a
    // subscription as soon as any subscription is active. Without a store nothing counts as owned.
    bool visible = true;
    if (item && !item->IsConsumable()) {
        auto store = StoreManager();
        if (item->IsNonConsumable()) visible = !(store && store->IsStoreItemPurchased(item));
        else if (item->IsSubscription()) visible = !(store && store->HasAnyActiveSubscription());
    }
    GetGameObject()->SetActive(visible);

    UpdatePrice();

    // Points into the settings object, which the `settings` member keeps alive, instead of copying
    // the pack.
    const std::optional<RewardData>* pack = settings ? &settings->GetRewardData() : nullptr;
    const bool hasPack = pack && pack->has_value();
    if (hasPack)
        for (const auto& reward : (*pack)->currencyData)
            for (const auto& slot : currencyIconsData)
                if (slot.type == reward.type)
                    if (Text* amount = slot.amount.Get()) amount->text = "+" + reward.UiRewardText();

    // Without an offered sprite the images keep the one they have.
    if (settings && settings->Sprite())
        for (const auto& handle : mainImages)
            if (Image* image = handle.Get()) image->sprite = settings->Sprite();

    // Slots are switched both on and off, so a cell initialized again with another pack shows the
    // right ones; without a pack they are all hidden.
    for (const auto& slot : currencyIconsData) {
        const bool holds = hasPack && std::any_of((*pack)->currencyData.begin(), (*pack)->currencyData.end(),
                                                  [&](const CurrencyReward& reward) { return reward.type == slot.type; });
        if (GameObject* root = slot.dataRoot.Get()) root->SetActive(holds);
    }
}

void BaseShopCell::StopListeningForPrice()
{
    // Disconnects from the store the token came from, even if `storeManager` has been replaced
    // since. With no connection, or a store that is gone, this just clears the fields.
    if (auto store = priceSource_.lock()) store->ItemDataReceived().Disconnect(priceToken_);
    priceSource_.reset();
    priceToken_ = 0;
}

void BaseShopCell::UpdatePrice()
{
    // Dropping the earlier connection first keeps a cell at one connection at most, however often
    // the price is refreshed.
    StopListeningForPrice();
    const StoreItemPtr item = StoreItem();
    if (!item) return;
    Text* cost = costText.Get();
    // A price the store has confirmed needs no further listening, so the method ends without
    // connecting.
    if (item->IsPriceActual()) {
        if (cost) cost->text = item->LocalizedPrice();
        return;
    }
    if (cost) cost->text = Invariant::ToString(item->TierPrice()) + "$";
    auto store = StoreManager();
    if (!store) return;
    priceSource_ = store;
    Handle<BaseShopCell> self(this);
    // UpdatePrice disconnects this very listener and connects anew if the price is still not
    // actual. Deliveries for other items are ignored.
    priceToken_ = store->ItemDataReceived().Connect([self](const StoreItemPtr& delivered) {
        BaseShopCell* cell = self.Get();
        if (cell && delivered && delivered == cell->StoreItem()) cell->UpdatePrice();
    });
}

// A missing slot and a slot without a root both give the default vector, so the caller cannot tell
// them from a real position there.
Vector3 BaseShopCell::GetIconPosition(const CurrencyReward& currencyReward) const
{
    for (const auto& slot : currencyIconsData)
        if (slot.type == currencyReward.type) {
            Transform* root = slot.root.Get();
            return root ? root->Position() : Vector3();
        }
    return Vector3();
}

void BaseShopCell::SetCurrencyCountProposed(bool isOne)
{
    if (GameObject* one = oneCurrencyProposalsRoot.Get()) one->SetActive(isOne);
    if (GameObject* two = twoCurrencyProposalsRoot.Get()) two->SetActive(!isOne);
}

// ---------------------------------------------------------------- popup

Signal<>& CurrencyProposePopup::OnExit()
{
    // One signal shared by all popups and created on first use; it has no arguments, so listeners
    // are not told which popup was closed.
    static Signal<> onExit;
    return onExit;
}

std::shared_ptr<General::IStoreManager> CurrencyProposePopup::StoreManager()
{
    if (!storeManager) storeManager = Services::StoreManager();
    return storeManager;
}

void CurrencyProposePopup::Awake()
{
    GetGameObject()->GetOrAddComponent<Canvas>();
    GetGameObject()->GetOrAddComponent<CanvasGroup>();
}

void CurrencyProposePopup::OnEnable()
{
    if (Button* b = closeButton.Get()) closeListener_ = b->onClick.AddListener([this] { CloseButton_OnClick(); });
}

void CurrencyProposePopup::OnDisable()
{
    if (Button* b = closeButton.Get()) b->onClick.RemoveListener(closeListener_);
    closeListener_ = 0;
}

void CurrencyProposePopup::Initialize(std::shared_ptr<ICurrencyProposeSettings> value)
{
    settings = std::move(value);
    // With null settings the method stops here, and the cells and their earlier settings stay as
    // they were.
    if (!settings) {
        CustomDebug::LogError("[CurrencyProposePopup] Initialize needs settings");
        return;
    }
    const std::string type = settings->CurrencyType();
    if (Text* header = headerText.Get()) header->text = settings->FindHeaderText(type);
    InitializeCells(type);
    const std::vector<RewardData> packs = settings->GetBankProposeRewardData(type);
    // Bounded by both sizes because this also runs when InitializeCells has refused a count
    // mismatch. A pack with one currency entry selects the single layout.
    for (std::size_t i = 0; i < bundles.size() && i < packs.size(); ++i)
        if (BaseShopCell* cell = bundles[i].Get()) cell->SetCurrencyCountProposed(packs[i].currencyData.size() == 1);
}

// None means no settings or a count mismatch: 3 packs for 4 bundles pair nothing rather than the
// first three. Without a store the pairs are still made, with null items.
std::optional<std::vector<CellPair>> CurrencyProposePopup::GetCells(const std::string& type)
{
    if (!settings) return std::nullopt;
    const std::vector<RewardData> packs = settings->GetBankProposeRewardData(type);
    if (packs.size() != bundles.size()) {
        // Two texts with placeholders of their own: {0} is the pack count in the second.
        CustomDebug::LogWarning(fmt::format(fmt::runtime(CountMismatchFirst), type, bundles.size()) +
                                fmt::format(fmt::runtime(CountMismatchSecond), packs.size()));
        return std::nullopt;
    }
    auto store = StoreManager();
    std::vector<CellPair> pairs;
    pairs.reserve(packs.size());
    for (std::size_t i = 0; i < packs.size(); ++i)
        pairs.push_back({bundles[i], store ? store->GetStoreItem(packs[i].storeId) : nullptr});
    return pairs;
}

void CurrencyProposePopup::InitializeCells(const std::string& type)
{
    auto paired = GetCells(type);
    // Replaced on failure too, so no pairs from an earlier type remain.
    cells = paired ? std::move(*paired) : std::vector<CellPair>{};
    if (!paired) {
        CustomDebug::LogError(CellsMissingMessage + type + "'");
        return;
    }
    Handle<CurrencyProposePopup> self(this);
    for (const CellPair& pair : cells) {
        BaseShopCell* cell = pair.cell.Get();
        // A cell skipped here is not initialized and keeps what it showed before.
        if (!cell || !pair.storeItem) continue;
        auto cellSettings = std::make_shared<BaseShopCellSettings>();
        cellSettings->rewardData = settings->GetRewardData(pair.storeItem->Identifier());
        cellSettings->sprite = settings->FindProposeUiSprite(pair.storeItem->Identifier());
        cellSettings->storeItem = pair.storeItem;
        // The cell owns this callback through its settings and may outlive the popup, hence the
        // handle.
        cellSettings->processPurchase = [self](const StoreItemPtr& item) {
            if (CurrencyProposePopup* popup = self.Get()) popup->ProcessPurchase(item);
        };
        cell->Initialize(cellSettings);
    }
}

void CurrencyProposePopup::ProcessPurchase(const StoreItemPtr& item)
{
    auto store = StoreManager();
    if (!store) {
        CustomDebug::LogWarning("[CurrencyProposePopup] No store is registered; nothing is bought");
        return;
    }
    // Shown before the purchase starts; the other way round, a store answering within the call
    // would leave the view on.
    if (GameObject* view = loadingView.Get()) view->SetActive(true);
    Handle<CurrencyProposePopup> self(this);
    // Shared ownership lets the result reach the host even if the popup has died or received other
    // settings meanwhile.
    std::shared_ptr<ICurrencyProposeSettings> host = settings;
    store->PurchaseItem(item, [self, host](const PurchaseItemResultPtr& result) {
        if (CurrencyProposePopup* popup = self.Get())
            if (GameObject* view = popup->loadingView.Get()) view->SetActive(false);
        // The host's answer is returned to the store; without a callback, false leaves the
        // purchase pending.
        if (host && host->OnPurchaseComplete()) return host->OnPurchaseComplete()(result);
        CustomDebug::LogWarning("[CurrencyProposePopup] No OnPurchaseComplete callback is set; the purchase stays pending");
        return false;
    });
}

void CurrencyProposePopup::OnShow()
{
    if (Animator* a = animator.Get()) {
        // The opposite trigger is cleared first, so a hide request not yet consumed cannot play
        // after the show. OnHide mirrors this.
        a->ResetTrigger(HideTrigger);
        a->SetTrigger(ShowTrigger);
    }
}

void CurrencyProposePopup::OnHide()
{
    if (Animator* a = animator.Get()) {
        a->ResetTrigger(ShowTrigger);
        a->SetTrigger(HideTrigger);
    }
}

void CurrencyProposePopup::CloseButton_OnClick()
{
    // Listeners run before the hide animation is triggered. Closing does not deactivate the object
    // here.
    OnExit().Emit();
    OnHide();
}

BRIM_COMPONENT(BaseShopCell, "Modules.Quillon.CurrencyPropose")
BRIM_COMPONENT(CurrencyProposePopup, "Modules.Quillon.CurrencyPropose")
BRIM_TYPE(CurrencyProposeSettings, "Modules.Quillon.CurrencyPropose")
BRIM_TYPE(BaseShopCellSettings, "Modules.Quillon.CurrencyPropose")

} // namespace Modules::Quillon::CurrencyPropose
