// Lists of child views made at run time from templates.
//
// UiCollection<T> copies one item template under its root; each new item is localized
// (when it is ILocalizable), activated and wired for the click signal, like a screen.
// Its setter and signal bus are injected: the container fills them when it copies the
// template of the view that holds the collection. A concrete collection is an empty
// subclass naming its item type:
//
//   class UiCollectionChestSlotItems : public Pellik::UiCollection<UiViewChestSlotItem> {};
//
// UiNotUniformCollection takes a template per item and neither localizes nor wires.
// Items are destroyed at the end of the frame of their removal.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Objects.h"
#include "engine/core/Reflect.h"
#include "engine/di/DiContainer.h"
#include "engine/di/SignalBus.h"
#include "engine/types/Exceptions.h"
#include "ui/core/Localization.h"
#include "ui/core/UiView.h"
#include "ui/core/UiViewExtensions.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <vector>

namespace Pellik {

// The items of a list as plain views, in list order (tools and the headless inspector).
class IUiItemList {
public:
    virtual ~IUiItemList() = default;
    virtual std::vector<UiView*> ItemViews() const = 0;
};

template <class T>
class UiCollection : public Engine::MonoBehaviour, public Engine::IInjectable, public IUiItemList {
    static_assert(std::is_base_of_v<UiView, T>, "UiCollection<T>: T must be a UiView");

public:
    // A new item from the template under the root (local placement kept).
    T* AddItem()
    {
        T* itemTemplate = _collectionTemplate.Get();
        if (!itemTemplate)
            throw Engine::InvalidOperationException("The collection '" + Name() + "' has no item template");
        T* item = Engine::Instantiate(itemTemplate, _collectionRoot.Get(), false);
        if (auto* localizable = dynamic_cast<ILocalizable*>(item); localizable && _localizationSetter)
            _localizationSetter->InitLocalizable(*localizable);
        if (!item->GetGameObject()->ActiveInHierarchy()) item->GetGameObject()->SetActive(true);
        UiEffects::UiViewExtensions::AddSignalClick(item, _signalBus);
        _items.emplace_back(item);
        return item;
    }

    // Destroys the item's object, also when it is not in the list.
    void RemoveItem(T* item)
    {
        if (!item) return;
        RemoveLocalize(item);
        std::erase_if(_items, [item](const Engine::Handle<T>& h) { return h.RawObject() == item; });
        Engine::Destroy(item->GetGameObject());
    }

    void Clear()
    {
        for (const Engine::Handle<T>& handle : _items) {
            T* item = handle.Get();
            if (!item) continue;
            RemoveLocalize(item);
            Engine::Destroy(item->GetGameObject());
        }
        _items.clear();
    }

    // The live list, in order of creation.
    const std::vector<Engine::Handle<T>>& GetItems() const { return _items; }
    int Count() const { return static_cast<int>(_items.size()); }
    T* GetCollectionTemplate() const { return _collectionTemplate.Get(); }
    Engine::Transform* GetCollectionRoot() const { return _collectionRoot.Get(); }

    std::vector<UiView*> ItemViews() const override
    {
        std::vector<UiView*> views;
        for (const Engine::Handle<T>& item : _items)
            if (T* live = item.Get()) views.push_back(live);
        return views;
    }

    BRIM_FIELDS(_collectionRoot, _collectionTemplate)
    BRIM_INJECT(_localizationSetter, _signalBus)

protected:
    void RemoveLocalize(T* item)
    {
        if (auto* localizable = dynamic_cast<ILocalizable*>(item); localizable && _localizationSetter)
            _localizationSetter->Remove(*localizable);
    }

private:
    std::shared_ptr<ILocalizationSetter> _localizationSetter;
    std::shared_ptr<Engine::SignalBus> _signalBus;
    Engine::Handle<Engine::Transform> _collectionRoot;
    Engine::Handle<T> _collectionTemplate;
    std::vector<Engine::Handle<T>> _items;
};

class UiNotUniformCollection : public Engine::MonoBehaviour, public IUiItemList {
public:
    // A copy of `itemTemplate` under the root, activated when it is not active.
    template <class T>
    T* AddItem(const T* itemTemplate)
    {
        static_assert(std::is_base_of_v<UiView, T>, "AddItem<T>: T must be a UiView");
        if (!itemTemplate) throw Engine::ArgumentNullException("template");
        T* item = Engine::Instantiate(itemTemplate, _collectionRoot.Get(), false);
        if (!item->GetGameObject()->ActiveInHierarchy()) item->GetGameObject()->SetActive(true);
        _items.emplace_back(item);
        return item;
    }

    template <class T>
    void RemoveItem(T* item)
    {
        if (!item) return;
        std::erase_if(_items, [item](const Engine::Handle<UiView>& h) { return h.RawObject() == item; });
        Engine::Destroy(item->GetGameObject());
    }

    void Clear();
    int Count() const { return static_cast<int>(_items.size()); }
    const std::vector<Engine::Handle<UiView>>& GetItems() const { return _items; }
    std::vector<UiView*> ItemViews() const override;

    BRIM_FIELDS(_collectionRoot)

private:
    Engine::Handle<Engine::Transform> _collectionRoot;
    std::vector<Engine::Handle<UiView>> _items;
};

} // namespace Pellik
