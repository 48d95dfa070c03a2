/*
 * Empties a mixed-item list and reads it back as plain views; both passes skip handles whose view
 * is already gone, so the views returned can be fewer than Count().
 */
#include "ui/core/UiCollection.h"

#include "engine/content/Serialization.h"

namespace Pellik {

void UiNotUniformCollection::Clear()
{
    for (const Engine::Handle<UiView>& item : _items)
        if (UiView* live = item.Get()) Engine::Destroy(live->GetGameObject());
    _items.clear();
}

std::vector<UiView*> UiNotUniformCollection::ItemViews() const
{
    std::vector<UiView*> views;
    for (const Engine::Handle<UiView>& item : _items)
        if (UiView* live = item.Get()) views.push_back(live);
    return views;
}

} // namespace Pellik

BRIM_INTERFACE(Pellik::IUiItemList, "Pellik")
BRIM_COMPONENT(Pellik::UiNotUniformCollection, "Pellik", .Implements<Pellik::IUiItemList>())
