// A character's live stats and health, as code outside the characters subsystem reads
// them. The stats handler itself arrives with the characters subsystem.
#pragma once

namespace Brimrock::Character {

class IStatsHandler {
public:
    virtual ~IStatsHandler() = default;
    // Current health.
    virtual int Health() const = 0;
    virtual bool IsDead() const = 0;
};

} // namespace Brimrock::Character
