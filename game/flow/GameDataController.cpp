#include "game/flow/GameDataController.h"

#include "devtools/game/IUaService.h"
#include "engine/core/Application.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/GameSignals.h"
#include "game/level/ILevelService.h"
#include "game/services/hub/ServicesHub.h"

namespace Brimrock::Flow {

using Corvel::CustomDebug;

namespace {

void SetLevelServiceLevel(int level)
{
    if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->SetCurrentLevel(level);
}

} // namespace

GameDataController::GameDataController(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                                       std::shared_ptr<IPlayerSetting> playerSetting)
    : signalBus_(std::move(signalBus)),
      player_(std::move(player)),
      playerSetting_(std::move(playerSetting)),
      onDataLoaded_(std::make_shared<Engine::Subject<LoadedData>>()),
      onReset_(std::make_shared<Engine::Subject<Engine::Unit>>()),
      currentGameData_(std::make_shared<GameDataVo>())
{
}

void GameDataController::Initialize()
{
    if (signalBus_) {
        Engine::AddTo(signalBus_->GetStream<SignalSaveGame>()->Subscribe([this] { Save(); }), disposables_);
    }
    if (auto ua = Services::ServicesHub::Instance().UaService())
        Engine::AddTo(ua->Data().OnReset()->Subscribe([this] { Reset(); }), disposables_);
}

std::shared_ptr<GameDataVo> GameDataController::GetCurrentGameData()
{
    currentGameData_->ApplicationVersion = Engine::Application::Version();
    currentGameData_->UtcTime = Engine::DateTime::UtcNow();
    currentGameData_->PlayerVo = player_->DataVo();
    return currentGameData_;
}

void GameDataController::Save()
{
    // Nothing is stored until the saved game has its store; the record is assembled as
    // it will be then.
    GetCurrentGameData();
}

std::shared_ptr<GameDataVo> GameDataController::GetDefaultData()
{
    CustomDebug::Log("[GameDataController] loaded data is null create from default setting");
    auto data = std::make_shared<GameDataVo>();
    data->PlayerVo = std::make_shared<PlayerVo>(playerSetting_->CreateDefaultProfile());
    data->UtcTime = Engine::DateTime::MinValue();
    return data;
}

void GameDataController::SetGameData(const std::shared_ptr<GameDataVo>& gameData, bool useDefaultData)
{
    player_->SetLoadedData(gameData->PlayerVo);
    SetLevelServiceLevel(player_->CurrentLevel());
    onDataLoaded_->OnNext(LoadedData{gameData, useDefaultData});
}

void GameDataController::LoadLocalData(std::function<void(bool)> result)
{
    SetGameData(GetDefaultData(), true);
    CustomDebug::Log("[GameDataController] LoadLocalData() complete useDefaultData = True; localData = PlayerVo: " +
                     player_->DataVo()->ToString());
    if (result) result(true);
}

void GameDataController::Reset()
{
    CustomDebug::Log("[GameDataController] Reset()");
    SetGameData(GetDefaultData(), true);
    SetLevelServiceLevel(0);
    Save();
    onReset_->OnNext(Engine::Unit::Default);
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::IGameDataController, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::GameDataController, "Brimrock.Flow",
          .Implements<Brimrock::Flow::IGameDataController>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                    std::shared_ptr<Brimrock::Flow::IPlayerSetting>>())
