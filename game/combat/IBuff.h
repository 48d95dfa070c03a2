// A buff effect that a buffs handler applies, stacks, ticks and expires. The character
// family carries it without reading it; its members arrive with the combat subsystem.
#pragma once

namespace Brimrock::Combat {

class IBuff {
public:
    virtual ~IBuff() = default;
};

} // namespace Brimrock::Combat
