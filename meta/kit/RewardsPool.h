// The rewards pool: which content item a game hands out next. Designers fill named lists
// of content-item ids in the order they want them given; a caller draws on behalf of a
// "meta" (a free key naming the place that asks). A meta keeps one reserved reward and
// gets it again until it is taken; received, switched-off, skipped and premium entries
// are passed over; a list that runs dry has its skip marks cleared, then other metas'
// reservations released; with several lists a meta goes on with the list after the one
// it drew from last. All of that state is one record in the data-state service
// ("prize_pool.saved_data"), saved on every change. Main thread.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "framework/common/OrderedMap.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Corvel {
class IDataStateService;
}

namespace Modules::Quillon::ContentDatabase {
class IContentDatabase;
}

namespace Modules::Quillon::RewardsPool {

// One entry of a list.
struct RewardInfo {
    std::string id;
    // An inactive entry is never drawn.
    bool isActive = true;
    BRIM_FIELDS(id, isActive)

    const std::string& Id() const { return id; }
    bool IsActive() const { return isActive; }
    friend bool operator==(const RewardInfo&, const RewardInfo&) = default;
};

// Per pool name, for gallery screens; the pool itself never reads them.
struct PoolSettings {
    int order = 0;
    int unlockPrice = 0;
    bool isVisibleInGallery = false;
    bool isPurchasableInGallery = false;
    bool isItemsSelectable = false;
    std::shared_ptr<Engine::Sprite> icon;
    BRIM_FIELDS(order, unlockPrice, isVisibleInGallery, isPurchasableInGallery, isItemsSelectable, icon)

    int Order() const { return order; }
    int UnlockPrice() const { return unlockPrice; }
    bool IsVisibleInGallery() const { return isVisibleInGallery; }
    bool IsPurchasableInGallery() const { return isPurchasableInGallery; }
    bool IsItemsSelectable() const { return isItemsSelectable; }
    const std::shared_ptr<Engine::Sprite>& Icon() const { return icon; }
};

// The saved record: one JSON object of five members in this order: "reserved" (meta ->
// reward id), "selected" (meta -> item id), "received" (ids in marking order, repeats
// kept), "skipped" (ids), "loops" (meta -> index of the list drawn from last).
struct RewardsPoolSavedData {
    Corvel::OrderedMap<std::string, std::string> reserved;
    Corvel::OrderedMap<std::string, std::string> selected;
    std::vector<std::string> received;
    std::vector<std::string> skipped;
    Corvel::OrderedMap<std::string, int> loops;

    std::optional<std::string> GetReservedReward(const std::string& meta) const;
    // The first meta, in the record's order, that holds the id.
    std::optional<std::string> GetReservedMeta(const std::string& rewardId) const;
    std::optional<std::string> GetSelectedItem(const std::string& meta) const;
    // -1 when the meta has none.
    int GetCurrentLoop(const std::string& meta) const;

    // A member of the wrong kind (or an element of one) is left out with a warning in the
    // context; the rest is kept.
    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    // The record's stored text: compact JSON, members in the order above.
    std::string ToJson() const;
    bool operator==(const RewardsPoolSavedData&) const = default;
};

class IRewardsPool {
public:
    using RewardsMap = std::map<std::string, std::vector<RewardInfo>>;
    using PoolsSettingsMap = std::map<std::string, PoolSettings>;
    using Draws = std::vector<std::optional<RewardInfo>>;

    static constexpr int InitQueueOrder = 700;

    virtual ~IRewardsPool() = default;
    // The override when one is set, else the editor's lists.
    virtual const RewardsMap& Rewards() const = 0;
    virtual const PoolsSettingsMap& PoolsList() const = 0;
    virtual const std::vector<std::string>& InitiallyOpenedRewardsIds() const = 0;
    // Per name in order, the list's received entries in list order (an entry in two lists
    // comes twice). KeyNotFoundException for a name the map lacks.
    virtual std::vector<RewardInfo> GetReceivedRewards(const std::vector<std::string>& listNames) = 0;
    // One draw per meta: the first over every list, the others from the list the first
    // drew from; with dontReserve no returned entry stays reserved. None without metas or
    // lists; every slot empty when the first meta gets nothing.
    virtual std::optional<Draws> GetNextRewards(const std::vector<std::string>& listNames, bool dontReserve,
                                                const std::vector<std::string>& metas) = 0;
    virtual std::optional<RewardInfo> GetNextReward(const std::string& meta, const std::vector<std::string>& listNames,
                                                    bool skipReserved, bool dontReserve) = 0;
    // KeyNotFoundException "List <name> not found in prizes pool." for a name the map lacks.
    virtual std::optional<RewardInfo> GetNextReward(const std::string& meta, const std::string& listName,
                                                    bool skipReserved, bool dontReserve) = 0;
    // Whether a draw (keeping the reservation, not reserving) would give an entry. A
    // question only: the saved record is left as it was.
    virtual bool HasRewardFor(const std::string& meta, const std::string& listName) = 0;
    virtual bool HasRewardFor(const std::string& meta, const std::vector<std::string>& listNames) = 0;
    // Marked received, opened from the first start, or a premium item while the player
    // holds a running subscription.
    virtual bool IsReceived(const std::string& id) = 0;
    // Active, not received, not skipped, and an item of the database that is not premium.
    virtual bool CanBeReceived(const RewardInfo& entry) = 0;
    virtual void MarkAsReceived(const std::string& id) = 0;
    // Removes the first mark of the id.
    virtual void MarkAsNotReceived(const std::string& id) = 0;
    virtual void MarkAllAsNotReceived() = 0;
    virtual void ReserveReward(const std::string& meta, const std::string& id) = 0;
    // Releases the first meta holding the id; nothing when none does.
    virtual void UnreserveReward(const std::string& id) = 0;
    virtual std::optional<std::string> GetSelectedItem(const std::string& meta) = 0;
    virtual void SetSelectedItem(const std::string& meta, const std::string& id) = 0;
    // Replaces the lists for the rest of the process (an A/B test's lists); never saved.
    virtual void SetPoolFromAbTest(RewardsMap map) = 0;
};

class RewardsPool : public Engine::ScriptableObject, public IRewardsPool {
public:
    static constexpr const char* SavedDataKey = "prize_pool.saved_data";
    static constexpr const char* UnreadableSuffix = ".unreadable";

