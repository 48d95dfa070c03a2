// Hit records handed out again once nobody holds them. Hits come many to a frame (every
// projectile, strike, push and contact), and most receivers read a record only while it
// is delivered: a record that no receiver kept and that is not being delivered is written
// over instead of a new one made for each hit.
//
// A record still held is never touched: one a receiver kept keeps the values it was
// delivered with, and a hit raised while another is delivered (a death nova, a push, a
// reflected projectile) gets a record of its own, since the outer one is held by its
// caller for as long as its delivery runs. A receiver that keeps a record keeps its
// shared pointer; a weak pointer does not hold it (see HealthBeforeHit).
//
// The records are the calling thread's own; hits are raised on the frame's thread.
#pragma once

#include "game/services/events/CharacterDamagedInfo.h"

#include <cstddef>

namespace Brimrock::Services::Events {

class HitRecords {
public:
    HitRecords() = delete;

    // A record holding `values`: a free one written over, or a new one.
    static CharacterDamagedInfoPtr Make(const CharacterDamagedInfo& values);
    static CharacterDamagedInfoPtr Make(Engine::Object* sender, Character::ICharacterManager* target, int damage,
                                        bool isCritical, const Engine::Vector3& force,
                                        Character::PushParametersPtr pushSettings, Engine::GameObject* damageObject,
                                        Events::DamageType damageType, bool isImpaled)
    {
        return Make(CharacterDamagedInfo(sender, target, damage, isCritical, force, std::move(pushSettings),
                                         damageObject, damageType, isImpaled));
    }

    // How many records this thread keeps for reuse; past Capacity a hit gets a record
    // that is not kept (receivers that keep many would otherwise make every hit search).
    static std::size_t Kept();
    static constexpr std::size_t Capacity = 32;
};

} // namespace Brimrock::Services::Events
