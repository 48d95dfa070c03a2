// The chests of the main menu's slots. A chest starts locked; unlocking it starts its
// opening timer on the device's UTC clock; once the timer has run out it can be collected,
// which draws its rewards (card shards and currencies) from its reward table, grants them
// and frees the slot. States and times are worked out from the record and the clock each
// time they are asked; nothing runs in the background, and the timers trust the device
// clock.
//
// Every change saves (SignalSaveGame) except the developer menu's timer skip and the
// reset, whose caller saves. Main thread, except HasProgressChestTimeForNotification,
// which the notification service calls on the thread that reports the switch to the
// background: it reads the list and the clock only.
//
// A chest whose kind the chests data does not know (a saved chest of a kind the content
// dropped) stays in its slot and in the record, counts as locked, and can neither be
// unlocked nor collected; it is named in a warning when the record is put into use.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/core/TimeSpan.h"
#include "engine/di/Contracts.h"
#include "engine/math/Guid.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "game/flow/ChestVo.h"
#include "game/flow/GameData.h"
#include "game/flow/IChestNotificationTime.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/Currency.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
class SignalBus;
}

namespace Brimrock::Flow {

class ICardsDataService;
class IPlayer;
class ITimeProvider;

// Card kind and shard count.
using CardReward = std::pair<std::string, int>;

class IChestDataService : public IChestNotificationTime {
public:
    virtual ~IChestDataService() = default;
    // 0: the list after any change (the live list).
    virtual Engine::ObservablePtr<ChestListPtr> OnChestsChange() = 0;
    // 1: a chest's timer was started.
    virtual Engine::ObservablePtr<Engine::Guid> OnChestUnlock() = 0;
    // 2: a chest was added.
    virtual Engine::ObservablePtr<Engine::Guid> OnChestAdded() = 0;
    // 3: the live list, in slot order (never none).
    virtual const ChestListPtr& GetChestsVo() const = 0;
    // 4: the chest with that GUID, or none.
    virtual ChestVo* GetChestVoByGuid(const Engine::Guid& guid) const = 0;
    // 5-9: a GUID that is not in the list is a KeyNotFoundException. A chest of a kind the
    // content does not know is Lock, with no opening time and no time remaining.
    virtual EChestState GetChestState(const Engine::Guid& guid) = 0;
    // 6: the content's record of the kind, or none.
    virtual Data::ChestInfoPtr GetChestInfo(const std::string& id) const = 0;
    // 7: the kind's timer length.
    virtual Engine::TimeSpan GetOpeningTime(const Engine::Guid& guid) const = 0;
    // 8: the unlock time plus the timer length, minus now; negative once passed.
    virtual Engine::TimeSpan GetRemainingOpenTime(const Engine::Guid& guid) const = 0;
    // 9: the remaining time is below zero.
    virtual bool IsRemainingOpenTimeReached(const Engine::Guid& guid) const = 0;
    // 10: when a chest is in progress: true, and `unlockTime` is the device's local time at
    // which the first one in slot order is ready; otherwise false and the minimum date.
    bool HasProgressChestTimeForNotification(Engine::DateTime& unlockTime) override = 0;
    // 11: adds a locked chest of the kind (callers ask CanAddChest first: the free slots
    // are not looked at). A kind the chests data does not know is refused with an error.
    virtual void AddChest(const std::string& id) = 0;
    // 12: for a chest in state Collect: draws its rewards, grants them, removes the chest,
    // saves, and gives the rewards for the reward screen. Any other GUID grants nothing,
    // gives empty lists and false, with a warning: a chest never pays twice.
    virtual bool Collect(const Engine::Guid& guid, std::vector<CardReward>& cardRewards,
                         std::vector<Data::CurrencyVo>& currencyRewards) = 0;
    // 13: starts the chest's timer now (a second running timer is not refused: the
    // screens offer unlocking only while none runs).
    virtual void Unlock(const Engine::Guid& guid) = 0;
    // 14: the first chest in slot order whose state is Progress.
    virtual bool HasChestsInProgress(ChestVo*& chest) = 0;
    // 15: a slot is free.
    virtual bool CanAddChest() const = 0;
};

// The content the service reads: taken once, at construction.
struct ChestsContent {
    std::shared_ptr<const Data::ChestsData> chests;
    std::shared_ptr<const Data::ChestRewardData> rewards;

