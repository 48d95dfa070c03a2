// The kit's content database: an editor-made list of content items (id, category, name,
// two flags, four visuals) that the rewards pool hands out and galleries show. A visual
// comes from an asset link, or, in reference mode, from the item's reference links,
// loaded once and cached for the item's life. Main thread.
#pragma once

#include "engine/content/Asset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/render/Sprite.h"
#include "engine/threading/Task.h"
#include "framework/common/AssetLink.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Modules::Quillon::ContentDatabase {

using SpritePtr = std::shared_ptr<Engine::Sprite>;

class IContentItem {
public:
    virtual ~IContentItem() = default;
    virtual const std::string& Id() const = 0;
    virtual const std::string& ContentType() const = 0;
    virtual const std::string& DisplayName() const = 0;
    virtual bool IsSubscription() const = 0;
    virtual bool IsPremium() const = 0;
    virtual bool IsReferencedAsset() const = 0;
    virtual bool IsAsyncVersion() const = 0;
    // Blocking; none when nothing loads.
    virtual SpritePtr GetIcon() = 0;
    virtual SpritePtr GetFlatIcon() = 0;
    virtual SpritePtr GetInactiveIcon() = 0;
    // The preview model's template (never woken; copy it to show it).
    virtual Engine::GameObject* GetPreviewObject() = 0;
    // The cached visual, else its reference loaded and cached. A load that gives nothing
    // faults the task and leaves the cache empty.
    virtual Engine::Task<SpritePtr> LoadReferencedIconAsync() = 0;
    virtual Engine::Task<SpritePtr> LoadReferencedFlatIconAsync() = 0;
    virtual Engine::Task<SpritePtr> LoadReferencedInactiveIconAsync() = 0;
    virtual Engine::Task<Engine::GameObject*> LoadReferencedPreviewObjectAsync() = 0;
};

using ContentItemPtr = std::shared_ptr<IContentItem>;

class IContentDatabase {
public:
    static constexpr int InitQueueOrder = 690;
    static constexpr const char* MissingContentMessage = "Missing content with id: ";

    virtual ~IContentDatabase() = default;
    // The first item with that id (ordinal); none, with an information line, when no item has it.
    virtual ContentItemPtr Get(const std::string& id) const = 0;
};

class ContentItem : public Engine::Object, public IContentItem {
public:
    std::string id;
    std::string contentType;
    std::string displayName;
    bool isSubscription = false;
    // Never drawn by the rewards pool, which counts it as owned by subscribers.
    bool isPremium = false;
    // Visuals come from the reference links below instead of the plain links.
    bool shouldUseReferences = false;
    Corvel::AssetLink icon;
    Corvel::AssetLink inactiveIcon;
    Corvel::AssetLink flatIcon;
    Corvel::AssetLink previewObject;
    Corvel::AssetLink referencedIcon;
    Corvel::AssetLink referencedInactiveIcon;
    Corvel::AssetLink referencedFlatIcon;
    Corvel::AssetLink referencedPreviewObject;
    // Rewards load referenced visuals asynchronously.
    bool isAsyncVersion = true;
    BRIM_FIELDS(id, contentType, displayName, isSubscription, isPremium, shouldUseReferences, icon, inactiveIcon, flatIcon,
                previewObject, referencedIcon, referencedInactiveIcon, referencedFlatIcon, referencedPreviewObject,
                isAsyncVersion)

    const std::string& Id() const override { return id; }
    const std::string& ContentType() const override { return contentType; }
    const std::string& DisplayName() const override { return displayName; }
    bool IsSubscription() const override { return isSubscription; }
    bool IsPremium() const override { return isPremium; }
    bool IsReferencedAsset() const override { return shouldUseReferences; }
    bool IsAsyncVersion() const override { return isAsyncVersion; }

    SpritePtr GetIcon() override;
    // Link mode: the flat-icon link when it is set, else the icon. Reference mode: the
    // flat reference, else the icon reference.
    SpritePtr GetFlatIcon() override;
    SpritePtr GetInactiveIcon() override;
    Engine::GameObject* GetPreviewObject() override;
    Engine::Task<SpritePtr> LoadReferencedIconAsync() override;
    Engine::Task<SpritePtr> LoadReferencedFlatIconAsync() override;
    Engine::Task<SpritePtr> LoadReferencedInactiveIconAsync() override;
    Engine::Task<Engine::GameObject*> LoadReferencedPreviewObjectAsync() override;

    Corvel::AssetLink& Icon() { return icon; }
    Corvel::AssetLink& InactiveIcon() { return inactiveIcon; }
    Corvel::AssetLink& PreviewObject() { return previewObject; }

private:
    Corvel::AssetLink& FlatReference();
    Engine::Task<SpritePtr> LoadSpriteAsync(Corvel::AssetLink& reference, SpritePtr ContentItem::*cache);

    // Filled by reference loads, kept for the item's life.
    SpritePtr loadedIcon_;
    SpritePtr loadedInactiveIcon_;
    SpritePtr loadedFlatIcon_;
    Engine::Handle<Engine::GameObject> loadedPreviewObject_;
};

// The information line of a look-up that found nothing.
void LogMissingContent(const std::string& id);

template <class T>
class ContentDatabase : public Engine::ScriptableObject, public IContentDatabase {
public:
    std::vector<std::shared_ptr<T>> items;
    BRIM_FIELDS(items)

    const std::vector<std::shared_ptr<T>>& Items() const { return items; }

    ContentItemPtr Get(const std::string& id) const override
    {
        // The pool asks for every entry it walks: an index of first occurrences answers
        // in constant time. It is checked on each use and rebuilt when the list changed.
        if (indexedCount_ != items.size()) Reindex();
        auto found = index_.find(id);
        if (found != index_.end() && found->second < items.size() && items[found->second] &&
            items[found->second]->Id() == id)
            return items[found->second];
        Reindex();
        found = index_.find(id);
        if (found != index_.end()) return items[found->second];
        LogMissingContent(id);
        return nullptr;
    }

private:
    void Reindex() const
    {
        index_.clear();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i]) index_.try_emplace(items[i]->Id(), i);
        indexedCount_ = items.size();
    }

    mutable std::unordered_map<std::string, std::size_t> index_;
    mutable std::size_t indexedCount_ = static_cast<std::size_t>(-1);
};

class DefaultContentDatabase final : public ContentDatabase<ContentItem> {};

} // namespace Modules::Quillon::ContentDatabase
