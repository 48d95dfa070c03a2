// The player's profile as the game plays it: name, soft and hard currency, place in the
// campaign and the tutorial step. The model wraps the saved profile record and writes
// every change through to it, so the next save stores it; nothing here saves (callers
// fire SignalSaveGame when they are done). Bound once in the project context.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/ReactiveCommand.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/types/Object.h"
#include "game/services/data/Currency.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {

// An amount after a change, held within int: a sum past either end stays at that end
// rather than wrapping (the developer menu adds any amount, rewards add up).
int SaturatingAdd(int amount, long long change);

// The saved profile (field order is the stored order).
struct PlayerVo {
    std::string Name;
    int CurrencySoft = 0;
    int CurrencyHard = 0;
    int CurrentRoom = 0;         // the next room of the running level (last cleared + 1)
    int CurrentLevel = 0;        // the location inside the current chapter
    int CurrentChapter = 0;
    int CurrentTutorialStep = 0; // the running or next tutorial step
    BRIM_FIELDS(Name, CurrencySoft, CurrencyHard, CurrentRoom, CurrentLevel, CurrentChapter, CurrentTutorialStep)

    friend bool operator==(const PlayerVo&, const PlayerVo&) = default;

    // "CurrencySoft: 10, CurrentLevel: 2, CurrentChapter: 0" (logs only).
    std::string ToString() const;
};

class IPlayerSetting {
public:
    virtual ~IPlayerSetting() = default;
    virtual const PlayerVo& DefaultData() const = 0;
    // A new player's profile: the asset's name and currencies, everything else 0.
    virtual PlayerVo CreateDefaultProfile() const = 0;
};

// Settings asset "PlayerSetting": the profile of a new player.
class PlayerSetting final : public Engine::ScriptableObject, public IPlayerSetting {
public:
    PlayerVo defaultPlayerData;
    BRIM_FIELDS(defaultPlayerData)

    const PlayerVo& DefaultData() const override { return defaultPlayerData; }
    PlayerVo CreateDefaultProfile() const override;
};

class IPlayer {
public:
    using StringValue = std::shared_ptr<Engine::IReadOnlyReactiveProperty<std::string>>;
    using IntValue = std::shared_ptr<Engine::IReadOnlyReactiveProperty<int>>;

    virtual ~IPlayer() = default;
    // After the profile was restored, or the name or a currency changed.
    virtual Engine::ObservablePtr<Engine::Unit> OnUpdateModel() = 0;
    // The record in use; none until the first SetLoadedData.
    virtual const std::shared_ptr<PlayerVo>& DataVo() const = 0;
    // Observable values: a new subscriber gets the current value at once; setting the
    // value they already have publishes nothing.
    virtual StringValue Name() const = 0;
    virtual IntValue CurrencySoft() const = 0;
    virtual IntValue CurrencyHard() const = 0;
    virtual int CurrentRoom() const = 0;
    virtual int CurrentLevel() const = 0;
    virtual int CurrentChapter() const = 0;
    virtual int CurrentTutorialStep() const = 0;

    // Puts the record in use (the model keeps the object itself) and restores from it.
    virtual void SetLoadedData(std::shared_ptr<PlayerVo> data) = 0;
    // Each writes the model and the record. Any value is taken; currencies are not
    // clamped. Before the first SetLoadedData they change nothing and log a warning.
    virtual void SetName(const std::string& name) = 0;
    virtual void SetCurrencySoft(int value) = 0;
    virtual void SetCurrencyHard(int value) = 0;
    virtual void SetCurrentRoom(int value) = 0;
    virtual void SetCurrentLevel(int value) = 0;
    virtual void SetCurrentChapter(int value) = 0;
    virtual void SetCurrentTutorialStep(int value) = 0;
    // Every Soft and Hard entry in list order; an entry of any other type is skipped
    // with an error naming it, before anything is granted.
    virtual void ApplyRewards(const std::vector<Data::CurrencyVo>& rewards) = 0;
    // Adds the amount to that currency; any other type is an ArgumentOutOfRangeException.
    virtual void ApplyReward(const Data::CurrencyVo& currency) = 0;
};

class Player final : public Engine::Object, public IPlayer {
public:
    // Follows the developer menu's add-coins command for the life of the model.
    Player();
    ~Player() override;

    Engine::ObservablePtr<Engine::Unit> OnUpdateModel() override { return onUpdateModel_->AsObservable(); }
    const std::shared_ptr<PlayerVo>& DataVo() const override { return dataVo_; }
    StringValue Name() const override { return name_; }
    IntValue CurrencySoft() const override { return currencySoft_; }
    IntValue CurrencyHard() const override { return currencyHard_; }
    int CurrentRoom() const override { return currentRoom_; }
    int CurrentLevel() const override { return currentLevel_; }
    int CurrentChapter() const override { return currentChapter_; }
    int CurrentTutorialStep() const override { return currentTutorialStep_; }

    void SetLoadedData(std::shared_ptr<PlayerVo> data) override;
    void SetName(const std::string& name) override;
    void SetCurrencySoft(int value) override;
    void SetCurrencyHard(int value) override;
    void SetCurrentRoom(int value) override;
    void SetCurrentLevel(int value) override;
    void SetCurrentChapter(int value) override;
    void SetCurrentTutorialStep(int value) override;
    void ApplyRewards(const std::vector<Data::CurrencyVo>& rewards) override;
    void ApplyReward(const Data::CurrencyVo& currency) override;

private:
    // False, with the warning, while no record is in use.
    bool HasRecord(const char* setter, const std::string& value) const;
    static void SelectChapter(int chapter);

    std::shared_ptr<Engine::ReactiveCommand<>> onUpdateModel_;
    std::shared_ptr<PlayerVo> dataVo_;
    std::shared_ptr<Engine::ReactiveProperty<std::string>> name_;
    std::shared_ptr<Engine::ReactiveProperty<int>> currencySoft_;
    std::shared_ptr<Engine::ReactiveProperty<int>> currencyHard_;
    int currentRoom_ = 0;
    int currentLevel_ = 0;
    int currentChapter_ = 0;
    int currentTutorialStep_ = 0;
    Engine::DisposablePtr addCoins_;
};

} // namespace Brimrock::Flow
