/*
 * Moves a shown value towards a target and draws both. SetProgress fixes the target and the speed,
 * Update advances the shown value frame by frame, and Rebuild redraws the label from the target
 * and the fill from the shown value. Every change of these values ends in Rebuild.
 */
#include "ui/widgets/ProgressBar.h"

#include "engine/content/Serialization.h"
#include "engine/core/NumberText.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using Brimrock::Ui::ProgressBar;
BRIM_COMPONENT(ProgressBar, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

// The sign of 0 counts as positive.
bool IsNonNegative(float value) { return value >= 0.0f; }

} // namespace

void ProgressBar::SetProgress(float value)
{
    previousProgress = progress;
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds
    // in order. Going from 0.2 to 0.8 with a fillTime of 2 then gives a speed of 0.3 per second.
    progress = std::clamp(value, 0.0f, std::max(0.0f, maxProgressValue));
    // A fill time of 0 or less shows the target at once (no division by it).
    progressDelta = fillTime > 0.0f ? (progress - previousProgress) / fillTime : 0.0f;
    if (fillTime <= 0.0f) previousProgress = progress;
    Rebuild();
}

void ProgressBar::SetMinProgressValue(float value)
{
    minProgressValue = value;
    Rebuild();
}

void ProgressBar::SetMaxProgressValue(float value)
{
    // The stored progress is not clamped again here, so a caller changing both sets the maximum
    // first and the progress second.
    maxProgressValue = value;
    Rebuild();
}

void ProgressBar::ResetProgress()
{
    progress = 0.0f;
    previousProgress = 0.0f;
    progressDelta = 0.0f;
    Rebuild();
}

void ProgressBar::Update()
{
    // Exact comparison is enough, because arrival below assigns the target itself.
    if (previousProgress == progress) return;
    const float next = previousProgress + progressDelta * Engine::Time::DeltaTime();
    // Differing signs mean the step would pass the target: from 0.9 towards 1.0, a next of 1.1
    // turns the remaining distance from 0.1 to -0.1, so the value snaps to 1.0. A speed of 0 also
    // snaps, as the target would otherwise never be reached.
    if (IsNonNegative(progress - previousProgress) != IsNonNegative(progress - next) || progressDelta == 0.0f)
        previousProgress = progress;
    else
        previousProgress = next;
    Rebuild();
}

void ProgressBar::Rebuild()
{
    if (Engine::Text* label = progressValueLabel.Get()) {
        const float value = Engine::Mathf::Lerp(minProgressValue, maxProgressValue, Engine::Mathf::Clamp01(progress));
        if (isWholeProgressValue) {
            label->text = std::to_string(static_cast<long long>(std::trunc(value)));
        } else {
            try {
                label->text = Engine::Invariant::ToString(value, progressValueFloatFormat);
            } catch (const std::invalid_argument&) {
                // A format the layout got wrong: the shortest form rather than no number.
                Corvel::CustomDebug::LogError("ProgressBar: unknown number format '" + progressValueFloatFormat + "'");
                label->text = Engine::Invariant::ToString(value);
            }
        }
    }
    if (Engine::Image* fill = fillImage.Get()) {
        // Tests the shown value, so a draining fill stays visible until it has actually reached 0.
        fill->SetEnabled(!(shouldDisableFillOnZeroProgress && previousProgress <= 0.0f));
        // An empty range shows an empty fill rather than dividing by zero.
        const float scale = maxProgressValue != 0.0f ? previousProgress / maxProgressValue : 0.0f;
        fill->GetTransform()->SetLocalScale({scale, 1.0f, 1.0f});
    }
}

} // namespace Brimrock::Ui
