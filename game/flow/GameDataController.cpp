/*
 * Moves the saved game between the store and the services that use it. Loading takes a record from
 * the store, or builds one from defaults, and SetGameData hands it to the player, then to the data
 * setters, then announces it. Saving goes the other way: GetCurrentGameData collects the services'
 * objects into one reused record, which SaveLocalData passes to the store. Two flags hold back
 * saves requested while a record is being handed out. Initialize connects the save signal and the
 * profile reset to these paths.
 */
#include "game/flow/GameDataController.h"

#include "engine/core/Application.h"
#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/CardsDataService.h"
#include "game/flow/ChestDataService.h"
#include "game/flow/GameSignals.h"
#include "game/level/ILevelService.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>

namespace Brimrock::Flow {

using Corvel::CustomDebug;

namespace {

void SetLevelServiceLevel(int level)
{
    if (auto levels = Services::ServicesHub::Instance().LevelService()) levels->SetCurrentLevel(level);
}

// A record whose chapter or level names no location of the content (a build that dropped
// locations, a hand-edited save) would leave the player and the level service on two
// different locations, and the rewards of a level end unreadable: both are moved onto the
// nearest location. Content without chapters (or a chapter without locations) has nothing
// to move them onto and keeps them.
void ClampProgressIntoContent(PlayerVo& profile)
{
    auto chapters = Data::DataHub::Instance().Chapter();
    // The conditional yields a temporary vector, which the reference keeps alive until the
    // function ends.
    const auto& list = chapters ? chapters->GetAdventureLocations() : std::vector<Data::LocationsDataPtr>{};
    if (list.empty()) return;
    // The chapter is settled first because the level range depends on it. With 3 chapters, a saved
    // chapter 5 becomes 2; if that chapter has 4 locations, a saved level 7 becomes 3. Negative
    // values become 0.
    const int chapter = std::clamp(profile.CurrentChapter, 0, static_cast<int>(list.size()) - 1);
    const auto& locations = list[static_cast<std::size_t>(chapter)];
    const int count = locations ? static_cast<int>(locations->Locations().size()) : 0;
    // Without locations the upper bound would be -1, below the lower one, which std::clamp does
    // not allow.
    const int level = count > 0 ? std::clamp(profile.CurrentLevel, 0, count - 1) : profile.CurrentLevel;
    if (chapter == profile.CurrentChapter && level == profile.CurrentLevel) return;
    CustomDebug::LogWarning("[GameDataController] The saved chapter " + std::to_string(profile.CurrentChapter) +
                            ", level " + std::to_string(profile.CurrentLevel) +
                            " names no location of the content: chapter " + std::to_string(chapter) + ", level " +
                            std::to_string(level) + " is played");
    profile.CurrentChapter = chapter;
    profile.CurrentLevel = level;
}

} // namespace

// Only stores its services; nothing is subscribed until Initialize runs. The current record exists
// from the start, so GetCurrentGameData can fill it without a null test.
GameDataController::GameDataController(std::shared_ptr<Engine::SignalBus> signalBus, std::shared_ptr<IPlayer> player,
                                       std::shared_ptr<ILocalStorageDao<GameDataVo>> localStorage,
                                       std::shared_ptr<IPlayerSetting> playerSetting,
                                       std::shared_ptr<ICardsDataService> cardsDataService,
                                       std::shared_ptr<IChestDataService> chestDataService,
                                       std::vector<std::shared_ptr<ISetLoadedData>> dataSetters,
                                       std::vector<std::shared_ptr<IReset>> resets)
    : signalBus_(std::move(signalBus)),
      player_(std::move(player)),
      localStorage_(std::move(localStorage)),
      playerSetting_(std::move(playerSetting)),
      cardsDataService_(std::move(cardsDataService)),
      chestDataService_(std::move(chestDataService)),
      dataSetters_(std::move(dataSetters)),
      resets_(std::move(resets)),
      onDataLoaded_(std::make_shared<Engine::Subject<LoadedData>>()),
      onReset_(std::make_shared<Engine::Subject<Engine::Unit>>()),
      currentGameData_(std::make_shared<GameDataVo>())
{
}

void GameDataController::Initialize()
{
    if (signalBus_) {
        // The callback captures `this`, so the subscription is put into disposables_ and must not
        // outlive the controller.
        Engine::AddTo(signalBus_->GetStream<SignalSaveGame>()->Subscribe([this] { Save(); }), disposables_);
    }
    if (auto ua = Services::ServicesHub::Instance().UaService())
        Engine::AddTo(ua->Data().OnReset()->Subscribe([this] { Reset(); }), disposables_);
}

std::shared_ptr<GameDataVo> GameDataController::GetCurrentGameData()
{
    // The same object is refreshed on every call, so a pointer returned earlier shows the new
    // values too. The parts are shared with the services, not copied: a later change to the
    // profile is visible through the record.
    currentGameData_->ApplicationVersion = Engine::Application::Version();
    currentGameData_->UtcTime = Engine::DateTime::UtcNow();
    currentGameData_->PlayerVo = player_->DataVo();
    currentGameData_->CardsVo = cardsDataService_->CardsVo();
    currentGameData_->Chests = chestDataService_->GetChestsVo();
    return currentGameData_;
}

void GameDataController::Save()
{
    // Any number of requests during SetGameData collapse into one flag, and so into one save
    // afterwards.
    if (settingData_) {
        savePending_ = true;
        return;
    }
    // No profile means no record is in use yet; writing now could replace a good stored game with
    // an empty one.
    if (!player_->DataVo()) {
        CustomDebug::LogWarning("[GameDataController] Save() before the saved game was loaded: nothing is written");
        return;
    }
    SaveLocalData(*GetCurrentGameData());
}

void GameDataController::SaveLocalData(const GameDataVo& savedData)
{
    const double start = Engine::Time::RealtimeSinceStartupAsDouble();
    if (!localStorage_) {
        CustomDebug::LogError("[GameDataController] SaveLocalData() error: no store");
        return;
    }
    // `start` is captured by value, so the callback does not depend on this function still running
    // when it reports the duration.
    localStorage_->Save(savedData, [start](bool success, int responseCode) {
        CustomDebug::Log(std::string("[GameDataController] SaveLocalData() complete success = ") +
                         (success ? "True" : "False") + "; durationTime = " +
                         Engine::Invariant::ToString(Engine::Time::RealtimeSinceStartupAsDouble() - start));
        if (!success)
            CustomDebug::LogErrorFormat("[GameDataController] SaveLocalData() error responseCode = {0}", responseCode);
    });
}

std::shared_ptr<GameDataVo> GameDataController::GetDefaultData()
{
    CustomDebug::Log("[GameDataController] loaded data is null create from default setting");
    auto data = std::make_shared<GameDataVo>();
    // The application version stays unset here; GetCurrentGameData fills it in when the record is
    // saved.
    data->PlayerVo = std::make_shared<PlayerVo>(playerSetting_->CreateDefaultProfile());
    data->CardsVo = cardsDataService_->CreateDefaultCards();
    data->Chests = std::make_shared<ChestList>();
    data->UtcTime = Engine::DateTime::MinValue();
    return data;
}

void GameDataController::SetGameData(const std::shared_ptr<GameDataVo>& gameData, bool useDefaultData)
{
    {
        // A service that saves while it takes its part (the card service making the default
        // set) would store a record whose later parts are not in use yet.
        settingData_ = true;
        // The destructor clears the flag even when a setter throws. If it stayed set, every later
        // Save would only mark itself as pending and write nothing.
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{settingData_};
        // Runs before the hand-out so that the player and all setters see the corrected chapter
        // and level. It changes the given record itself.
        if (gameData->PlayerVo) ClampProgressIntoContent(*gameData->PlayerVo);
        player_->SetLoadedData(gameData->PlayerVo);
        for (const auto& setter : dataSetters_) setter->SetLoadedData(*gameData, useDefaultData);
    }
    // The inner block has ended, so settingData_ is false again and this Save writes instead of
    // deferring itself once more.
    if (savePending_) {
        savePending_ = false;
        Save();
    }
    SetLevelServiceLevel(player_->CurrentLevel());
    HandCardsToSquad(cardsDataService_->CardsVo());
    // Announced last: by now the player, the setters, the level service and the squad have all
    // been given their part, so subscribers can query them.
    onDataLoaded_->OnNext(LoadedData{gameData, useDefaultData});
}

std::string GameDataController::ToString(const GameDataVo& data)
{
    return "ApplicationVersion: " + data.ApplicationVersion.value_or("") + ", UtcTime: " + data.UtcTime.ToString() +
           ", PlayerVo: " + (data.PlayerVo ? data.PlayerVo->ToString() : std::string());
}

void GameDataController::LoadLocalData(std::function<void(bool)> result)
{
    const double start = Engine::Time::RealtimeSinceStartupAsDouble();
    bool loaded = false;
    // The lambda captures locals by reference, and `loaded` is read right after the call, so the
    // store has to answer before Load returns.
    auto respond = [&](bool success, std::shared_ptr<GameDataVo> record, int responseCode) {
        loaded = success;
        if (!success) {
            CustomDebug::LogErrorFormat("[GameDataController] LoadLocalData() error responseCode = {0}", responseCode);
            return;
        }
        // Success without a record means there is nothing saved yet, and a default game is
        // started. A failed load is different: no record is put into use and `result` gets false.
        const bool useDefaultData = !record;
        if (useDefaultData) record = GetDefaultData();
        SetGameData(record, useDefaultData);
        CustomDebug::LogFormat("[GameDataController] LoadLocalData() complete useDefaultData = {0}; localData = {1}; "
                               "durationTime = {2}",
                               useDefaultData ? "True" : "False", ToString(*record),
                               Engine::Invariant::ToString(Engine::Time::RealtimeSinceStartupAsDouble() - start));
    };
    if (localStorage_) localStorage_->Load(respond, false, false);
    else respond(true, nullptr, 0);
    if (result) result(loaded);
}

void GameDataController::Reset()
{
    CustomDebug::Log("[GameDataController] Reset()");
    // The default record goes into use first, then each IReset service resets itself on top of it.
    // The record is collected only after that, so the stored copy includes what those resets
    // changed, and onReset_ fires once the save has been handed over.
    SetGameData(GetDefaultData(), true);
    SetLevelServiceLevel(0);
    for (const auto& reset : resets_) reset->Reset();
    SaveLocalData(*GetCurrentGameData());
    onReset_->OnNext(Engine::Unit::Default);
}

} // namespace Brimrock::Flow

// The Ctor list below repeats the constructor's parameters in order, so a change to one needs the
// same change in the other.
BRIM_INTERFACE(Brimrock::Flow::IGameDataController, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::GameDataController, "Brimrock.Flow",
          .Implements<Brimrock::Flow::IGameDataController>()
              .Ctor<std::shared_ptr<Engine::SignalBus>, std::shared_ptr<Brimrock::Flow::IPlayer>,
                    std::shared_ptr<Brimrock::Flow::GameDataStorage>, std::shared_ptr<Brimrock::Flow::IPlayerSetting>, std::shared_ptr<Brimrock::Flow::ICardsDataService>,
                    std::shared_ptr<Brimrock::Flow::IChestDataService>,
                    std::vector<std::shared_ptr<Brimrock::Flow::ISetLoadedData>>,
                    std::vector<std::shared_ptr<Brimrock::Flow::IReset>>>())
