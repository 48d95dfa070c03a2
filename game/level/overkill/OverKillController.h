// The overkill phase of a dead enemy. The enemy's assembly adds the controller to every
// enemy and initializes it with the enemy and its record.
//
//   alive    nothing runs
//   death    without enableOverkill: the phase ends at once (not completed, no shake);
//            with it: the phase starts (StartCharacterOverkill), hits are counted and the
//            fall check runs
//   active   every hit on the body eats the reserve (additionalHeals), plays the hit
//            effect and, when switched on, bounces the body; the reserve used up
//            completes the phase; the time (duration, scaled) running out fails it
//   ended    the enemy is blocked and OverkillCharacter reports the end once; later hits
//            change nothing
//
// The fall check watches the body from its death on (also after the phase ended): the
// first frame its up axis lies strictly between 85 and 95 degrees from the world's up
// (read to a thousandth of a degree) plays the fall effect and, when the record asks,
// reports the fall for a camera shake. It fires at most once.
//
// The developer menu's kill command (IUaGameplay::OnKillEnemies) makes every enemy that
// is still alive die: its stats handler takes a lethal health change and declares the
// death as for a lethal hit. An enemy without a stats handler is not touched.
//
// Each bounce shakes the body's scale and then leaves it bounceScaleAddition larger; a
// hit during a bounce starts no second one. Effects go through the VFX service: hit
// effects under the enemy, burst and fall effects under the scene's game root.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "game/level/overkill/IOverKillController.h"
#include "game/services/events/CharacterDamagedInfo.h"

#include <memory>
#include <optional>
#include <string>

namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Level {

class IVfxService;
class OverkilledEventData;

class OverKillController final : public Engine::MonoBehaviour, public IOverKillController {
public:
    // The up axis tilted strictly between these (degrees) counts as fallen.
    static constexpr float FellMinAngle = 85.0f;
    static constexpr float FellMaxAngle = 95.0f;
    // Seconds the body takes to settle at its new size after a bounce.
    static constexpr float BounceSettleDuration = 0.1f;

    bool IsOverKillEnabled() const override;
    bool IsOverKillActive() const override { return isOverKillActive_; }
    // Copies the record's settings and the bounce timings and waits for the enemy's death.
    void Initialize(Character::ICharacterManager* characterManager, std::shared_ptr<Data::EnemyInfo> enemyInfo) override;

    // --- state, for the game's diagnostics and tests ---
    int CurrentHeals() const { return currentHeals_; }
    float CurrentTime() const { return currentTime_; }
    bool IsOverkilled() const { return isOverkilled_; }
    bool IsBouncing() const { return isBouncing_; }
    float CurrentSizeValue() const { return currentSizeValue_; }
    bool IsCharacterFellCheckEnabled() const { return isCharacterFellCheckEnabled_; }

    void Update() override;

private:
    void OnCharacterDied(Character::ICharacterManager* character);
    void OnCharacterDamaged(const Services::Events::CharacterDamagedInfoPtr& info);
    void CheckFell();
    void CompleteOverkill(bool success);
    void TellOverkilled(bool success, bool shake);
    void Bounce();
    void PlayVfx(const std::string& id, Engine::Transform* parent, std::optional<Engine::Vector3> position,
                 std::optional<Engine::Quaternion> rotation, std::optional<Engine::Vector3> localPosition) const;
    std::optional<Engine::Vector3> EffectsScale() const;

    Character::ICharacterManager* characterManager_ = nullptr;
    std::shared_ptr<Data::EnemyInfo> enemyInfo_;
    std::shared_ptr<Services::Events::IEventsService> events_;
    std::shared_ptr<IVfxService> vfxService_;
    std::shared_ptr<OverkilledEventData> overkilled_;
    int currentHeals_ = 0;
    float currentTime_ = 0.0f;
    bool isOverkilled_ = false;
    std::string onDamagedVFX_;
    std::string onOverkilledVFX_;
    std::string onFellVFX_;
    bool isBounceEnabled_ = false;
    bool isBouncing_ = false;
    float bounceStrength_ = 0.1f;
    float bounceDuration_ = 0.2f;
    float bounceScaleAddition_ = 0.01f;
    float currentSizeValue_ = 1.0f;
    bool isShakeOnFellEnabled_ = false;
    bool isShakeOnOverkillEnabled_ = false;
    bool isCharacterFellCheckEnabled_ = false;
    bool isOverKillActive_ = false;
    // The death was seen (a second report of it starts nothing).
    bool hasDied_ = false;
};

} // namespace Brimrock::Level
