// The buffs a character carries, as the rest of the game reaches them
// (ICharacterManager::BuffsHandler). Callers hand a template; the handler decides by the
// template's kind whether a new copy is applied, the held one is refreshed or a full
// stack is overloaded:
//
//   if (Combat::IBuffsHandler* buffs = target->BuffsHandler()) buffs->AddBuff(sender, buffTemplate);
//
// or, for a target that is only known as a character, through
// CharacterEvents.SetBuffOnTarget(sender, target, buffTemplate), which every handler hears
// and only the target's acts on. Main thread only.
#pragma once

#include "game/combat/IBuff.h"

#include <memory>
#include <string>

namespace Brimrock::Character {
class ICharacterManager;
class ISkinHandler;
class IStatsHandler;
} // namespace Brimrock::Character
namespace Brimrock::Services::Events {
class IEventsService;
}

namespace Brimrock::Combat {

// In the contract's slot order.
class IBuffsHandler {
public:
    virtual ~IBuffsHandler() = default;

    // Binds the handler to its character, once, while the character is assembled.
    virtual void Initialize(Character::ICharacterManager* manager, Character::IStatsHandler* handler,
                            std::shared_ptr<Services::Events::IEventsService> events,
                            Character::ISkinHandler* skin) = 0;
    // Applies `buff` (a template; never kept) by the stacking rules. `buffSender` caused it
    // and may be none. A missing template does nothing.
    virtual void AddBuff(Character::ICharacterManager* buffSender, const BuffPtr& buff) = 0;
    // Some held copy has this id.
    virtual bool HasBuff(const std::string& buffName) const = 0;
    // Held copies, all or of one id.
    virtual int GetBuffCount() const = 0;
    virtual int GetBuffCount(const std::string& buffId) const = 0;
};

} // namespace Brimrock::Combat
