// The level service of the services hub: the current level number and the live level
// (load, start, finish, dispose). Its members arrive with the level code.
#pragma once

namespace Brimrock::Level {

class ILevelService {
public:
    virtual ~ILevelService() = default;
};

} // namespace Brimrock::Level
