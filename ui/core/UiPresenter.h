// Presenters: the plain objects that own a screen's behaviour, one per view.
//
// A screen is a view (a UiView component holding its widgets) and a presenter derived
// from UiPresenter<TView>. The scene's container makes the presenter at start (its
// binding is non-lazy, see DiContainerUiExtensions), which copies the view's template
// under its canvas; then it fills the presenter's injected fields (the view, the
// localization provider and setter, the signal bus) and calls Initialize() at order 0.
// A presenter takes its other dependencies in its constructor and, in its own
// Initialize(), calls the base Initialize() first, keeps its subscriptions in
// Disposables and usually hides its view at the end:
//
//   class UiViewSettingsPresenter : public Pellik::UiPresenter<UiViewSettings> {
//   public:
//       void Initialize() override {
//           UiPresenter::Initialize();
//           Pellik::UiEffects::UiViewExtensions::EnableButtonEffects(View());
//           Engine::AddTo(View()->ButtonClose->OnClickAsObservable()->Subscribe([this] { Hide(); }), Disposables);
//           Hide();
//       }
//   };
//
// UiPresenter<> (no view type) is the base that streams and schemes name as "a
// presenter"; IUiPresenter is the contract the schemes and the windows controller use.
// Main thread only.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/di/Contracts.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "engine/ui/Selectable.h"
#include "ui/core/Localization.h"
#include "ui/core/UiSignals.h"
#include "ui/core/UiView.h"
#include "ui/core/UiViewExtensions.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Pellik {

template <class TView = void>
class UiPresenter;

// An optional parameterless callback (empty: none).
using UiCallback = std::function<void()>;

class IUiPresenter {
public:
    virtual ~IUiPresenter() = default;

    // One item per Show / Hide, the presenter itself.
    virtual Engine::ObservablePtr<UiPresenter<>*> OnShow() = 0;
    virtual Engine::ObservablePtr<UiPresenter<>*> OnHide() = 0;
    virtual void Show() = 0;
    virtual void ShowWithAnimation(UiCallback complete) = 0;
    virtual void Hide() = 0;
    virtual void HideWithAnimation(UiCallback complete) = 0;
    virtual bool IsShow() = 0;
    // Disables (true) or enables (false) every button active in the view's tree.
    virtual void Lock(bool value) = 0;
    virtual UiView* GetUiView() = 0;
};

template <>
class UiPresenter<void> : public Engine::Object, public Engine::IInitializable, public Engine::IDisposable {
public:
    void Initialize() override {}
    void Dispose() override {}
};

template <class TView>
class UiPresenter : public UiPresenter<>, public IUiPresenter, public Engine::IInjectable {
    static_assert(std::is_base_of_v<UiView, TView>, "UiPresenter<TView>: TView must be a UiView");

public:
    UiPresenter()
        : _onShow(std::make_shared<Engine::Subject<UiPresenter<>*>>()),
          _onHide(std::make_shared<Engine::Subject<UiPresenter<>*>>())
    {
    }

    Engine::ObservablePtr<UiPresenter<>*> OnShow() final { return _onShow->AsObservable(); }
    Engine::ObservablePtr<UiPresenter<>*> OnHide() final { return _onHide->AsObservable(); }

    // Localizes a localizable view, then wires the click signal of the buttons and
    // toggles active in the view now. The view is not hidden here.
    void Initialize() override
    {
        TView* view = View();
        if (!view) return;
        if (auto* localizable = dynamic_cast<ILocalizable*>(view)) LocalizableInit(*localizable);
        UiEffects::UiViewExtensions::AddSignalClick(view, _signalBus);
    }

    // Releases the subscriptions in Disposables; the streams stay open.
    void Dispose() override { Disposables.Dispose(); }

    // Shows the view, then emits on OnShow, then fires SignalShowView.
    void Show() override
    {
        TView* view = View();
        if (view) view->Show(true);
        _onShow->OnNext(this);
        if (_signalBus) _signalBus->Fire(SignalShowView{Engine::Handle<UiView>(view)});
    }
    // Hides the view, then emits on OnHide, then fires SignalHideView; the emission and
    // the signal come also when the view was hidden already.
    void Hide() override
    {
        TView* view = View();
        if (view) view->Hide();
        _onHide->OnNext(this);
        if (_signalBus) _signalBus->Fire(SignalHideView{Engine::Handle<UiView>(view)});
    }
    // Without an animation of their own: Hide() / Show(), then `complete`.
    void HideWithAnimation(UiCallback complete) override
    {
        Hide();
        if (complete) complete();
    }
    void ShowWithAnimation(UiCallback complete) override
    {
        Show();
        if (complete) complete();
    }

    bool IsShow() final
    {
        TView* view = View();
        return view && view->IsShow();
    }
    // Buttons on inactive objects keep their enabled flag.
    void Lock(bool value) final
    {
        TView* view = View();
        if (!view) return;
        for (Engine::Button* button : view->GetGameObject()->template GetComponentsInChildren<Engine::Button>(false))
            button->SetEnabled(!value);
    }
    UiView* GetUiView() final { return View(); }

    // The view; null once the scene destroyed it.
    TView* View() const { return _view.Get(); }
    const std::shared_ptr<ILocalizationProvider>& Localization() const { return _localization; }

    BRIM_INJECT(_view, _localization, _localizationSetter, _signalBus)

protected:
    std::string Translate(std::string_view key, const LocalizationArgs& args) { return _localization->Get(key, args); }
    std::string Translate(std::string_view key) { return _localization->Get(key); }
    void LocalizableInit(ILocalizable& localizable) { _localizationSetter->InitLocalizable(localizable); }
    const std::shared_ptr<Engine::SignalBus>& SignalBus() const { return _signalBus; }

    // The presenter's subscriptions, released by Dispose().
    Engine::CompositeDisposable Disposables;

private:
    Engine::SubjectPtr<UiPresenter<>*> _onShow;
    Engine::SubjectPtr<UiPresenter<>*> _onHide;
    Engine::Handle<TView> _view;
    std::shared_ptr<ILocalizationProvider> _localization;
    std::shared_ptr<ILocalizationSetter> _localizationSetter;
    std::shared_ptr<Engine::SignalBus> _signalBus;
};

} // namespace Pellik
