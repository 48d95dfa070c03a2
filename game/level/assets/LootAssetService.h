// Pooled coins and mana crystals, handed out under a parent (keeping their world position).
#pragma once

#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/AssetServiceBase.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Level {

class LootAssetService final : public AssetServiceBase {
public:
    using AssetServiceBase::AssetServiceBase;

    // T is the loot item component of the templates.
    template <class T>
    T* InstantiateCoin(Engine::Transform* parent)
    {
        // The pool's key is made once: a drop in the middle of a fight spells out no path.
        static const std::string path(AssetPaths::Loots::Coin);
        return Take<T>(path, parent);
    }
    template <class T>
    T* InstantiateManaCrystal(Engine::Transform* parent)
    {
        static const std::string path(AssetPaths::Loots::ManaCrystal);
        return Take<T>(path, parent);
    }

private:
    template <class T>
    T* Take(const std::string& path, Engine::Transform* parent)
    {
        Engine::GameObject* object = Services::SceneObjectPool::Get(path);
        if (!object) return nullptr;
        object->GetTransform()->SetParent(parent, true);
        return object->GetComponent<T>();
    }
};

} // namespace Brimrock::Level
