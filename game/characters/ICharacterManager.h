// One hero or enemy with its parts. A hero's manager and an enemy's are components on the
// character's root object; the event families carry them as payload and read nothing from
// them. The members that other code reads arrive with the characters subsystem; the
// defaults below answer "nothing" until a manager overrides them.
#pragma once

namespace Engine {
class GameObject;
}
namespace Brimrock::Combat {
class IAttackController;
}

namespace Brimrock::Character {

class IStatsHandler;
class ISkinHandler;
class ICharacterAppearHandler;

class ICharacterManager {
public:
    virtual ~ICharacterManager() = default;

    // The character's root scene object.
    virtual Engine::GameObject* Root() const { return nullptr; }
    // The character's attack component; may be none.
    virtual Combat::IAttackController* AttackController() const { return nullptr; }
    // True for a hero's manager, false for an enemy's: lets code below the characters
    // library tell the two apart without knowing the manager classes.
    virtual bool IsHero() const { return false; }
    // The character's live stats and health; none until the character is built.
    virtual IStatsHandler* StatsHandler() const { return nullptr; }
    // The character's visual model; none until the character is built.
    virtual ISkinHandler* SkinHandler() const { return nullptr; }
    // A blocked character stops acting (an enemy's setter also reports it on the
    // character family).
    virtual bool IsBlocked() const { return false; }
    virtual void SetIsBlocked(bool /*value*/) {}
    // The character's entrance; none until the character is built.
    virtual ICharacterAppearHandler* CharacterAppearHandler() const { return nullptr; }
};

} // namespace Brimrock::Character
