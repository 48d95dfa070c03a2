// Pooled visual effects played by id under a parent, and stopped. Its members arrive
// with the level code.
#pragma once

namespace Brimrock::Level {

class IVfxService {
public:
    virtual ~IVfxService() = default;
};

} // namespace Brimrock::Level
