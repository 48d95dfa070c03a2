// The saved game as one record and the controller that puts a record into use, saves
// and resets it.
//
// Least version until the saved game is stored: LoadLocalData puts the default profile
// into use and answers true, Save writes nothing, and the record holds the profile only
// (the card collection and the chests join it with their services).
#pragma once

#include "engine/core/DateTime.h"
#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Unit.h"
#include "engine/types/Object.h"
#include "game/flow/Player.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Engine {
class SignalBus;
}

namespace Brimrock::Flow {

struct GameDataVo {
    std::optional<std::string> ApplicationVersion; // at the last save; none in a default record
    Engine::DateTime UtcTime;                       // at the last save; the minimum date in a default record
    std::shared_ptr<::Brimrock::Flow::PlayerVo> PlayerVo;
};

// A record put into use, and whether it was made from the defaults.
struct LoadedData {
    std::shared_ptr<::Brimrock::Flow::GameDataVo> GameDataVo;
    bool IsDefaultData = false;
};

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
    GameDataController(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                       std::shared_ptr<IPlayerSetting> playerSetting);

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

    std::shared_ptr<Engine::SignalBus> signalBus_;
    std::shared_ptr<IPlayer> player_;
    std::shared_ptr<IPlayerSetting> playerSetting_;
    Engine::SubjectPtr<LoadedData> onDataLoaded_;
    Engine::SubjectPtr<Engine::Unit> onReset_;
    std::shared_ptr<GameDataVo> currentGameData_;
    Engine::CompositeDisposable disposables_;
};

} // namespace Brimrock::Flow
