/*
 * Shows one chest, either locked or counting down to its opening, with the rewards it may hold.
 * Open stores the chest's guid on the view, asks the chest service for its state and fills the
 * window to match. Showing the window starts a repeating timer whose ticks read that guid and the
 * stored state, and hiding it stops the timer. Initialize must come before Open, because it adds
 * the listeners that run the timer. The unlock button starts the opening, reports it and hides the
 * window.
 */
#include "ui/menu/screens/UiViewsChestInfo.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "engine/rx/Observable.h"
#include "engine/types/Exceptions.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/ChestDataService.h"
#include "game/services/analytics/AnalyticsEventData.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/ShopRecords.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/Localization.h"
#include "ui/menu/screens/internal/ViewParts.h"

#include <fmt/format.h>

namespace Brimrock::Ui {

using Corvel::CustomDebug;
using Internal::SetShown;
using Internal::SetText;

std::string UiViewsChestInfo::MissingParts() const
{
    return Internal::MissingFields(UiView::MissingParts(), {{static_cast<bool>(ButtonCloseBg), "ButtonCloseBg"},
                                                                {static_cast<bool>(ButtonUnlock), "ButtonUnlock"},
                                                                {static_cast<bool>(TextTime), "TextTime"}});
}

UiViewsChestInfoPresenter::UiViewsChestInfoPresenter(std::shared_ptr<Flow::IChestDataService> chestDataService,
                                                     std::shared_ptr<Pellik::ILocalizationProvider> localizationProvider,
                                                     std::shared_ptr<Data::UiSettings> uiSettings)
    : chestDataService(std::move(chestDataService)),
      localizationProvider(std::move(localizationProvider)),
      uiSettings(std::move(uiSettings))
{
}

void UiViewsChestInfoPresenter::Initialize()
{
    UiPresenter::Initialize();
    Hide();
    UiViewsChestInfo* view = View();
    if (!view) return;
    if (Engine::Button* close = view->ButtonCloseBg.Get())
        Engine::AddTo(close->OnClickAsObservable()->Subscribe([this](Engine::Unit) { Hide(); }), Disposables);
    if (Engine::Button* unlock = view->ButtonUnlock.Get())
        Engine::AddTo(unlock->OnClickAsObservable()->Subscribe([this](Engine::Unit) {
            // The guid is read from the view at click time, so the button acts on the chest opened
            // last.
            if (UiViewsChestInfo* shown = View()) ButtonUnlock(shown->Guid);
        }),
                      Disposables);
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
        if (UiViewsChestInfo* shown = View()) shown->GetTransform()->SetAsLastSibling();
        // Stopping first keeps a second show from leaving two timers running, as uiUpdater can
        // hold only one.
        StopTimer();
        // Without settings the countdown ticks once a second.
        const double interval = uiSettings ? uiSettings->UiUpdateIntervalSeconds() : 1.0;
        uiUpdater = Engine::Observable::Interval(interval)->Subscribe([this](std::int64_t) { UiUpdate(); });
    }),
                  Disposables);
    Engine::AddTo(OnHide()->Subscribe([this](Pellik::UiPresenter<>*) { StopTimer(); }), Disposables);
}

void UiViewsChestInfoPresenter::Dispose()
{
    // The timer is kept outside Disposables and its callback holds a bare pointer to this
    // presenter, so it has to be stopped here as well as on hide.
    StopTimer();
    UiPresenter::Dispose();
}

void UiViewsChestInfoPresenter::StopTimer()
{
    // Does nothing when no timer runs, so show, hide and dispose can call it in whatever order
    // they come.
    if (uiUpdater) uiUpdater->Dispose();
    uiUpdater.reset();
}

void UiViewsChestInfoPresenter::Open(const Engine::Guid& guid)
{
    // When the window is already open the show listener is not needed again: the running timer
    // carries on and picks up the new guid at its next tick.
    if (!IsShow()) Show();
    UiViewsChestInfo* view = View();
    if (!view) return;
    SetText(view->TextTitle, GetTitle(guid));
    view->Guid = guid;
    SetViewState(chestDataService->GetChestState(guid), guid);
}

std::string UiViewsChestInfoPresenter::GetTitle(const Engine::Guid& guid)
{
    const Flow::ChestVo* chest = chestDataService ? chestDataService->GetChestVoByGuid(guid) : nullptr;
    if (!chest || !localizationProvider) return {};
    // The constant is appended after the chest id, despite its name. An unknown chest or a missing
    // provider gives an empty title.
    return localizationProvider->Get(chest->Id + PrefixChestTitle);
}

void UiViewsChestInfoPresenter::SetViewState(Flow::EChestState state, const Engine::Guid& guid)
{
    // Kept for the timer, which acts only on a chest in progress. Callers may open the window just
    // for the two states handled below; others raise the exception.
    currentState = state;
    switch (state) {
    case Flow::EChestState::Progress:
        SetProgressState(guid);
        break;
    case Flow::EChestState::Lock:
        SetLockState(guid);
        break;
    default:
        throw Engine::ArgumentOutOfRangeException("state");
    }
}

void UiViewsChestInfoPresenter::SetLockState(const Engine::Guid& guid)
{
    UiViewsChestInfo* view = View();
    if (!view) return;
    // TimerContainer stays as an earlier progress state or the template left it.
    SetShown(view->UnlockButton, true);
    // A locked chest shows its full opening time; SetProgressState shows the time left instead.
    SetText(view->TextTime, localizationProvider ? localizationProvider->GetTime(chestDataService->GetOpeningTime(guid))
                                                 : std::string());
    ShowPotentialReward(guid);
    Flow::ChestVo* inProgress = nullptr;
    // The button is offered only while no chest is opening, so a second one cannot be started from
    // here. The call needs the out parameter, but only its result matters. UnlockButton, shown
    // above, is a separate part that follows this chest's own state.
    if (Engine::Button* unlock = view->ButtonUnlock.Get())
        unlock->GetGameObject()->SetActive(!chestDataService->HasChestsInProgress(inProgress));
}

