// The level-up ability service, a game service of the services hub. Its members arrive
// with the combat subsystem.
#pragma once

namespace Brimrock::Combat {

class IAbilitiesService {
public:
    virtual ~IAbilitiesService() = default;
};

} // namespace Brimrock::Combat
