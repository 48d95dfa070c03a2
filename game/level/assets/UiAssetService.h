// The in-level bars: health bars under a character's skin, the ultimate bar and the
// bullet bar. T is the bar component of the template (the typed-copy rules of
// AssetServiceBase apply).
#pragma once

#include "game/level/assets/AssetPaths.h"
#include "game/level/assets/AssetServiceBase.h"

namespace Brimrock::Level {

class UiAssetService final : public AssetServiceBase {
public:
    using AssetServiceBase::AssetServiceBase;

    // `path` is the common object path of "HeroHealthBar" or "EnemyHealthBar".
    template <class T>
    T* InstantiateHealthBar(const std::string& path, Engine::Transform* parent)
    {
        return Instantiate<T>(path, parent);
    }
    template <class T>
    T* InstantiateUltimateBar(Engine::Transform* parent)
    {
        return Instantiate<T>(std::string(AssetPaths::Ui::UltimateBar), parent);
    }
    template <class T>
    T* InstantiateBulletBar(Engine::Transform* parent)
    {
        return Instantiate<T>(std::string(AssetPaths::Ui::BulletBar), parent);
    }
};

} // namespace Brimrock::Level
