// The battle's screens as one group: the HUD, the pause and restore-health popups and the
// two result windows, in display order. The in-run card choice (before the HUD) and the
// tutorial (last) join the list when they are built.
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
