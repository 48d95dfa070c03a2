// A hero's short periods without damage: one after every hit it takes (afterHitImmunity-
// Timer), and one with a shield effect when a restore names it (afterDeathImmunityTimer).
// The hero asset service adds it after the manager.
//
//   SetCharacterInvincible(time, shield)
//     a running period with strictly more time left than `time` stays as it is; otherwise
//     it ends at once (its end step runs) and the new one starts: IsInvincible on, the
//     shield (ImmuneShield of the hero's effect list) under the skin's effects root when
//     asked, and after `time` seconds of real time (the time scale does not slow it)
//     IsInvincible off and the shield it showed switched off.
//
// The health-change handler goes when the component is disabled and does not come back.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>

namespace Brimrock::Data {
class CharacterVfxsInfo;
}
namespace Brimrock::Level {
class IVfxService;
}
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Character {

class ICharacterManager;
class IStatsHandler;

class CharacterInvincibilityHandler : public Engine::MonoBehaviour {
public:
    void Initialize(ICharacterManager* characterManager, IStatsHandler* stats,
                    std::shared_ptr<Services::Events::IEventsService> events,
                    std::shared_ptr<Data::CharacterVfxsInfo> vfxInfo, std::shared_ptr<Level::IVfxService> vfxService);
    void SetCharacterInvincible(float time, bool shouldShowShield);

    // The running period; none between periods.
    const Engine::TweenPtr& InvincibilityTween() const { return invincibilityTween_; }

    void OnDisable() override;

private:
    void EndPeriod(bool showedShield);
    std::string ShieldId() const;

    IStatsHandler* statsHandler_ = nullptr;
    std::shared_ptr<Services::Events::IEventsService> eventsService_;
    std::shared_ptr<Level::IVfxService> vfxService_;
    ICharacterManager* manager_ = nullptr;
    Engine::TweenPtr invincibilityTween_;
    std::shared_ptr<Data::CharacterVfxsInfo> info_;
    bool listening_ = false;
};

} // namespace Brimrock::Character
