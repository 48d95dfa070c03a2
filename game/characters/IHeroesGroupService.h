// The squad of the current level, a game service of the services hub: its heroes, their
// formation and spawn. The members that levels and combat read arrive with the squad code.
#pragma once

namespace Brimrock::Character {

class IHeroesGroupService {
public:
    virtual ~IHeroesGroupService() = default;
};

} // namespace Brimrock::Character
