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
        return Take<T>(AssetPaths::Loots::Coin, parent);
    }
    template <class T>
    T* InstantiateManaCrystal(Engine::Transform* parent)
    {
        return Take<T>(AssetPaths::Loots::ManaCrystal, parent);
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
