#include "game/level/feedback/VFXService.h"

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/render/ParticleSystem.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/VfxRegulator.h"
#include "game/services/pool/SceneObjectPool.h"

namespace Brimrock::Level {

using Services::SceneObjectPool;

Engine::GameObject* VFXService::PlayVFX(const std::string& id, Engine::Transform* parent,
                                        std::optional<Engine::Vector3> position,
                                        std::optional<Engine::Quaternion> rotation, std::optional<float> /*duration*/,
                                        bool play, bool checkAll, std::optional<Engine::Vector3> localPosition,
                                        std::optional<Engine::Vector3> localScale)
{
    if (id.empty()) return nullptr;
    auto vfxData = Data::DataHub::Instance().Vfx();
    if (!vfxData) return nullptr;
    // An unknown id gives an empty path (the table logs it once) and so plays nothing.
    const std::string& path = vfxData->GetVFXPath(id);

    if (!play) {
        // Every stop in the game names the parent whose copies go back; without one there
        // is nothing to look under, and a stop must never start an effect.
        if (parent && !path.empty()) SceneObjectPool::DeactivateByTransform(path, parent, checkAll);
        return nullptr;
    }
    if (path.empty()) return nullptr;

    Engine::GameObject* effect = SceneObjectPool::Get(path);
    if (!effect) return nullptr;
    Engine::Transform* t = effect->GetTransform();
    if (parent) parent->ReserveChildren(EffectsAtOnce);
    t->SetParent(parent, false);
    t->SetRotation(rotation.value_or(Engine::Quaternion::identity));
    if (position)
        t->SetPosition(*position);
    else
        t->SetLocalPosition(localPosition.value_or(Engine::Vector3::zero));
    if (localScale) t->SetLocalScale(*localScale);

    if (auto* regulator = effect->GetComponent<Data::VfxRegulator>()) {
        // The return is dropped with the object: a destroyed effect is not given back.
        regulator->Initialize([handle = Engine::Handle<Engine::GameObject>(effect)] {
            SceneObjectPool::Deactivate(handle.Get());
        });
    }
    if (auto* particles = effect->GetComponentInChildren<Engine::ParticleSystem>()) particles->Play();
    return effect;
}

void VFXService::StopVfx(const std::string& id, Engine::Transform* parent)
{
    PlayVFX(id, parent, std::nullopt, std::nullopt, std::nullopt, false, true);
}

} // namespace Brimrock::Level
