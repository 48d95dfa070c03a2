// The location map, the main menu's home screen: the current chapter's map with one
// mission marker per location, the soft currency, the settings and battle buttons, and
// the row of chest slots in which won chests wait, unlock on a timer and are collected.
//
// The battle button asks the state machine for the battle after the hide delay; taps
// while a start is pending are ignored, so one press burst starts one battle. Tapping a
// slot opens the chest info popup, or for a ready chest collects it and opens the reward
// reveal. A chapter without its location view, or a level without its marker, is logged
// once and shown as far as it exists, without scrolling; a saved chapter past the last
// one shows the last chapter.
//
// The settings popup is optional: the scene binds it with the card screens, and the map
// is then made with it (the constructor with the most parameters the container can
// satisfy wins); without it ButtonSettings does nothing.
//
// Timers: the battle delay, the slot refresh and the 1.3 s presentation of a new chest
// run in game time; the hide fade runs unscaled. Main thread only.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Guid.h"
#include "engine/rx/Disposables.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/flow/ChestDataService.h"
#include "ui/core/UiCollection.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Brimrock::Data {
class UiSettings;
}
namespace Brimrock::Flow {
class IGameDataController;
class IPlayer;
class IStateChangeController;
} // namespace Brimrock::Flow
namespace Pellik {
class ILocalizationProvider;
class IPopupWindowController;
} // namespace Pellik

namespace Brimrock::Ui {

class ButtonsToggleGroup;
class CardsCountNotification;
class UiViewsChestInfoPresenter;
class UiViewsChestRewardPresenter;

// One location's marker on the map: complete, progress or lock, one image at a time.
class UiViewMarkerMissionItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::Image> ImageComplete;
    Engine::Handle<Engine::Image> ImageProgress;
    Engine::Handle<Engine::Image> ImageLock;

    BRIM_FIELDS(ImageComplete, ImageProgress, ImageLock)

    void SetComplete();
    void SetProgress();
    void SetLock();
};

// One chapter's map: a marker per location in location order, and the toggle group that
// marks the last tapped marker on its own.
class UiViewLocation : public Pellik::UiView {
public:
    std::vector<Engine::Handle<UiViewMarkerMissionItem>> ButtonsLocationMarker;
    Engine::Handle<::Brimrock::Ui::ButtonsToggleGroup> ButtonsToggleGroup;

    BRIM_FIELDS(ButtonsLocationMarker, ButtonsToggleGroup)
};

// The state views of a chest slot; exactly one is shown at a time.
class UiViewChestSlotStateEmpty : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> TextEmtylabel;
    BRIM_FIELDS(TextEmtylabel)
};
class UiViewChestSlotStateLock : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> TextTime; // the full opening time
    Engine::Handle<Engine::Text> TextTapToUnlock;
    BRIM_FIELDS(TextTime, TextTapToUnlock)
};
class UiViewChestSlotStateProgress : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> TextTime; // the remaining time
    BRIM_FIELDS(TextTime)
};
class UiViewChestSlotStateCollect : public Pellik::UiView {
public:
    Engine::Handle<Engine::Text> TextOpen;
    BRIM_FIELDS(TextOpen)
};

class UiViewChestSlotItem : public Pellik::UiView {
public:
    Engine::Handle<Engine::Button> ButtonOpen; // interactable only while a chest is in the slot
    Engine::Handle<Engine::Image> LockIcon;
    Engine::Handle<Engine::Image> CollectIcon;
    Engine::Handle<Engine::Image> ProgressIcon;
    Engine::Handle<Engine::Image> PreLockIcon;
    Engine::Handle<Engine::GameObject> PreLockContainer; // the first 1.3 s of a new chest
    std::vector<Engine::Handle<Pellik::UiView>> States;

    BRIM_FIELDS(ButtonOpen, LockIcon, CollectIcon, ProgressIcon, PreLockIcon, PreLockContainer, States)

    // Set by code: the chest in the slot; the empty id means none.
    Engine::Guid Guid;

    std::string MissingParts() const override;
};

class CollectionChestSlotItem : public Pellik::UiCollection<UiViewChestSlotItem> {};

// Location info items belong to the map's view set; nothing fills them.
class UiViewLocationInfoItem : public Pellik::UiView {};
class CollectionLocationInfoItem : public Pellik::UiCollection<UiViewLocationInfoItem> {};

class UiViewsMainMenuLocations : public Pellik::UiViewCanvasGroup {
public:
    Engine::Handle<Engine::Button> ButtonBattle; // its object is hidden when no chapter is left
    Engine::Handle<::Brimrock::Ui::CardsCountNotification> CardsCountNotification;
    Engine::Handle<Engine::Button> ButtonSettings;
    Engine::Handle<Engine::Text> TextMoney;
    Engine::Handle<Engine::ScrollRect> ScrollRect;
    Engine::Handle<CollectionChestSlotItem> CollectionChestSlotItems;
    std::vector<Engine::Handle<UiViewLocation>> Locations; // one per chapter, by chapter number

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, ButtonBattle, CardsCountNotification, ButtonSettings, TextMoney,
                        ScrollRect, CollectionChestSlotItems, Locations)

    std::string MissingParts() const override;
};

