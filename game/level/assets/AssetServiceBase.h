// The base of the level's asset services: templates loaded from the engine's resources
// (through a template cache when the service has one) and copies made of them.
//
// The typed forms return the copy's component of the asked class: a missing template is
// logged ("[AssetServiceBase] Instantiate error : prefab not found in path <path>") and
// gives nullptr; a copy without the component is an invalid-operation error (the copy
// stays in the scene). The untyped forms hand a missing template to the engine's
// instantiate, which refuses it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Transform.h"
#include "engine/types/Exceptions.h"
#include "framework/common/AssetLink.h"
#include "game/level/assets/AssetInstancePool.h"

#include <memory>
#include <string>

namespace Brimrock::Level {

class AssetServiceBase {
public:
    static constexpr const char* MissingTemplateError = "[AssetServiceBase] Instantiate error : prefab not found in path ";

    explicit AssetServiceBase(std::shared_ptr<AssetInstancePool> pool = nullptr) : pool_(std::move(pool)) {}
    virtual ~AssetServiceBase() = default;
    AssetServiceBase(const AssetServiceBase&) = delete;
    AssetServiceBase& operator=(const AssetServiceBase&) = delete;

    Engine::GameObject* LoadTemplate(const std::string& path);
    Engine::GameObject* LoadTemplate(Corvel::AssetLink& link);
    Engine::GameObject* GetTemplate(const std::string& path) { return LoadTemplate(path); }

    Engine::GameObject* Instantiate(const std::string& path, Engine::Transform* parent);
    Engine::GameObject* Instantiate(Corvel::AssetLink& link, Engine::Transform* parent);
    Engine::GameObject* Instantiate(const Engine::GameObject* template_, Engine::Transform* parent);

    template <class T>
    T* Instantiate(const std::string& path, Engine::Transform* parent)
    {
        Engine::GameObject* template_ = LoadTemplate(path);
        if (!template_) {
            LogMissingTemplate(path);
            return nullptr;
        }
        return Instantiate<T>(template_, parent);
    }
    template <class T>
    T* Instantiate(Corvel::AssetLink& link, Engine::Transform* parent)
    {
        return Instantiate<T>(LoadTemplate(link), parent);
    }
    template <class T>
    T* Instantiate(const Engine::GameObject* template_, Engine::Transform* parent)
    {
        Engine::GameObject* copy = Instantiate(template_, parent);
        T* component = copy ? copy->GetComponent<T>() : nullptr;
        if (!component) {
            const std::string wanted = Engine::TypeOf<T>()->Name();
            throw Engine::InvalidOperationException(
                copy ? "[AssetServiceBase] the copy of '" + template_->Name() + "' has no " + wanted + " component"
                     : "[AssetServiceBase] no copy was made for a " + wanted + " (the template is missing or destroyed)");
        }
        return component;
    }

    const std::shared_ptr<AssetInstancePool>& Pool() const { return pool_; }

protected:
    static void LogMissingTemplate(const std::string& path);
    // A copy of the template at `path` under `root`. A missing template is logged and
    // `root` destroyed: a character without its skin must leave nothing in the scene.
    Engine::GameObject* InstantiateOrDiscard(const std::string& path, Engine::GameObject* root);

private:
    std::shared_ptr<AssetInstancePool> pool_;
};

} // namespace Brimrock::Level
