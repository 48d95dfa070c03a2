// The battle's screens as one group: the in-run card choice, the HUD, the pause and
// restore-health popups and the two result windows, in display order, and the tutorial last.
#pragma once

#include "ui/core/UiSchemeBuilder.h"

namespace Brimrock::Flow {

class UiSchemeInGame final : public Pellik::UiSchemeBuilder {
public:
    // The schemes fill their lists before the state controllers (order 0) start.
    static constexpr int ExecutionOrder = -1;

    void Initialize() override;
};

} // namespace Brimrock::Flow