    // The data hub's records (a missing one stays empty).
    static ChestsContent FromDataHub();
};

class ChestDataService final : public Engine::Object,
                               public IChestDataService,
                               public ISetLoadedData,
                               public IReset,
                               public Engine::IInitializable,
                               public Engine::IDisposable {
public:
    static constexpr int DefaultChestSlotsCount = 4;

    ChestDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<ICardsDataService> cardsDataService,
                     std::shared_ptr<IPlayer> player, std::shared_ptr<ITimeProvider> timeProvider);
    // Over content of the caller's (tests).
    ChestDataService(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<ICardsDataService> cardsDataService,
                     std::shared_ptr<IPlayer> player, std::shared_ptr<ITimeProvider> timeProvider, ChestsContent content);

    Engine::ObservablePtr<ChestListPtr> OnChestsChange() override { return onChestsChange_->AsObservable(); }
    Engine::ObservablePtr<Engine::Guid> OnChestUnlock() override { return onChestUnlock_->AsObservable(); }
    Engine::ObservablePtr<Engine::Guid> OnChestAdded() override { return onChestAdded_->AsObservable(); }
    const ChestListPtr& GetChestsVo() const override { return chests_; }
    ChestVo* GetChestVoByGuid(const Engine::Guid& guid) const override;
    EChestState GetChestState(const Engine::Guid& guid) override;
    Data::ChestInfoPtr GetChestInfo(const std::string& id) const override;
    Engine::TimeSpan GetOpeningTime(const Engine::Guid& guid) const override;
    Engine::TimeSpan GetRemainingOpenTime(const Engine::Guid& guid) const override;
    bool IsRemainingOpenTimeReached(const Engine::Guid& guid) const override;
    bool HasProgressChestTimeForNotification(Engine::DateTime& unlockTime) override;
    void AddChest(const std::string& id) override;
    bool Collect(const Engine::Guid& guid, std::vector<CardReward>& cardRewards,
                 std::vector<Data::CurrencyVo>& currencyRewards) override;
    void Unlock(const Engine::Guid& guid) override;
    bool HasChestsInProgress(ChestVo*& chest) override;
    bool CanAddChest() const override;

    // The developer menu's "Skip chest timer": the chest in progress is ready at once
    // (no save, no notification).
    void SkipChestTimer();

    // Takes the record's list object itself (a new empty one when the record has none).
    void SetLoadedData(const GameDataVo& gameData, bool useDefaultData) override;
    // Empties the list and announces it; the game-data controller saves after all resets.
    void Reset() override;

    // Follows the developer menu's skip-timer and add-chest commands.
    void Initialize() override;
    void Dispose() override { disposables_.Dispose(); }

private:
    // The chest with that GUID; a KeyNotFoundException naming `what` when there is none.
    ChestVo& RequireChest(const Engine::Guid& guid, const char* what) const;
    int ChestSlotsCount() const;
    // The rewards of one chest of the kind; false (an error logged) when its reward table
    // is missing, so the chest stays.
    bool GenerateRewards(const Data::ChestInfo& info, std::vector<CardReward>& cardRewards,
                         std::vector<Data::CurrencyVo>& currencyRewards) const;
    Engine::DateTime Now() const;

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<ICardsDataService> cardsDataService_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<ITimeProvider> timeProvider_;
    ChestsContent content_;
    Engine::CompositeDisposable disposables_;
    Engine::SubjectPtr<ChestListPtr> onChestsChange_;
    Engine::SubjectPtr<Engine::Guid> onChestUnlock_;
    Engine::SubjectPtr<Engine::Guid> onChestAdded_;
    ChestListPtr chests_;
};

} // namespace Brimrock::Flow
