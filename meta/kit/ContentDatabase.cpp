/*
 * Gives a content item's visuals, either at once through blocking getters or later through tasks.
 * In link mode a getter loads from the plain link on each call; in reference mode it goes through
 * a cache that the load tasks share, so whichever succeeds first serves the other. The tasks use
 * the reference links whatever the mode. A failed load leaves its cache empty, so the next call
 * tries again.
 */
#include "meta/kit/ContentDatabase.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Initialization.h"
#include "meta/kit/ExtensionMethods.h"

namespace Modules::Quillon::ContentDatabase {

using Corvel::AssetLink;

// Defined here so that the header, whose template look-up calls it after a rebuilt index still has
// no match, needs no logging include.
void LogMissingContent(const std::string& id) { Corvel::CustomDebug::Log(IContentDatabase::MissingContentMessage + id); }

namespace {

// A link that names nothing loads nothing (and asks the GUID table nothing).
SpritePtr SpriteOf(AssetLink& link) { return ExtensionMethods::IsValid(link) ? ExtensionMethods::GetSprite(link) : nullptr; }

// An asset of another kind gives nullptr through the cast, just like an unset link.
Engine::GameObject* TemplateOf(AssetLink& link)
{
    return ExtensionMethods::IsValid(link) ? dynamic_cast<Engine::GameObject*>(link.GetAsset()) : nullptr;
}

// The cache when it is filled, else a blocking load of the reference, kept when it gave something.
SpritePtr Cached(SpritePtr& cache, AssetLink& reference)
{
    if (!cache) cache = SpriteOf(reference);
    return cache;
}

// Built without throwing, so it can be stored in a task. Id "hat" and visual "flat icon" give
// "Content item hat: the flat icon reference did not load".
std::exception_ptr LoadFailure(const std::string& id, const char* visual)
{
    return std::make_exception_ptr(
        Engine::InvalidOperationException("Content item " + id + ": the " + visual + " reference did not load"));
}

// The caches are private members that a free function cannot name, so the caller passes in the two
// to compare with. A cache matching neither is taken for the inactive icon.
const char* VisualName(SpritePtr ContentItem::*cache, SpritePtr ContentItem::*icon, SpritePtr ContentItem::*flat)
{
    if (cache == icon) return "icon";
    if (cache == flat) return "flat icon";
    return "inactive icon";
}

} // namespace

// The choice rests on whether the flat link is valid, not on whether it loads: a valid flat
// reference that fails does not fall back to the icon.
AssetLink& ContentItem::FlatReference() { return ExtensionMethods::IsValid(referencedFlatIcon) ? referencedFlatIcon : referencedIcon; }

SpritePtr ContentItem::GetIcon() { return shouldUseReferences ? Cached(loadedIcon_, referencedIcon) : SpriteOf(icon); }

SpritePtr ContentItem::GetFlatIcon()
{
    if (shouldUseReferences) return Cached(loadedFlatIcon_, FlatReference());
    return ExtensionMethods::IsValid(flatIcon) ? SpriteOf(flatIcon) : GetIcon();
}

SpritePtr ContentItem::GetInactiveIcon()
{
    return shouldUseReferences ? Cached(loadedInactiveIcon_, referencedInactiveIcon) : SpriteOf(inactiveIcon);
}

Engine::GameObject* ContentItem::GetPreviewObject()
{
    if (!shouldUseReferences) return TemplateOf(previewObject);
    // The cache is a handle, so a template that has died since is loaded again.
    if (!loadedPreviewObject_.IsAlive()) loadedPreviewObject_ = Engine::Handle<Engine::GameObject>(TemplateOf(referencedPreviewObject));
    return loadedPreviewObject_.Get();
}

// One body for the three sprite tasks; `cache` is a member pointer naming the field to fill. A
// filled cache answers with a finished task, and an invalid link with a faulted one, before a load
// is started.
Engine::Task<SpritePtr> ContentItem::LoadSpriteAsync(AssetLink& reference, SpritePtr ContentItem::*cache)
{
    if (this->*cache) return Engine::Task<SpritePtr>::FromResult(this->*cache);
    const char* visual = VisualName(cache, &ContentItem::loadedIcon_, &ContentItem::loadedFlatIcon_);
    if (!ExtensionMethods::IsValid(reference)) return Engine::Task<SpritePtr>::FromException(LoadFailure(id, visual));
    Engine::TaskCompletionSource<SpritePtr> source;
    // Held weakly so that a pending load does not keep the item alive. If the item is gone by
    // then, the task still gets its sprite and just the caching is skipped; the id is copied for
    // the same reason.
    std::weak_ptr<Engine::Object> weakSelf = weak_from_this();
    ExtensionMethods::GetSpriteAsync(reference, [source, weakSelf, cache, itemId = id, visual](SpritePtr sprite) mutable {
        if (!sprite) {
            source.TrySetException(LoadFailure(itemId, visual));
            return;
        }
        // The cache is filled before the task completes, so a continuation calling the getter
        // finds it. The sprite is moved out on the next step, so the order must stay.
        if (auto self = std::dynamic_pointer_cast<ContentItem>(weakSelf.lock())) (*self).*cache = sprite;
        source.TrySetResult(std::move(sprite));
    });
    return source.Task();
}

Engine::Task<SpritePtr> ContentItem::LoadReferencedIconAsync() { return LoadSpriteAsync(referencedIcon, &ContentItem::loadedIcon_); }

Engine::Task<SpritePtr> ContentItem::LoadReferencedFlatIconAsync()
{
    return LoadSpriteAsync(FlatReference(), &ContentItem::loadedFlatIcon_);
}

Engine::Task<SpritePtr> ContentItem::LoadReferencedInactiveIconAsync()
{
    return LoadSpriteAsync(referencedInactiveIcon, &ContentItem::loadedInactiveIcon_);
}

Engine::Task<Engine::GameObject*> ContentItem::LoadReferencedPreviewObjectAsync()
{
    if (Engine::GameObject* cached = loadedPreviewObject_.Get()) return Engine::Task<Engine::GameObject*>::FromResult(cached);
    // A valid link is not enough here: unless the asset is already loaded or is a resource, the
    // task faults without a request.
    if (!ExtensionMethods::IsValid(referencedPreviewObject) ||
        (!referencedPreviewObject.IsLoaded() && !referencedPreviewObject.IsResource()))
        return Engine::Task<Engine::GameObject*>::FromException(LoadFailure(id, "preview"));
    Engine::TaskCompletionSource<Engine::GameObject*> source;
    std::weak_ptr<Engine::Object> weakSelf = weak_from_this();
    referencedPreviewObject.GetAssetAsync([source, weakSelf, itemId = id](Engine::Object* asset) mutable {
        auto* preview = dynamic_cast<Engine::GameObject*>(asset);
        if (!preview) {
            source.TrySetException(LoadFailure(itemId, "preview"));
            return;
        }
        if (auto self = std::dynamic_pointer_cast<ContentItem>(weakSelf.lock()))
            self->loadedPreviewObject_ = Engine::Handle<Engine::GameObject>(preview);
        source.TrySetResult(preview);
    });
    return source.Task();
}

} // namespace Modules::Quillon::ContentDatabase

using namespace Modules::Quillon::ContentDatabase;

BRIM_INTERFACE(IContentDatabase, "Modules.Quillon.ContentDatabase")
BRIM_RECORD(ContentItem, "Modules.Quillon.ContentDatabase")
BRIM_ASSET(DefaultContentDatabase, "Modules.Quillon.ContentDatabase",
           .Implements<IContentDatabase>()
               .Attribute(Modules::General::InitQueueServiceAttribute(IContentDatabase::InitQueueOrder,
                                                                      Engine::TypeOf<IContentDatabase>())))
