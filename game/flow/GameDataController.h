// The controller of the saved game: it loads the stored record (or makes the default one:
// the default profile and card set, no chests) and puts it into use, writes the whole record
// on every SignalSaveGame, and resets to the defaults on the developer menu's command.
//
// A SignalSaveGame that fires while a record is being put into use (the card service saves
// when the record has no cards) waits until every service has its part, then saves once.
// Saves before the first record is in use are refused with a warning: they would store a
// record without a profile over the saved game.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Unit.h"
#include "engine/types/Object.h"
#include "game/flow/GameData.h"
#include "game/flow/LocalStorageDao.h"
#include "game/flow/Player.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class SignalBus;
}

namespace Brimrock::Flow {

class ICardsDataService;
class IChestDataService;

class IGameDataController {
public:
    virtual ~IGameDataController() = default;
    // After a record has been put into use.
    virtual Engine::ObservablePtr<LoadedData> OnDataLoaded() = 0;
    // At the end of a reset.
    virtual Engine::ObservablePtr<Engine::Unit> OnReset() = 0;
    virtual void Save() = 0;
    // The default profile back in use (the developer menu's "Reset player profile").
    virtual void Reset() = 0;
    // Loads the saved game and puts it into use; `result` gets whether the load worked.
    virtual void LoadLocalData(std::function<void(bool)> result) = 0;
};

class GameDataController final : public Engine::Object,
                                 public IGameDataController,
                                 public Engine::IInitializable,
                                 public Engine::IDisposable {
public:
    // `dataSetters` and `resets` in binding order: the card service, then the chest service.
    GameDataController(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                       std::shared_ptr<ILocalStorageDao<GameDataVo>> localStorage,
                       std::shared_ptr<IPlayerSetting> playerSetting, std::shared_ptr<ICardsDataService> cardsDataService,
                       std::shared_ptr<IChestDataService> chestDataService,
                       std::vector<std::shared_ptr<ISetLoadedData>> dataSetters, std::vector<std::shared_ptr<IReset>> resets);

    Engine::ObservablePtr<LoadedData> OnDataLoaded() override { return onDataLoaded_->AsObservable(); }
    Engine::ObservablePtr<Engine::Unit> OnReset() override { return onReset_->AsObservable(); }
    void Save() override;
    void Reset() override;
    void LoadLocalData(std::function<void(bool)> result) override;

    // Saves on every SignalSaveGame and resets on the developer menu's reset command.
    void Initialize() override;
    void Dispose() override { disposables_.Dispose(); }

    // The controller's own record, refilled before every save.
    std::shared_ptr<GameDataVo> GetCurrentGameData();

private:
    std::shared_ptr<GameDataVo> GetDefaultData();
    void SetGameData(const std::shared_ptr<GameDataVo>& gameData, bool useDefaultData);
    void SaveLocalData(const GameDataVo& savedData);
    // "ApplicationVersion: 1.0, UtcTime: ..., PlayerVo: CurrencySoft: ..." (logs only).
    static std::string ToString(const GameDataVo& data);

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<ILocalStorageDao<GameDataVo>> localStorage_;
    std::shared_ptr<IPlayerSetting> playerSetting_;
    std::shared_ptr<ICardsDataService> cardsDataService_;
    std::shared_ptr<IChestDataService> chestDataService_;
    std::vector<std::shared_ptr<ISetLoadedData>> dataSetters_;
    std::vector<std::shared_ptr<IReset>> resets_;
    Engine::SubjectPtr<LoadedData> onDataLoaded_;
    Engine::SubjectPtr<Engine::Unit> onReset_;
    std::shared_ptr<GameDataVo> currentGameData_;
    Engine::CompositeDisposable disposables_;
    // SetGameData is running; a save asked for meanwhile is held in savePending_.
    bool settingData_ = false;
    bool savePending_ = false;
};

} // namespace Brimrock::Flow
