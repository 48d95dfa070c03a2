/*
 * Builds rewards from a pool pick, a content id, a content item or a currency amount. The content
 * routes form a chain: a pool entry gives an id, the id gives a database item, and the item gives
 * its pictures and attributes. That chain ends in a task because artwork may need loading, while
 * currency rewards are returned directly. No pool or no pick gives an empty optional, and an
 * unknown id a failed task.
 */
#include "meta/kit/Reward.h"

#include "engine/types/Exceptions.h"
#include "framework/startup/Services.h"

namespace Modules::Quillon::ContentDatabase {

std::optional<Engine::Task<RewardPtr>> Reward::CreateFromPool(const std::string& meta, const std::vector<std::string>& fromLists,
                                                              bool skipReserved, bool shouldReserve)
{
    auto pool = RewardsPool::RewardsPool::Service();
    if (!pool) return std::nullopt;
    // The pool's last argument has the opposite sense: shouldReserve true is passed as false.
    std::optional<RewardsPool::RewardInfo> info = pool->GetNextReward(meta, fromLists, skipReserved, !shouldReserve);
    if (!info) return std::nullopt;
    return CreateFromRewardInfo(*info);
}

Engine::Task<RewardPtr> Reward::CreateFromRewardInfo(const RewardsPool::RewardInfo& info) { return CreateFromId(info.id); }

Engine::Task<RewardPtr> Reward::CreateFromId(const std::string& id)
{
    auto database = General::Services::GetService<IContentDatabase>();
    // An absent database and an unknown id both leave item null and end in the same error.
    ContentItemPtr item = database ? database->Get(id) : nullptr;
    if (!item) {
        std::string message = MissingItemFormat;
        // MissingItemFormat must contain "{0}"; otherwise find returns npos and replace throws
        // std::out_of_range.
        message.replace(message.find("{0}"), 3, id);
        return Engine::Task<RewardPtr>::FromException(std::make_exception_ptr(Engine::KeyNotFoundException(message)));
    }
    return CreateFromContentItem(std::move(item));
}

// The item is taken by value so that the coroutine owns its pointer across the awaits, whatever
// the caller does meanwhile.
Engine::Task<RewardPtr> Reward::CreateFromContentItem(ContentItemPtr item)
{
    if (!item) throw Engine::ArgumentNullException("item");
    SpritePtr icon;
    SpritePtr flatIcon;
    SpritePtr inactiveIcon;
    Engine::GameObject* preview = nullptr;
    // Both conditions must hold for the awaited route. Its loads run one after another, and one
    // that throws ends the call before a reward is made.
    if (item->IsReferencedAsset() && item->IsAsyncVersion()) {
        icon = co_await item->LoadReferencedIconAsync();
        flatIcon = co_await item->LoadReferencedFlatIconAsync();
        inactiveIcon = co_await item->LoadReferencedInactiveIconAsync();
        preview = co_await item->LoadReferencedPreviewObjectAsync();
    } else {
        icon = item->GetIcon();
        flatIcon = item->GetFlatIcon();
        inactiveIcon = item->GetInactiveIcon();
        preview = item->GetPreviewObject();
    }
    auto reward = std::make_shared<Reward>();
    reward->Id = item->Id();
    reward->Type = RewardType::Content;
    reward->ContentType = item->ContentType();
    reward->IsSubscription = item->IsSubscription();
    reward->IsPremium = item->IsPremium();
    reward->DisplayName = item->DisplayName();
    reward->Icon = std::move(icon);
    reward->FlatIcon = std::move(flatIcon);
    reward->InactiveIcon = std::move(inactiveIcon);
    reward->PreviewObject = preview;
    reward->Amount = 0;
    co_return reward;
}

RewardPtr Reward::CreateCurrencyReward(int amount, SpritePtr icon, const std::string& id, const std::string& contentType)
{
    auto reward = std::make_shared<Reward>();
    reward->Type = RewardType::Currency;
    reward->Id = id;
    reward->Amount = amount;
    reward->ContentType = contentType;
    // Copied first and moved on the next line; in the reverse order Icon could receive an emptied
    // pointer.
    reward->Icon = icon;
    reward->FlatIcon = std::move(icon);
    return reward;
}

// Sets neither FlatIcon nor ContentType, so both keep the defaults of a new Reward; the other
// overload leaves InactiveIcon that way instead.
RewardPtr Reward::CreateCurrencyReward(int amount, SpritePtr icon, SpritePtr inactiveIcon, const std::string& id)
{
    auto reward = std::make_shared<Reward>();
    reward->Type = RewardType::Currency;
    reward->Id = id;
    reward->Amount = amount;
    reward->Icon = std::move(icon);
    reward->InactiveIcon = std::move(inactiveIcon);
    return reward;
}

} // namespace Modules::Quillon::ContentDatabase
