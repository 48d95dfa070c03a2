// The level's star score, fed by the loot boxes: every box that ends counts towards the
// maximum, every box picked up towards the progress. The score runs over the whole level.
#pragma once

namespace Brimrock::Level {

class ProgressionController {
public:
    static constexpr int DefaultMaxStarsCount = 5;

    int MaxStarsCount() const { return maxStarsCount; }
    // One loot box ended; `success` when the squad picked it up.
    void SetProgress(bool success)
    {
        maxProgress += 1;
        if (success) currentProgress += 1;
    }
    void Reset()
    {
        maxProgress = 0;
        currentProgress = 0;
    }
    // The stars won so far: 0 while no box ended, else
    // clamp(current * maxStars / max + 1, 0, maxStars) in whole numbers (division
    // truncating toward zero): 0 of 1 gives 1, 1 of 2 gives 3, 1 of 1 gives 5.
    int GetProgress() const;

    int maxProgress = 0;
    int currentProgress = 0;
    int maxStarsCount = DefaultMaxStarsCount;
};

} // namespace Brimrock::Level
