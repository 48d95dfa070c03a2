// A freeze that shatters on the next hit: the holder stops walking and attacking; the
// first hit on it adds `damageCoefficient` of that hit as Freeze damage and ends the
// freeze, else it ends after `lifeTime` seconds. A freeze applied to a frozen holder adds
// nothing and does not renew the time.
//
// The timer ends with the copy's Disable and with the holder's root object, so it never
// acts on a destroyed holder. The hit subscription, one per holder for the copy's life
// (a re-armed copy keeps it), ends with the copy and with the holder's root object; it is
// switched on while the holder is frozen and heeds only hits delivered from then on, as a
// subscription made at that moment would.
#pragma once

#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/rx/Disposables.h"
#include "engine/rx/Observable.h"
#include "game/combat/buffs/BuffKind.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Brimrock::Combat {

class FreezeBuff : public BuffKind<FreezeBuff> {
public:
    ~FreezeBuff() override;

    const std::string& BuffId() const override;
    void ApplyBuff(Manager* buffSender, Manager* manager, Engine::Transform* root) override;
    void Disable(Manager* manager) override;

    // The ice effect's local scale and position for an anchor whose parent has local
    // scale `modelScale`: a quarter of the model's growth, sunk to stay on the ground.
    static Engine::Vector3 EffectScale(const Engine::Vector3& modelScale);
    static Engine::Vector3 EffectLocalPosition(const Engine::Vector3& effectScale);

    std::string applyBuffVfxType;       // the ice effect while frozen
    std::string afterHitExplodeVfxType; // played when the freeze shatters
    float lifeTime = 2.0f;              // seconds, at least 0
    float damageCoefficient = 0.1f;     // 0..1 of the shattering hit

    // Settings outside their limits are refused with a warning and take their default.
    void CheckContent(Engine::Json::ReadContext& ctx);

    BRIM_FIELDS(applyBuffVfxType, afterHitExplodeVfxType, lifeTime, damageCoefficient)

protected:
    void ClearRunState() override;

private:
    struct Holder {
        Manager* manager = nullptr;
        Engine::Handle<Engine::GameObject> characterRoot;
        Engine::DisposablePtr timer;
        Engine::Handle<Engine::Transform> root;
    };
    // The hit subscription of one holder, switched on for the hit deliveries numbered
    // after `onAfter` up to `offAfter` (open while frozen).
    struct HitWatch {
        Manager* manager = nullptr;
        Engine::Handle<Engine::GameObject> characterRoot;
        Engine::DisposablePtr subscription;
        std::shared_ptr<Engine::IObserver<std::int64_t>> thaw;
        std::uint64_t onAfter = 0;
        std::uint64_t offAfter = 0;
    };
    static constexpr std::uint64_t Open = ~std::uint64_t{0};
    Holder* Find(Manager* manager);
    class Thaw;
    // Switches the holder's hit subscription on, making it (and the holder's end by its
    // time) when it has none that lives.
    HitWatch& WatchHits(Manager* manager, Engine::GameObject* characterRoot);
    void StopWatchingHits(Manager* manager);
    void OnHit(Manager* manager, int hitDamage);
    // The first hit on the frozen holder: the extra damage, the shatter effect, the end.
    void Shatter(Manager* manager, int hitDamage);
    // The end by a hit or by the timer: reported, then disabled.
    void End(Manager* manager);

    std::vector<Holder> holders;
    std::vector<HitWatch> watches;
    // The timer of the freezes, made again only when the time changes.
    Engine::ObservablePtr<std::int64_t> timerSource;
    float timerSeconds = -1.0f;
};

} // namespace Brimrock::Combat
