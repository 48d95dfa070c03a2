// The common animated fill with an optional number. The number follows the target at
// once; the fill follows the shown value, which moves towards the target at a constant
// speed so that it arrives fillTime seconds after the target was set.
//
// The number reads `progress` as a fraction between the two ends, the fill reads it as a
// value up to maxProgressValue; the two agree when maxProgressValue is 1.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

namespace Brimrock::Ui {

class ProgressBar : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> progressValueLabel; // may be absent
    float minProgressValue = 0.0f;                   // number at the empty end
    float maxProgressValue = 1.0f;                   // upper bound of progress; number at the full end
    bool isWholeProgressValue = false;               // the number as an integer (truncated)
    std::string progressValueFloatFormat;            // numeric format; empty: the shortest form
    bool shouldDisableFillOnZeroProgress = false;    // fill hidden while the shown value is 0 or less
    Engine::Handle<Engine::Image> fillImage;         // may be absent; scaled along X
    float fillTime = 1.0f;                           // seconds for the shown value to reach a new target
    float progress = 0.0f;                           // the target
    float previousProgress = 0.0f;                   // the value shown now
    float progressDelta = 0.0f;                      // units per second towards the target

    BRIM_FIELDS(progressValueLabel, minProgressValue, maxProgressValue, isWholeProgressValue,
                progressValueFloatFormat, shouldDisableFillOnZeroProgress, fillImage, fillTime, progress,
                previousProgress, progressDelta)

    float Progress() const { return progress; }
    // The shown value first jumps to the old target, then moves to `value` (clamped to
    // 0..maxProgressValue).
    void SetProgress(float value);
    void SetMinProgressValue(float value);
    void SetMaxProgressValue(float value);
    // Target and shown value to 0 at once.
    void ResetProgress();

    void Update() override;

private:
    void Rebuild();
};

} // namespace Brimrock::Ui
