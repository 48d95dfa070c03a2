// Whether a target is on screen, and the targets that get an arrow at the screen's edge
// while off screen. Its members arrive with the level code.
#pragma once

namespace Brimrock::Level {

class IIndicatorService {
public:
    virtual ~IIndicatorService() = default;
};

} // namespace Brimrock::Level
