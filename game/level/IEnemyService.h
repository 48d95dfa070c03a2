// The room's live enemies: spawning, the nearest enemy, attack priorities. Its members
// arrive with the level code.
#pragma once

namespace Brimrock::Level {

class IEnemyService {
public:
    virtual ~IEnemyService() = default;
};

} // namespace Brimrock::Level