    PoolsSettingsMap poolsSettings;
    RewardsMap rewards;
    std::vector<std::string> initiallyOpenedRewardsIds;
    BRIM_FIELDS(poolsSettings, rewards, initiallyOpenedRewardsIds)

    // The registered pool, or none.
    static std::shared_ptr<IRewardsPool> Service();

    const RewardsMap& Rewards() const override { return rewardsOverride_ ? *rewardsOverride_ : rewards; }
    void SetRewards(RewardsMap map) { rewardsOverride_ = std::move(map); }
    const PoolsSettingsMap& PoolsList() const override { return poolsSettings; }
    const std::vector<std::string>& InitiallyOpenedRewardsIds() const override
    {
        return initiallyOpenedOverride_ ? *initiallyOpenedOverride_ : initiallyOpenedRewardsIds;
    }
    void SetInitiallyOpenedRewardsIds(std::vector<std::string> ids) { initiallyOpenedOverride_ = std::move(ids); }

    std::vector<RewardInfo> GetReceivedRewards(const std::vector<std::string>& listNames) override;
    std::optional<Draws> GetNextRewards(const std::vector<std::string>& listNames, bool dontReserve,
                                        const std::vector<std::string>& metas) override;
    std::optional<RewardInfo> GetNextReward(const std::string& meta, const std::vector<std::string>& listNames,
                                            bool skipReserved, bool dontReserve) override;
    std::optional<RewardInfo> GetNextReward(const std::string& meta, const std::string& listName, bool skipReserved,
                                            bool dontReserve) override;
    bool HasRewardFor(const std::string& meta, const std::string& listName) override;
    bool HasRewardFor(const std::string& meta, const std::vector<std::string>& listNames) override;
    bool IsReceived(const std::string& id) override;
    bool CanBeReceived(const RewardInfo& entry) override;
    void MarkAsReceived(const std::string& id) override;
    void MarkAsNotReceived(const std::string& id) override;
    void MarkAllAsNotReceived() override;
    void ReserveReward(const std::string& meta, const std::string& id) override;
    void UnreserveReward(const std::string& id) override;
    std::optional<std::string> GetSelectedItem(const std::string& meta) override;
    void SetSelectedItem(const std::string& meta, const std::string& id) override;
    void SetPoolFromAbTest(RewardsMap map) override { rewardsOverride_ = std::move(map); }

    // The record as the pool holds it (loaded on first use).
    const RewardsPoolSavedData& SavedData() { return Data(); }

private:
    class Question;

    RewardsPoolSavedData& Data();
    void Load();
    void Save();
    std::shared_ptr<ContentDatabase::IContentDatabase> Database();
    std::shared_ptr<Corvel::IDataStateService> DataState();
    bool IsMarkedReceived(const std::string& id);
    const std::vector<RewardInfo>& ListOrThrow(const std::string& listName) const;

    std::optional<RewardsMap> rewardsOverride_;
    std::optional<std::vector<std::string>> initiallyOpenedOverride_;
    std::optional<RewardsPoolSavedData> record_;
    std::shared_ptr<ContentDatabase::IContentDatabase> database_;
    std::shared_ptr<Corvel::IDataStateService> dataState_;
    // How often each id is in "received": the draws ask for every entry they walk.
    std::unordered_map<std::string, int> receivedCounts_;
    bool receivedIndexed_ = false;
    // While a question runs: the draw works on a copy and saves nothing.
    bool questionOnly_ = false;
};

} // namespace Modules::Quillon::RewardsPool