void UiViewsChestInfoPresenter::SetProgressState(const Engine::Guid& guid)
{
    UiViewsChestInfo* view = View();
    if (!view) return;
    SetShown(view->UnlockButton, false);
    SetShown(view->TimerContainer, true);
    SetText(view->TextTime, localizationProvider
                                ? localizationProvider->GetTime(chestDataService->GetRemainingOpenTime(guid))
                                : std::string());
    ShowPotentialReward(guid);
}

void UiViewsChestInfoPresenter::UiUpdate()
{
    // The timer runs for locked chests too, but their opening time does not count down, so those
    // ticks do nothing.
    if (currentState == Flow::EChestState::Progress) UpdateProgressState();
}

void UiViewsChestInfoPresenter::UpdateProgressState()
{
    UiViewsChestInfo* view = View();
    if (!view || !chestDataService) return;
    const Engine::Guid guid = view->Guid;
    // The chest may have left the list meanwhile (collected from elsewhere): nothing to count.
    if (!chestDataService->GetChestVoByGuid(guid)) {
        // Hide reaches StopTimer through the hide listener, so this tick is the last one. The same
        // holds when the remaining time runs out below.
        Hide();
        return;
    }
    if (chestDataService->IsRemainingOpenTimeReached(guid)) Hide();
    SetText(view->TextTime, localizationProvider
                                ? localizationProvider->GetTime(chestDataService->GetRemainingOpenTime(guid))
                                : std::string());
}

void UiViewsChestInfoPresenter::ShowPotentialReward(const Engine::Guid& guid)
{
    UiViewsChestInfo* view = View();
    if (!view) return;
    const Flow::ChestVo* chest = chestDataService->GetChestVoByGuid(guid);
    Data::ChestInfoPtr info = chest ? chestDataService->GetChestInfo(chest->Id) : nullptr;
    // Without the chest or its record the reward area keeps what it showed before.
    if (!chest || !info) return;
    CustomDebug::Log("[UiViewsChestInfoPresenter] ShowPotentialReward chestVo id = " + chest->Id +
                     "; rewardsChest RewardChest = " + info->RewardChest);
    auto rewards = Data::DataHub::Instance().ChestReward();
    Data::ChestRewardInfoPtr table;
    // The look-up throws for an unknown table. Catching it here leaves the table null, so the
    // chest still opens with its icon and both reward containers are hidden.
    try {
        table = rewards ? rewards->GetRewardById(info->RewardChest) : nullptr;
    } catch (const std::out_of_range&) {
        CustomDebug::LogError("[UiViewsChestInfoPresenter] The chest '" + chest->Id + "' names the reward table '" +
                              info->RewardChest + "', which the content lacks");
    }
    if (Engine::Image* icon = view->ChestIconContainer.Get()) icon->sprite = info->Icon();
    int min = 0;
    int max = 0;
    // The null test comes first, so the table is asked only when there is one, and the call fills
    // both bounds. A range of 100 to 250 reads "100-250", and a card count of 5 further down reads
    // "x5".
    const bool hasCurrency = table && table->HasCurrencyMinMax(min, max);
    SetShown(view->CurrencyContainer, hasCurrency);
    if (hasCurrency) SetText(view->TextCurrencyAmount, fmt::format("{0}-{1}", min, max));
    int count = 0;
    const bool hasCards = table && table->HasCardCount(count);
    SetShown(view->CardsContainer, hasCards);
    if (hasCards) SetText(view->TextCardsAmount, fmt::format("x{0}", count));
}

void UiViewsChestInfoPresenter::ButtonUnlock(const Engine::Guid& guid)
{
    if (!chestDataService) return;
    // SendAnalytics looks the chest up again by guid, so its event depends on the chest still
    // being in the list after Unlock. It also relies on the null test above, having none for the
    // service itself.
    chestDataService->Unlock(guid);
    SendAnalytics(guid);
    Hide();
}

void UiViewsChestInfoPresenter::SendAnalytics(const Engine::Guid& guid)
{
    const Flow::ChestVo* chest = chestDataService->GetChestVoByGuid(guid);
    Data::ChestInfoPtr info = chest ? chestDataService->GetChestInfo(chest->Id) : nullptr;
    auto events = Services::ServicesHub::Instance().EventsService();
    // A missing chest leaves info null as well, so this test covers both.
    if (!info || !events) return;
    // The duration is the chest's full opening time in seconds, not the time left.
    Modules::General::EventParameters parameters{{"duration", std::to_string(info->OpenTimeSeconds())},
                                                 {"chest_type", info->Id()}};
    events->AnalyticsEvent().SendCustomAnalyticsEvent(
        std::make_shared<Services::Analytics::CustomEventData>(ChestOpenTimerStartEvent, std::move(parameters)));
}

} // namespace Brimrock::Ui

// The Ctor list follows the order of the presenter's constructor parameters; keep the two in step.
BRIM_COMPONENT(Brimrock::Ui::UiViewsChestInfo, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_TYPE(Brimrock::Ui::UiViewsChestInfoPresenter, "Brimrock.Ui",
          .Ctor<std::shared_ptr<Brimrock::Flow::IChestDataService>, std::shared_ptr<Pellik::ILocalizationProvider>,
                std::shared_ptr<Brimrock::Data::UiSettings>>())
