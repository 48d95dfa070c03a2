// The number of each tutorial step, as "tutorial_step_completed" reports it beside the
// step's analytics id. The table is fixed (its irregular ids included) and made on first use.
#pragma once

#include <string>

namespace Brimrock::Services::Analytics {

class TutorialStepNumberMapper {
public:
    static constexpr const char* MissingStepMessage = "There is no step with stepId ";

    // The step's number; -1 and an error line (MissingStepMessage and the id) for an id
    // the table lacks.
    static int GetStepNumber(const std::string& stepId);
};

} // namespace Brimrock::Services::Analytics
