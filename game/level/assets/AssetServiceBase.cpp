/*
 * Loads templates through an optional pool and makes copies of them. Both loading overloads ask
 * the pool first, then the resources or the link, and store what they get. The instantiating
 * overloads all end in the one that takes a template.
 */
#include "game/level/assets/AssetServiceBase.h"

#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "framework/common/CustomDebug.h"

namespace Brimrock::Level {

Engine::GameObject* AssetServiceBase::LoadTemplate(const std::string& path)
{
    Engine::GameObject* template_ = nullptr;
    if (pool_ && pool_->TryGet(path, template_)) return template_;
    template_ = Engine::Resources::Load<Engine::GameObject>(path);
    // A failed load is not stored, so the next request for this path tries again.
    if (pool_ && template_) pool_->TryAdd(path, template_);
    return template_;
}

Engine::GameObject* AssetServiceBase::LoadTemplate(Corvel::AssetLink& link)
{
    // Keyed by the full path, so a link and a plain path with the same text share one entry.
    const std::string key = link.FullPath();
    Engine::GameObject* template_ = nullptr;
    if (pool_ && pool_->TryGet(key, template_)) return template_;
    template_ = link.GetAsset<Engine::GameObject>();
    if (pool_ && template_) pool_->TryAdd(key, template_);
    return template_;
}

Engine::GameObject* AssetServiceBase::Instantiate(const std::string& path, Engine::Transform* parent)
{
    return Instantiate(LoadTemplate(path), parent);
}

Engine::GameObject* AssetServiceBase::Instantiate(Corvel::AssetLink& link, Engine::Transform* parent)
{
    return Instantiate(LoadTemplate(link), parent);
}

Engine::GameObject* AssetServiceBase::Instantiate(const Engine::GameObject* template_, Engine::Transform* parent)
{
    return parent ? Engine::Instantiate(template_, parent) : Engine::Instantiate(template_);
}

void AssetServiceBase::LogMissingTemplate(const std::string& path)
{
    Corvel::CustomDebug::LogError(std::string(MissingTemplateError) + path);
}

// Needs a live root made by the caller; when the template is missing the root is destroyed, so
// after nullptr the caller must drop it.
Engine::GameObject* AssetServiceBase::InstantiateOrDiscard(const std::string& path, Engine::GameObject* root)
{
    Engine::GameObject* template_ = LoadTemplate(path);
    if (!template_) {
        LogMissingTemplate(path);
        Engine::Destroy(root);
        return nullptr;
    }
    return Instantiate(template_, root->GetTransform());
}

} // namespace Brimrock::Level
