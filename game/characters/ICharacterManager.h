// One hero or enemy with its parts. A hero's manager and an enemy's are components on the
// character's root object; the event families carry them as payload and read nothing from
// them. The members that other code reads arrive with the characters subsystem.
#pragma once

namespace Brimrock::Character {

class ICharacterManager {
public:
    virtual ~ICharacterManager() = default;
};

} // namespace Brimrock::Character
