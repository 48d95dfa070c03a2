// UI schemes: ordered groups of presenters shown, hidden, locked and unlocked together.
//
// A scheme derives UiSchemeBuilder and adds its presenters in display order in its
// Initialize() (the container calls it at start; the presenters come from the scene's
// container). The list only grows, and the same presenter may be added twice.
//
//   class UiSchemeMainMenu : public Pellik::UiSchemeBuilder {
//   public:
//       void Initialize() override { AddPresenter<UiViewsMainMenuButtonsBarPresenter>(); ... }
//   };
#pragma once

#include "engine/di/Contracts.h"
#include "engine/di/DiContainer.h"
#include "engine/types/Exceptions.h"
#include "engine/types/Object.h"
#include "ui/core/UiPresenter.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Pellik {

class UiSchemeBuilder : public Engine::Object, public Engine::IInitializable, public Engine::IInjectable {
public:
    void Initialize() override {}

    // Resolves T from the container and appends it (no check for duplicates).
    template <class T>
    void AddPresenter()
    {
        _presenters.push_back(Container().template Resolve<T>());
    }
    const std::vector<std::shared_ptr<IUiPresenter>>& GetPresenters() const { return _presenters; }

    // Every presenter in list order, animated or not.
    void Show(bool withAnimation);
    // Every presenter in list order that is shown; hidden ones are skipped.
    void Hide(bool withAnimation);
    void Lock();
    void UnLock();
    // The first entry that is this presenter; a presenter not in the list is ignored.
    void LockPresenter(const IUiPresenter* presenter);
    void UnlockPresenter(const IUiPresenter* presenter);

    // T from the container, whether in this scheme or not. HidePresenter does not ask
    // whether it is shown.
    template <class T>
    void ShowPresenter(bool withAnimation)
    {
        ShowOne(*Container().template Resolve<T>(), withAnimation);
    }
    template <class T>
    void HidePresenter(bool withAnimation)
    {
        HideOne(*Container().template Resolve<T>(), withAnimation);
    }
    // T from the container; the flag changes nothing.
    template <class T>
    std::shared_ptr<T> GetPresenter(bool withAnimation = false)
    {
        (void)withAnimation;
        return Container().template Resolve<T>();
    }

    // For each presenter in list order: records its view's sibling index (replacing an
    // earlier record), then moves the view last (first) under its parent. Each record
    // sees the moves made before it in the same pass.
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Puts each recorded view back at its recorded index, in list order; the records stay.
    void RestoreSibling();

    void Inject(Engine::DiContainer& container) override;

protected:
    Engine::DiContainer& Container() const;

    static void ShowOne(IUiPresenter& presenter, bool withAnimation);
    static void HideOne(IUiPresenter& presenter, bool withAnimation);

private:
    void LockFirst(const IUiPresenter* presenter, bool value);
    void MoveSiblings(bool last);

    std::vector<std::shared_ptr<IUiPresenter>> _presenters;
    std::unordered_map<const IUiPresenter*, int> _siblingIndexes;
    // Weak: the container owns the scheme.
    std::weak_ptr<Engine::DiContainer> _container;
};

} // namespace Pellik
