// The chest info popup: opened from a locked or unlocking chest slot of the map, it names
// the chest, shows what it may hold and how long it takes to open, and starts its timer.
// Only one chest unlocks at a time, so the unlock button shows only while none does.
// Opened on an unlocking chest it refreshes the remaining time and closes itself once the
// time is over; opened on a locked chest it keeps the full opening time.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/Guid.h"
#include "engine/rx/Disposables.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/flow/ChestVo.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"

#include <memory>
#include <string>

namespace Brimrock::Data {
class UiSettings;
}
namespace Brimrock::Flow {
class IChestDataService;
}
namespace Pellik {
class ILocalizationProvider;
}

namespace Brimrock::Ui {

class UiViewsChestInfo : public Pellik::UiView {
public:
    Engine::Handle<Engine::Button> ButtonCloseBg;
    Engine::Handle<Engine::Button> ButtonUnlock;
    Engine::Handle<Engine::GameObject> UnlockButton; // the group around the unlock button
    Engine::Handle<Engine::GameObject> TimerContainer;
    Engine::Handle<Engine::Text> TextTitle;
    Engine::Handle<Engine::Text> TextTime;
    Engine::Handle<Engine::GameObject> CurrencyContainer;
    Engine::Handle<Engine::Text> TextCurrencyAmount;
    Engine::Handle<Engine::GameObject> CardsContainer;
    Engine::Handle<Engine::Text> TextCardsAmount;
    Engine::Handle<Engine::Image> ChestIconContainer;

    BRIM_FIELDS(ButtonCloseBg, ButtonUnlock, UnlockButton, TimerContainer, TextTitle, TextTime, CurrencyContainer,
                TextCurrencyAmount, CardsContainer, TextCardsAmount, ChestIconContainer)

    // Set by code: the chest shown.
    Engine::Guid Guid;

    std::string MissingParts() const override;
};

class UiViewsChestInfoPresenter final : public Pellik::UiPresenter<UiViewsChestInfo> {
public:
    static constexpr const char* PrefixChestTitle = "_Title";
    static constexpr const char* ChestOpenTimerStartEvent = "chest_open_timer_start";

    UiViewsChestInfoPresenter(std::shared_ptr<Flow::IChestDataService> chestDataService,
                              std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider,
                              std::shared_ptr<Data::UiSettings> uiSettings);

    void Initialize() override;
    void Dispose() override;

    // Shows the popup for a chest that is not ready (a ready one: ArgumentOutOfRangeException).
    void Open(const Engine::Guid& guid);
    // The localized "<kind id>_Title".
    std::string GetTitle(const Engine::Guid& guid);
    // One refresh tick.
    void UiUpdate();
    // Starts the chest's timer, reports it and closes.
    void ButtonUnlock(const Engine::Guid& guid);
    void Close() { Hide(); }

    Flow::EChestState CurrentState() const { return currentState; }

private:
    void SetViewState(Flow::EChestState state, const Engine::Guid& guid);
    void SetLockState(const Engine::Guid& guid);
    void SetProgressState(const Engine::Guid& guid);
    void UpdateProgressState();
    void ShowPotentialReward(const Engine::Guid& guid);
    void SendAnalytics(const Engine::Guid& guid);
    void StopTimer();

    std::shared_ptr<Flow::IChestDataService> chestDataService;
    std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider;
    std::shared_ptr<Data::UiSettings> uiSettings;
    Flow::EChestState currentState = Flow::EChestState::Lock;
    Engine::DisposablePtr uiUpdater;
};

} // namespace Brimrock::Ui
