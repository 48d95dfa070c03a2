// What the run's screens ask of the tutorial: whether the gameplay tutorial runs, and
// the revive that replaces leaving a lost tutorial level. The tutorial's presenter
// implements it; the screens take this contract so that the tutorial, which reaches into
// the screens, can build on them.
#pragma once

namespace Brimrock::Flow {

class IGameplayTutorial {
public:
    virtual ~IGameplayTutorial() = default;

    virtual bool IsGameplayTutorialActive() const = 0;
    // Revives the squad in place: time scale 1, player input allowed, the HUD shown.
    virtual void Restore() = 0;
};

} // namespace Brimrock::Flow
