// The main menu's screens as one group. The tab bar, the location map, the card
// collection and the tutorial, in that order, fill it as they are built; until then it
// holds none.
#pragma once

#include "ui/core/UiSchemeBuilder.h"

namespace Brimrock::Flow {

class UiSchemeMainMenu final : public Pellik::UiSchemeBuilder {
public:
    void Initialize() override;
};

} // namespace Brimrock::Flow
