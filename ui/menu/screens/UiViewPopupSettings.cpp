/*
 * Ties the settings window's visibility to player input and hands its two switches to a sound
 * helper. Initialize hides the window, then subscribes to the presenter's own show and hide
 * streams, so the input signals follow visibility itself and the close buttons need only call
 * Hide. The helper keeps its subscriptions in a separate set, which Dispose releases.
 */
#include "ui/menu/screens/UiViewPopupSettings.h"

#include "engine/content/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"
#include "game/flow/GameSignals.h"
#include "game/services/hub/ServicesHub.h"
#include "ui/core/UiViewExtensions.h"
#include "ui/menu/screens/internal/ViewParts.h"

namespace Brimrock::Ui {

std::string UiViewPopupSettings::MissingParts() const
{
    return Internal::MissingFields({}, {{static_cast<bool>(ButtonClose), "ButtonClose"},
                                        {static_cast<bool>(ButtonCrossClose), "ButtonCrossClose"},
                                        {static_cast<bool>(ButtonMusic), "ButtonMusic"},
                                        {static_cast<bool>(ButtonSound), "ButtonSound"}});
}

UiViewPopupSettingsPresenter::UiViewPopupSettingsPresenter(std::shared_ptr<Engine::SignalBus> bus)
    : signalBus(std::move(bus)), helperDisposables(std::make_shared<Engine::CompositeDisposable>())
{
}

void UiViewPopupSettingsPresenter::Initialize()
{
    UiPresenter::Initialize();
    UiViewPopupSettings* view = View();
    if (!view) return;
    Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(view);
    // Before the listeners, so the start-up hide sends no input signal.
    Hide();
    SetShowHideListeners();
    SetCloseButtonsListeners();
    // The helper gets the resolved toggles and shares ownership of the set it puts its
    // subscriptions in.
    settingsHelper.Initialize(Services::ServicesHub::Instance().SoundService(), view->ButtonMusic.Get(),
                              view->ButtonSound.Get(), helperDisposables);
}

void UiViewPopupSettingsPresenter::Dispose()
{
    // The base class does not know this set, so it is released here. It exists from construction
    // on, so this also works when Initialize stopped early for want of a view.
    helperDisposables->Dispose();
    UiPresenter::Dispose();
}

void UiViewPopupSettingsPresenter::SetShowHideListeners()
{
    Engine::AddTo(OnShow()->Subscribe([this](Pellik::UiPresenter<>*) {
                      if (UiViewPopupSettings* view = View()) view->GetTransform()->SetAsLastSibling();
                      if (signalBus) signalBus->Fire(Flow::SignalAllowedPlayerInput(false));
                      // Read again on each show, since the sound settings may have changed while
                      // the popup was closed.
                      settingsHelper.RefreshToggleButtons();
                  }),
                  Disposables);
    Engine::AddTo(OnHide()->Subscribe([this](Pellik::UiPresenter<>*) {
                      if (signalBus) signalBus->Fire(Flow::SignalAllowedPlayerInput(true));
                  }),
                  Disposables);
}

void UiViewPopupSettingsPresenter::SetCloseButtonsListeners()
{
    UiViewPopupSettings* view = View();
    // The list holds pointers so the loop visits the view's own handles without copying them.
    for (const Engine::Handle<Engine::Button>* close : {&view->ButtonClose, &view->ButtonCrossClose})
        if (Engine::Button* button = close->Get())
            Engine::AddTo(button->OnClickAsObservable()->Subscribe([this](Engine::Unit) { Hide(); }), Disposables);
}

} // namespace Brimrock::Ui

// The Ctor type has to match the presenter's constructor parameter.
BRIM_COMPONENT(Brimrock::Ui::UiViewPopupSettings, "Brimrock.Ui", .Base<Pellik::UiView>())
BRIM_TYPE(Brimrock::Ui::UiViewPopupSettingsPresenter, "Brimrock.Ui", .Ctor<std::shared_ptr<Engine::SignalBus>>())
