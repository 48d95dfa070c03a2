// One hero or enemy with its parts: the one handle through which the rest of the game
// reaches a character. A hero's manager and an enemy's are components on the character's
// root object, and the manager object is the character's identity: character events carry
// it, and every listener compares it by reference with its own.
//
// The slots below are in the contract's order. Parts that are not built yet read as none;
// the defaults let doubles in tests answer "nothing" for what they do not stand in for.
#pragma once

#include <memory>

namespace Engine {
class GameObject;
}
namespace Brimrock::Data {
class CharacterInfo;
struct CharacterSoundInfo;
} // namespace Brimrock::Data
namespace Brimrock::Combat {
class IAttackController;
class IBuffsHandler;
class ICharacterBehaviorSkillController;
class AbilitiesHandler;
class CharacterTargetVisualPresenter;
} // namespace Brimrock::Combat

namespace Brimrock::Character {

class IStatsHandler;
class ISkinHandler;
class ICharacterAppearHandler;
class IMovementController;

class ICharacterManager {
public:
    virtual ~ICharacterManager() = default;

    // 0: true for a hero's manager, false for an enemy's.
    virtual bool IsHero() const { return false; }
    // 1, 2: a blocked character stops acting (blocked by an aim or by its overkill phase).
    // Every write, also one that does not change the value, is reported on the character
    // family as CharacterBlocked.
    virtual bool IsBlocked() const { return false; }
    virtual void SetIsBlocked(bool /*value*/) {}
    // 3, 4: whether the killing hit impaled the character; written at its death.
    virtual bool IsImpaled() const { return false; }
    virtual void SetIsImpaled(bool /*value*/) {}
    // 5: the character's root scene object.
    virtual Engine::GameObject* Root() const { return nullptr; }
    // 6: the character's sound names; none for heroes.
    virtual const Data::CharacterSoundInfo* SoundInfo() const { return nullptr; }
    // 7: the character's live stats and health.
    virtual IStatsHandler* StatsHandler() const { return nullptr; }
    // 8: the mover.
    virtual IMovementController* MovementController() const { return nullptr; }
    // 9: the attack component.
    virtual Combat::IAttackController* AttackController() const { return nullptr; }
    // 10: the visual model.
    virtual ISkinHandler* SkinHandler() const { return nullptr; }
    // 11: the buffs the character carries.
    virtual Combat::IBuffsHandler* BuffsHandler() const { return nullptr; }
    // 12: the character's entrance.
    virtual ICharacterAppearHandler* CharacterAppearHandler() const { return nullptr; }
    // 13: a hero's behaviour skill; none for enemies.
    virtual Combat::ICharacterBehaviorSkillController* BehaviorSkillController() const { return nullptr; }
    // 14: the character's abilities.
    virtual Combat::AbilitiesHandler* AbilitiesHandler() const { return nullptr; }
    // 15: the content record the character was built from.
    virtual std::shared_ptr<Data::CharacterInfo> CharacterInfo() const { return nullptr; }
    // 16, 17: an enemy's target marker (none for heroes), stored by the enemy assembly.
    virtual Combat::CharacterTargetVisualPresenter* CharacterTargetVisualPresenter() const { return nullptr; }
    virtual void SetCharacterTargetVisualPresenter(Combat::CharacterTargetVisualPresenter* /*presenter*/) {}
};

} // namespace Brimrock::Character
