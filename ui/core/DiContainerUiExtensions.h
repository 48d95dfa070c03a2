// Binding a screen into a container: its view made from a template under a canvas, and
// its presenter.
//
//   DiContainerUiExtensions::BindViewPresenter<UiViewSettings, UiViewSettingsPresenter>(container, settingsTemplate, canvas);
//
// The view binding is lazy and the presenter's is not: at container start each presenter
// is made, which copies its view's template under the canvas (every component of the
// copy injected before its Awake) and hands the view to the presenter. A view is bound
// under its own class and its registered interfaces, a presenter also under IUiPresenter
// (so the windows controller gets every presenter, in binding order), both single.
// A canvas-group view's template without Body or CanvasGroup is refused here, naming the
// view.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/di/DiContainer.h"
#include "engine/di/DiException.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Pellik {

struct DiContainerUiExtensions {
    // The view, single: the TView component of one new copy of the template, under the
    // canvas's transform.
    template <class TView>
    static Engine::FromBinder<TView> BindView(Engine::DiContainer& container, const TView* view, const Engine::Canvas* canvas)
    {
        return BindViewUnder<TView>(container, view ? view->GetGameObject() : nullptr, canvas ? canvas->GetTransform() : nullptr);
    }

    // The presenter, single and made when the container starts.
    template <class TPresenter>
    static Engine::FromBinder<TPresenter> BindPresenter(Engine::DiContainer& container)
    {
        static_assert(std::is_base_of_v<IUiPresenter, TPresenter>, "BindPresenter: the class must be a presenter");
        std::vector<Engine::TypeId> contracts{Engine::TypeOf<TPresenter>()};
        auto add = [&contracts](Engine::TypeId type) {
            if (std::find(contracts.begin(), contracts.end(), type) == contracts.end()) contracts.push_back(type);
        };
        for (Engine::TypeId type : Engine::DiContainer::InterfacesOf(Engine::TypeOf<TPresenter>())) add(type);
        add(Engine::TypeOf<IUiPresenter>());
        Engine::DI::AddEngineContracts<TPresenter>(contracts);
        auto statement = container.AddStatement(std::move(contracts));
        statement->concrete = Engine::TypeOf<TPresenter>();
        return Engine::FromBinder<TPresenter>(container, std::move(statement)).AsSingle().NonLazy();
    }

    template <class TView, class TPresenter>
    static void BindViewPresenter(Engine::DiContainer& container, const TView* view, const Engine::Canvas* canvas)
    {
        BindView<TView>(container, view, canvas);
        BindPresenter<TPresenter>(container);
    }

    // The same with a parent object in place of a canvas.
    template <class TView, class TPresenter>
    static void BindViewPresenter(Engine::DiContainer& container, const TView* view, const Engine::GameObject* parent)
    {
        BindViewUnder<TView>(container, view ? view->GetGameObject() : nullptr,
                             parent ? parent->GetTransform() : nullptr);
        BindPresenter<TPresenter>(container);
    }

    // As BindPresenter, with one more constructor argument (a shared object or a scene
    // object such as a canvas).
    template <class TPresenter, class TArgument>
    static Engine::FromBinder<TPresenter> BindPresenterWithArgument(Engine::DiContainer& container, TArgument&& argument)
    {
        return BindPresenter<TPresenter>(container).WithArguments(std::forward<TArgument>(argument));
    }

    // The view from a template object under `parent`, then the presenter with its argument.
    template <class TView, class TPresenter, class TArgument>
    static void BindViewPresenterWithArgument(Engine::DiContainer& container, const Engine::GameObject* view,
                                              const Engine::Transform* parent, TArgument&& argument)
    {
        BindViewUnder<TView>(container, view, parent);
        BindPresenterWithArgument<TPresenter>(container, std::forward<TArgument>(argument));
    }

    // The view's binding under any transform, after checking the template.
    template <class TView>
    static Engine::FromBinder<TView> BindViewUnder(Engine::DiContainer& container, const Engine::GameObject* viewTemplate,
                                                   const Engine::Transform* parent)
    {
        static_assert(std::is_base_of_v<UiView, TView>, "BindView: the class must be a UiView");
        const std::string name = Engine::TypeOf<TView>()->Name();
        if (!Engine::IsAlive(viewTemplate)) throw Engine::DiException("BindView<" + name + ">: no view template was given");
        const TView* component = viewTemplate->GetComponentInChildren<TView>(true);
        if (!component)
            throw Engine::DiException("BindView<" + name + ">: the template '" + viewTemplate->Name() + "' has no " + name);
        if (std::string missing = component->MissingParts(); !missing.empty())
            throw Engine::DiException("BindView<" + name + ">: the template '" + viewTemplate->Name() + "' has " + missing);
        return container.BindInterfacesAndSelfTo<TView>()
            .FromComponentInNewPrefab(viewTemplate)
            .UnderTransform(const_cast<Engine::Transform*>(parent))
            .AsSingle();
    }
};

} // namespace Pellik
