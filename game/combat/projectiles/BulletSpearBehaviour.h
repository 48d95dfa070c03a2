// The spear: damages a bounded number of targets, flies on through enemies whose record
// lets it, carries the enemies it kills on its shaft (up to its places), pushes aside the
// characters that brush its trigger collider once per flight, and stops in the first
// target it cannot pass, or in a wall, where it sticks.
//
// A carry waits pierceDelay before the body moves onto the shaft. Whatever is carried or
// waiting to be is dropped when the spear stops in a character or is turned off: a
// waiting carry is cancelled, so no body ever ends up under a spear back in the pool.
//
// Main thread only; the physics step, the scheduler (the carry delay) and tweens.
#pragma once

#include "engine/tween/Tween.h"
#include "framework/scheduling/Scheduler.h"
#include "game/combat/projectiles/BulletFlyBehaviour.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Brimrock::Combat {

class BulletSpearBehaviour final : public BulletFlyBehaviour {
public:
    void TurnObjectOff() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnTriggerStay(Engine::Collider* other) override;

    int MaxSpearPlaces() const { return maxSpearPlaces; }
    int CurrentSpearsTargets() const { return currentSpearsTargets; }
    bool IsPierced() const { return isPierced; }

protected:
    void OnCustomCollisionEnter(const Engine::RaycastHit& hit) override;
    Engine::Vector3 DirectionFunc() const override { return direction; }

private:
    // A body on the shaft or on its way there.
    struct Carried {
        Character::ICharacterManager* character = nullptr;
        Engine::Handle<Engine::GameObject> root;
        Engine::TweenPtr tween;              // the move onto the shaft, once it started
        Corvel::Scheduling::TaskPtr pending; // the delay before it, while it waits
        std::uint64_t serial = 0;
    };

    void ReleaseTargers();
    void Carry(Character::ICharacterManager* enemy);
    void ResetFlight();

    int maxSpearPlaces = 2;
    int currentSpearsTargets = 0;
    int maxSpearedEnemies = 5;
    bool isSpearedLimit = false;
    bool isPierced = false;
    std::set<Character::ICharacterManager*> spearedTargets;
    std::set<Character::ICharacterManager*> pushedTargets;
    std::vector<Carried> spearedTweens;
    std::uint64_t carrySerial_ = 0;
};

} // namespace Brimrock::Combat
