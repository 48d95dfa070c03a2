// The main menu's screens as one group, in display order: the tab bar, the location map,
// then the card collection and the tutorial as they are built.
#pragma once

#include "ui/core/UiSchemeBuilder.h"

namespace Brimrock::Flow {

class UiSchemeMainMenu final : public Pellik::UiSchemeBuilder {
public:
    void Initialize() override;
};

} // namespace Brimrock::Flow
