// A reward as the reward screens show it: an amount of a currency, or one content item
// with its visuals loaded. Granting it (adding the currency, unlocking the item) is the
// caller's business; the kit only describes it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/render/Sprite.h"
#include "engine/threading/Task.h"
#include "meta/kit/ContentDatabase.h"
#include "meta/kit/RewardsPool.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Modules::Quillon::ContentDatabase {

enum class RewardType : int { Currency = 0, Content = 1 };

class Reward;
using RewardPtr = std::shared_ptr<Reward>;

class Reward {
public:
    static constexpr const char* MissingItemFormat = "There is no ContentItem with id `{0}` in Content Database";

    // Currency id or content-item id.
    std::string Id;
    RewardType Type = RewardType::Currency;
    // The item's category, or the one given for a currency reward.
    std::string ContentType;
    // Currency amount; 0 for content.
    int Amount = 0;
    SpritePtr Icon;
    SpritePtr InactiveIcon;
    SpritePtr FlatIcon;
    Engine::GameObject* PreviewObject = nullptr;
    std::string DisplayName;
    bool IsSubscription = false;
    bool IsPremium = false;

    // The pool's next entry for the meta, as a reward; none (no task) when the pool has
    // nothing to give or no pool is registered.
    static std::optional<Engine::Task<RewardPtr>> CreateFromPool(const std::string& meta,
                                                                 const std::vector<std::string>& fromLists,
                                                                 bool skipReserved, bool shouldReserve);
    // The item of that id in the registered database; the task faults (KeyNotFoundException,
    // MissingItemFormat) when the database lacks it.
    static Engine::Task<RewardPtr> CreateFromRewardInfo(const RewardsPool::RewardInfo& info);
    static Engine::Task<RewardPtr> CreateFromId(const std::string& id);
    // Referenced visuals of an asynchronous item are awaited one after the other (icon,
    // flat icon, inactive icon, preview); other items are read at once. Any failure faults
    // the task: there is no partial reward.
    static Engine::Task<RewardPtr> CreateFromContentItem(ContentItemPtr item);
    // The icon serves as icon and flat icon.
    static RewardPtr CreateCurrencyReward(int amount, SpritePtr icon, const std::string& id, const std::string& contentType);
    // No category, no flat icon.
    static RewardPtr CreateCurrencyReward(int amount, SpritePtr icon, SpritePtr inactiveIcon, const std::string& id);
};

} // namespace Modules::Quillon::ContentDatabase
