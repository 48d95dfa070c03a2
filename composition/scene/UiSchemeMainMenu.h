// The main menu's screens as one group, in display order: the tab bar, the location map,
// the card collection and the tutorial last.
#pragma once

#include "ui/core/UiSchemeBuilder.h"

namespace Brimrock::Flow {

class UiSchemeMainMenu final : public Pellik::UiSchemeBuilder {
public:
    void Initialize() override;
};

} // namespace Brimrock::Flow