class UiViewsMainMenuLocationsPresenter final : public Pellik::UiPresenter<UiViewsMainMenuLocations> {
public:
    static constexpr float AddedChestSeconds = 1.3f;
    static constexpr float ScrollSeconds = 0.5f;
    static constexpr const char* CaptionKey = "PopUpInfoCaption";
    static constexpr const char* SlotsFullKey = "PopUpChestSlotsIsFullDescription";
    static constexpr const char* ChestRewardClaimEvent = "chest_reward_claim";

    UiViewsMainMenuLocationsPresenter(std::shared_ptr<Flow::IPlayer> player,
                                      std::shared_ptr<Flow::IStateChangeController> stateChangeController,
                                      std::shared_ptr<Flow::IGameDataController> gameDataController,
                                      std::shared_ptr<Pellik::IPopupWindowController> popupWindowController,
                                      std::shared_ptr<Pellik::IUiPresenter> popupSettingsPresenter,
                                      std::shared_ptr<Data::UiSettings> uiSettings,
                                      std::shared_ptr<Flow::IChestDataService> chestDataService,
                                      std::shared_ptr<UiViewsChestInfoPresenter> chestInfoPresenter,
                                      std::shared_ptr<UiViewsChestRewardPresenter> chestRewardPresenter,
                                      std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider);
    // Without the settings popup.
    UiViewsMainMenuLocationsPresenter(std::shared_ptr<Flow::IPlayer> player,
                                      std::shared_ptr<Flow::IStateChangeController> stateChangeController,
                                      std::shared_ptr<Flow::IGameDataController> gameDataController,
                                      std::shared_ptr<Pellik::IPopupWindowController> popupWindowController,
                                      std::shared_ptr<Data::UiSettings> uiSettings,
                                      std::shared_ptr<Flow::IChestDataService> chestDataService,
                                      std::shared_ptr<UiViewsChestInfoPresenter> chestInfoPresenter,
                                      std::shared_ptr<UiViewsChestRewardPresenter> chestRewardPresenter,
                                      std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider);

    void Initialize() override;
    void Dispose() override;

    // Fades the view out over the hide delay (unscaled), then hides it and calls `complete`.
    void HideWithAnimation(Pellik::UiCallback complete) override;

    // The markers and the slot row, as each show lays them out.
    void Open();
    // Only the error line with the current level.
    void SelectMarker(int index);

    // The battle button's press, as its pointer click delivers it (also while it is not
    // interactable).
    void BattleButtonClick();
    // A start is waiting for the hide delay.
    bool IsBattleStartPending() const { return battleStartPending; }

    // A slot's tap.
    void ChestOpen(UiViewChestSlotItem* slot);
    // One refresh tick: the slots that show progress.
    void UiUpdate();

    // The chapter whose map shows: the saved one, or the last one when it lies past it.
    int ShownChapter() const;

private:
    void ShowMarkers();
    void ShowChapter(int chapter);
    // The current marker, or none (with one error line) when the map lacks it.
    UiViewMarkerMissionItem* GetCurrentMarker();
    void MoveScrollToPosition(UiViewMarkerMissionItem* marker);
    void OnScrollRectDrag();
    void CheckBattleButton();
    void StartBattle();

    void UpdateChestDataInSlots();
    void ChestSlotsClear();
    void ChestSlotsApplyData();
    void ChestSlotUpdateState(UiViewChestSlotItem* slot);
    void ShowAddedChest();
    void ChestAdded(const Engine::Guid& guid);
    void ChestChange();
    void SendChestAnalytics(const std::string& id, const std::vector<Flow::CardReward>& cardRewards,
                            const std::vector<Data::CurrencyVo>& currencyRewards);
    void ConfigureIcons();
    void StopTimers();
    void StartRefreshTimer();
    void LogMapErrorOnce(const std::string& message);

    std::shared_ptr<Flow::IPlayer> player;
    std::shared_ptr<Flow::IStateChangeController> stateChangeController;
    std::shared_ptr<Flow::IGameDataController> gameDataController;
    std::shared_ptr<Pellik::IPopupWindowController> popupWindowController;
    std::shared_ptr<Pellik::IUiPresenter> popupSettingsPresenter;
    std::shared_ptr<Data::UiSettings> uiSettings;
    std::shared_ptr<Flow::IChestDataService> chestDataService;
    std::shared_ptr<UiViewsChestInfoPresenter> chestInfoPresenter;
    std::shared_ptr<UiViewsChestRewardPresenter> chestRewardPresenter;
    std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider;

    Engine::Guid lastAddedChest;
    Engine::DisposablePtr uiUpdater;
    Engine::DisposablePtr unlockedChestTimer;
    Engine::DisposablePtr battleTimer;
    Engine::TweenPtr fadeOut;
    bool battleStartPending = false;
    std::string lastMapError;
};

} // namespace Brimrock::Ui
