/*
 * Follows each chest from gain to collection. AddChest stores it locked, Unlock stamps its start
 * time, and Collect draws the rewards, grants them and removes the chest. No timer runs: a chest's
 * state is worked out on each query from its start time, the opening time of its kind and the
 * current time. The kinds and reward tables come from the content, while the chest list is shared
 * with the loaded game data and changed in place. Adding, unlocking and collecting ask for a save
 * before they publish the list.
 */
#include "game/flow/ChestDataService.h"

#include "engine/di/SignalBus.h"
#include "engine/math/Random.h"
#include "engine/rx/AddTo.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/GameSignals.h"
#include "game/flow/Player.h"
#include "game/flow/TimeProvider.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <climits>

namespace Brimrock::Flow {

using Corvel::CustomDebug;

namespace {

constexpr const char* ChestTakeEvent = "chest_take";
constexpr const char* ChestTypeParameter = "chest_type";

std::string LowerInvariant(std::string text)
{
    // Changes only the letters A to Z, so the result doesn't depend on the device's locale; other
    // bytes pass through as they are.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A date plus a span in ticks, held to the calendar's range: a damaged unlock time must
// not make a state query throw.
std::int64_t AddClamped(std::int64_t ticks, std::int64_t span)
{
    // The limit is moved by the span instead of adding first, because the sum itself could
    // overflow. For a date 5 ticks below the maximum and a span of 10, the test holds and the
    // maximum is returned.
    if (span > 0 && ticks > Engine::DateTime::MaxTicks - span) return Engine::DateTime::MaxTicks;
    // The same for negative spans: 4 ticks above the minimum with a span of -10 gives the minimum.
    if (span < 0 && ticks < Engine::DateTime::MinTicks - span) return Engine::DateTime::MinTicks;
    return ticks + span;
}

std::int64_t OpenTicks(const Data::ChestInfo& info)
{
    return static_cast<std::int64_t>(info.openTimeSeconds) * Engine::TimeSpan::TicksPerSecond;
}

} // namespace

ChestsContent ChestsContent::FromDataHub()
{
    auto& hub = Data::DataHub::Instance();
    return ChestsContent{hub.Chests(), hub.ChestReward()};
}

ChestDataService::ChestDataService(std::shared_ptr<Engine::SignalBus> signalBus,
                                   std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<IPlayer> player,
                                   std::shared_ptr<ITimeProvider> timeProvider, ChestsContent content)
    : signalBus_(std::move(signalBus)),
      cardsDataService_(std::move(cardsDataService)),
      player_(std::move(player)),
      timeProvider_(std::move(timeProvider)),
      content_(std::move(content)),
      onChestsChange_(std::make_shared<Engine::Subject<ChestListPtr>>()),
      onChestUnlock_(std::make_shared<Engine::Subject<Engine::Guid>>()),
      onChestAdded_(std::make_shared<Engine::Subject<Engine::Guid>>()),
      chests_(std::make_shared<ChestList>())
{
}

ChestDataService::ChestDataService(std::shared_ptr<Engine::SignalBus> signalBus,
                                   std::shared_ptr<ICardsDataService> cardsDataService, std::shared_ptr<IPlayer> player,
                                   std::shared_ptr<ITimeProvider> timeProvider)
    : ChestDataService(std::move(signalBus), std::move(cardsDataService), std::move(player), std::move(timeProvider),
                       ChestsContent::FromDataHub())
{
}

void ChestDataService::Initialize()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    if (!ua) return;
    Engine::AddTo(ua->Data().OnSkipChestTimer()->Subscribe([this] { SkipChestTimer(); }), disposables_);
    Engine::AddTo(ua->Data().OnAddChest()->Subscribe([this](const std::string& kind) { AddChest(kind); }), disposables_);
}

Engine::DateTime ChestDataService::Now() const
{
    // The fallback is also UTC, so start times and later comparisons stay on one time scale
    // without a provider.
    return timeProvider_ ? timeProvider_->GetUtcTime() : Engine::DateTime::UtcNow();
}

// The pointer leads into the chest list and is good only until a chest is added or removed.
ChestVo* ChestDataService::GetChestVoByGuid(const Engine::Guid& guid) const
{
    for (ChestVo& chest : *chests_)
        if (chest.Guid == guid) return &chest;
    return nullptr;
}

// For the state and time queries, where an unknown GUID is an error of the caller. Unlock and
// Collect use GetChestVoByGuid instead and only log a warning.
ChestVo& ChestDataService::RequireChest(const Engine::Guid& guid, const char* what) const
{
    if (ChestVo* chest = GetChestVoByGuid(guid)) return *chest;
    throw Engine::KeyNotFoundException(std::string("[ChestDataService] ") + what + ": no chest has the GUID " +
                                       guid.ToString());
}

Data::ChestInfoPtr ChestDataService::GetChestInfo(const std::string& id) const
{
    return content_.chests ? content_.chests->GetChestInfoById(id) : nullptr;
}

int ChestDataService::ChestSlotsCount() const
{
    return content_.chests ? content_.chests->chestSlotsCount : DefaultChestSlotsCount;
}

EChestState ChestDataService::GetChestState(const Engine::Guid& guid)
{
    ChestVo& chest = RequireChest(guid, "GetChestState");
    const Data::ChestInfoPtr info = GetChestInfo(chest.Id);
    // A chest of an unknown kind has no opening time or rewards to go by, so it reports Lock,
    // which Collect refuses.
    if (!info) return EChestState::Lock;
    if (info->openTimeSeconds <= 0) {
        // A kind without a timer opens at once; marked in memory only.
        chest.IsUnlock = true;
        return EChestState::Collect;
    }
    if (!chest.IsUnlock) return EChestState::Lock;
    // With a start at 12:00:00 and 60 seconds to open, the chest is in Progress at 12:00:59. At
    // 12:01:00 the end is no longer later than now, and the state is Collect.
    return AddClamped(chest.StartUnlockTime.Ticks(), OpenTicks(*info)) > Now().Ticks() ? EChestState::Progress
                                                                                        : EChestState::Collect;
}

Engine::TimeSpan ChestDataService::GetOpeningTime(const Engine::Guid& guid) const
{
    const ChestVo& chest = RequireChest(guid, "GetOpeningTime");
    const Data::ChestInfoPtr info = GetChestInfo(chest.Id);
    // The full opening time of the kind, whether or not the chest has been started.
    return info ? Engine::TimeSpan(OpenTicks(*info)) : Engine::TimeSpan::Zero();
}

// Turns negative once the end has passed. The value means something only for a started chest: a
// locked one from AddChest has the earliest date as its start, which gives a large negative span.
// Ask GetChestState first.
Engine::TimeSpan ChestDataService::GetRemainingOpenTime(const Engine::Guid& guid) const
{
    const ChestVo& chest = RequireChest(guid, "GetRemainingOpenTime");
    const Data::ChestInfoPtr info = GetChestInfo(chest.Id);
    if (!info) return Engine::TimeSpan::Zero();
    // Both ends lie within the calendar's range, so the difference fits.
    return Engine::TimeSpan(AddClamped(chest.StartUnlockTime.Ticks(), OpenTicks(*info)) - Now().Ticks());
}

bool ChestDataService::IsRemainingOpenTimeReached(const Engine::Guid& guid) const
{
    return GetRemainingOpenTime(guid).Ticks() < 0;
}

// Finds the first chest in list order that is still counting down and points `chest` at it inside
// the list, or sets it to null. It isn't const because GetChestState may mark chests without a
// timer as unlocked.
bool ChestDataService::HasChestsInProgress(ChestVo*& chest)
{
    chest = nullptr;
    for (ChestVo& candidate : *chests_) {
        if (GetChestState(candidate.Guid) == EChestState::Progress) {
            chest = &candidate;
            return true;
        }
    }
    return false;
}

bool ChestDataService::HasProgressChestTimeForNotification(Engine::DateTime& unlockTime)
{
    unlockTime = Engine::DateTime::MinValue();
    ChestVo* chest = nullptr;
    if (!HasChestsInProgress(chest)) return false;
    const Engine::DateTime local = Engine::DateTime::Now();
    // The remaining time is measured on the service's own clock and then added to the device's
    // local time. With 30 minutes left at 18:10 local time the result is 18:40, even if the two
    // clocks disagree.
    unlockTime = Engine::DateTime(AddClamped(local.Ticks(), GetRemainingOpenTime(chest->Guid).Ticks()), local.Kind());
    return true;
}

bool ChestDataService::CanAddChest() const
{
    // Signed arithmetic matters when there are more chests than slots: 4 slots and 5 chests give
    // -1 and the answer false, where an unsigned difference would wrap to a huge number.
    return static_cast<long long>(ChestSlotsCount()) - static_cast<long long>(chests_->size()) > 0;
}

// Refuses only unknown kinds. The number of slots is not looked at here, so a caller that must
// respect it asks CanAddChest first.
void ChestDataService::AddChest(const std::string& id)
{
    CustomDebug::Log("[ChestDataService] AddChest id = " + id);
    if (!GetChestInfo(id)) {
        CustomDebug::LogError("[ChestDataService] AddChest: '" + id + "' is not a chest of the chests data; no chest is added");
        return;
    }
    ChestVo chest;
    chest.Id = id;
    chest.Guid = Engine::Guid::NewGuid();
    chest.IsUnlock = false;
    chest.StartUnlockTime = Engine::DateTime::MinValue();
    chests_->push_back(chest);
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
    if (auto events = Services::ServicesHub::Instance().EventsService()) {
        Modules::General::EventParameters parameters{{ChestTypeParameter, LowerInvariant(id)}};
        events->AnalyticsEvent().SendCustomAnalyticsEvent(
            std::make_shared<Services::Analytics::CustomEventData>(ChestTakeEvent, std::move(parameters)));
    }
    // The list goes out before the GUID, so those who follow the list know the new chest by the
    // time onChestAdded_ names it. The GUID comes from the local copy, which stays valid if a
    // subscriber changes the list.
    onChestsChange_->OnNext(chests_);
    onChestAdded_->OnNext(chest.Guid);
}

void ChestDataService::Unlock(const Engine::Guid& guid)
{
    ChestVo* chest = GetChestVoByGuid(guid);
    if (!chest) {
        CustomDebug::LogWarning("[ChestDataService] Unlock: no chest has the GUID " + guid.ToString());
        return;
    }
    if (!GetChestInfo(chest->Id)) {
        CustomDebug::LogWarning("[ChestDataService] Unlock: the chest " + guid.ToString() + " is of the unknown kind '" +
                                chest->Id + "' and cannot be opened");
        return;
    }
    // The countdown runs from this moment; a second call for the same chest starts it over.
    chest->StartUnlockTime = Now();
    chest->IsUnlock = true;
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
    onChestsChange_->OnNext(chests_);
    onChestUnlock_->OnNext(guid);
}

// Only fills the two lists and leaves the player, the cards and the chest alone, so Collect can
// still back out. A missing reward table is the one case that returns false.
bool ChestDataService::GenerateRewards(const Data::ChestInfo& info, std::vector<CardReward>& cardRewards,
                                       std::vector<Data::CurrencyVo>& currencyRewards) const
{
    Data::ChestRewardInfoPtr table = content_.rewards ? content_.rewards->infoPathsByIdes.Get(info.RewardChest, nullptr)
                                                      : nullptr;
    if (!table) {
        CustomDebug::LogError("[ChestDataService] The chest kind '" + info.Id() + "' names the reward table '" +
                              info.RewardChest + "', which the chest reward data lacks; the chest stays");
        return false;
    }
    for (const Data::ChestsRewardItem& item : table->GetRewards(info.itemsCount)) {
        // One draw per item, whatever its type, so a seeded run repeats.
        const int upper = item.CountMax < INT_MAX ? item.CountMax + 1 : item.CountMax;
        // The upper bound is excluded, hence the added 1: counts from 5 to 10 ask for Range(5,
        // 11), so 10 can come up. For a CountMax of INT_MAX the 1 is left out, as it would
        // overflow.
        const int amount = Engine::Random::Range(item.CountMin, upper);
        switch (item.ChestsRewardType) {
        case Data::ChestsRewardType::Card: cardRewards.emplace_back(item.SquadId, amount); break;
        case Data::ChestsRewardType::Spell: cardRewards.emplace_back(item.SpellId, amount); break;
        case Data::ChestsRewardType::Currency:
            // An unknown currency loses just this item. Its amount has already been drawn, so the
            // draws for the items after it stay the same.
            if (const auto type = Data::ParseCurrencyType(item.Currency)) {
                currencyRewards.emplace_back(*type, amount);
            } else {
                CustomDebug::LogError("[ChestDataService] The reward table '" + table->Id() + "' names the currency '" +
                                      item.Currency + "', which is neither Soft nor Hard: the item is skipped");
            }
            break;
        }
    }
    return true;
}

bool ChestDataService::Collect(const Engine::Guid& guid, std::vector<CardReward>& cardRewards,
                               std::vector<Data::CurrencyVo>& currencyRewards)
{
    // Emptied first, so the caller never finds rewards of an earlier call after a refusal.
    cardRewards.clear();
    currencyRewards.clear();
    ChestVo* chest = GetChestVoByGuid(guid);
    if (!chest) {
        CustomDebug::LogWarning("[ChestDataService] Collect: no chest has the GUID " + guid.ToString() + "; nothing is granted");
        return false;
    }
    // A kind without a timer reports Collect here even if Unlock was never called for the chest.
    const EChestState state = GetChestState(guid);
    const Data::ChestInfoPtr info = GetChestInfo(chest->Id);
    if (state != EChestState::Collect || !info) {
        CustomDebug::LogWarning("[ChestDataService] Collect: the chest " + guid.ToString() + " of kind '" + chest->Id +
                                "' is in state " + Flow::ToString(state) + ", not Collect; nothing is granted");
        return false;
    }
    // Everything is drawn before anything is granted, so a missing table leaves cards, currency
    // and chest as they were.
    if (!GenerateRewards(*info, cardRewards, currencyRewards)) {
        cardRewards.clear();
        currencyRewards.clear();
        return false;
    }
    for (const auto& [kind, count] : cardRewards) cardsDataService_->AddCardShards(kind, count);
    player_->ApplyRewards(currencyRewards);
    // Erasing shifts the chests behind this one, so `chest` must not be used from here on.
    chests_->erase(std::remove_if(chests_->begin(), chests_->end(), [&](const ChestVo& c) { return c.Guid == guid; }),
                   chests_->end());
    // AddCardShards leaves saving to its caller, so this save covers the granted cards as well as
    // the removed chest.
    if (signalBus_) signalBus_->Fire<SignalSaveGame>();
    onChestsChange_->OnNext(chests_);
    return true;
}

void ChestDataService::SkipChestTimer()
{
    ChestVo* chest = nullptr;
    if (!HasChestsInProgress(chest)) return;
    // HasChestsInProgress only finds chests whose kind is known, so `info` is not null here.
    const Data::ChestInfoPtr info = GetChestInfo(chest->Id);
    // Moves the start back by the whole opening time, which puts the end at the present moment. At
    // 12:00 a chest of 3 hours gets the start 09:00, and the next state query answers Collect.
    // Other chests in progress keep their times.
    chest->StartUnlockTime = Engine::DateTime(AddClamped(Now().Ticks(), -OpenTicks(*info)), Engine::DateTimeKind::Utc);
}

void ChestDataService::SetLoadedData(const GameDataVo& gameData, bool /*useDefaultData*/)
{
    // Takes over the list of the game data itself, so later additions and removals show up there.
    // Data without a list starts with an empty one.
    chests_ = gameData.Chests ? gameData.Chests : std::make_shared<ChestList>();
    for (const ChestVo& chest : *chests_)
        if (!GetChestInfo(chest.Id))
            CustomDebug::LogWarning("[ChestDataService] The saved chest " + chest.Guid.ToString() + " is of the kind '" +
                                    chest.Id + "', which the chests data lacks: it stays locked in its slot");
}

void ChestDataService::Reset()
{
    // Emptied in place, so those who share the list, such as the loaded game data, see it empty
    // too. No save is requested here.
    chests_->clear();
    onChestsChange_->OnNext(chests_);
}

} // namespace Brimrock::Flow

// Only the constructor without a content argument is registered, so a service created through it
// reads the data hub's chest records.
BRIM_INTERFACE(Brimrock::Flow::IChestDataService, "Brimrock.Flow")
BRIM_INTERFACE(Brimrock::Flow::IChestNotificationTime, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::ChestDataService, "Brimrock.Flow",
          .Implements<Brimrock::Flow::IChestDataService, Brimrock::Flow::IChestNotificationTime, Brimrock::Flow::ISetLoadedData,
                          Brimrock::Flow::IReset>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::ICardsDataService>,
                    std::shared_ptr<Brimrock::Flow::IPlayer>, std::shared_ptr<Brimrock::Flow::ITimeProvider>>())
