/*
 * Applies group operations to a list of presenters, going through it in the order in which they
 * were added. Inject must run before presenters are added or resolved by type, because both go
 * through Container(). Moving siblings and restoring them share the index map, keyed by presenter.
 */
#include "ui/core/UiSchemeBuilder.h"

#include "engine/core/Transform.h"
#include "engine/types/TypeRegistry.h"

namespace Pellik {

void UiSchemeBuilder::ShowOne(IUiPresenter& presenter, bool withAnimation)
{
    if (withAnimation)
        presenter.ShowWithAnimation({});
    else
        presenter.Show();
}

void UiSchemeBuilder::HideOne(IUiPresenter& presenter, bool withAnimation)
{
    if (withAnimation)
        presenter.HideWithAnimation({});
    else
        presenter.Hide();
}

void UiSchemeBuilder::Show(bool withAnimation)
{
    for (const auto& presenter : _presenters) ShowOne(*presenter, withAnimation);
}

void UiSchemeBuilder::Hide(bool withAnimation)
{
    // The state is asked just before each hide, so an entry that this loop has already hidden,
    // such as a duplicate, is skipped.
    for (const auto& presenter : _presenters)
        if (presenter->IsShow()) HideOne(*presenter, withAnimation);
}

void UiSchemeBuilder::Lock()
{
    for (const auto& presenter : _presenters) presenter->Lock(true);
}

void UiSchemeBuilder::UnLock()
{
    for (const auto& presenter : _presenters) presenter->Lock(false);
}

void UiSchemeBuilder::LockPresenter(const IUiPresenter* presenter) { LockFirst(presenter, true); }

void UiSchemeBuilder::UnlockPresenter(const IUiPresenter* presenter) { LockFirst(presenter, false); }

void UiSchemeBuilder::LockFirst(const IUiPresenter* presenter, bool value)
{
    // Duplicate entries point to the same presenter, so stopping at the first match leaves nothing
    // undone.
    for (const auto& entry : _presenters)
        if (entry.get() == presenter) {
            entry->Lock(value);
            return;
        }
}

void UiSchemeBuilder::SetAsLastSibling() { MoveSiblings(true); }

void UiSchemeBuilder::SetAsFirstSibling() { MoveSiblings(false); }

// Views move one at a time: for presenters A and B under one parent, moving last ends with A, B,
// but moving first ends with B, A.
void UiSchemeBuilder::MoveSiblings(bool last)
{
    for (const auto& presenter : _presenters) {
        UiView* view = presenter->GetUiView();
        if (!view) continue;
        Engine::Transform* transform = view->GetTransform();
        _siblingIndexes[presenter.get()] = transform->GetSiblingIndex();
        if (last)
            transform->SetAsLastSibling();
        else
            transform->SetAsFirstSibling();
    }
}

void UiSchemeBuilder::RestoreSibling()
{
    for (const auto& presenter : _presenters) {
        auto found = _siblingIndexes.find(presenter.get());
        // A presenter that had no view at the time of the move has no record and stays where it
        // is.
        if (found == _siblingIndexes.end()) continue;
        if (UiView* view = presenter->GetUiView()) view->GetTransform()->SetSiblingIndex(found->second);
    }
}

void UiSchemeBuilder::Inject(Engine::DiContainer& container) { _container = container.Self(); }

Engine::DiContainer& UiSchemeBuilder::Container() const
{
    auto container = _container.lock();
    if (!container) throw Engine::InvalidOperationException("The scheme has no container (it was not made by one, or it is gone)");
    // The local lock ends on return, so the reference is good only while another owner keeps the
    // container alive; use it at once and do not store it.
    return *container;
}

} // namespace Pellik

BRIM_TYPE(Pellik::UiSchemeBuilder, "Pellik")
