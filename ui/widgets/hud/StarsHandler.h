// The level's stars: at every finished room the panel pops in with as many filled stars
// as the level has won so far, holds, pops out and hides them.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/tween/Sequence.h"
#include "engine/ui/Graphic.h"

#include <vector>

namespace Brimrock::Level {
class LevelController;
}

namespace Brimrock::Ui {

class StarController : public Engine::MonoBehaviour {
public:
    // Enabled: a won star. Any graphic: an image, or a label that a screen dump can read.
    Engine::Handle<Engine::Graphic> activeStar;

    BRIM_FIELDS(activeStar)

    void Initialize() { ShowStar(false); }
    void ShowStar(bool isEnabled);
    bool IsShown() const;
};

class StarsHandler : public Engine::MonoBehaviour {
public:
    static constexpr float PopScale = 0.25f;
    static constexpr float PopTime = 0.3f;  // seconds of each pop
    static constexpr float HoldTime = 1.5f; // seconds between them

    Engine::Handle<StarController> starTemplate;
    Engine::Handle<Engine::Transform> starsRoot;
    int starsMaxCount = 5;

    BRIM_FIELDS(starTemplate, starsRoot, starsMaxCount)

    const std::vector<Engine::Handle<StarController>>& Stars() const { return stars; }

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnRoomFinished(Level::LevelController* level);
    void ShowStarsRoot(bool shown);

    std::vector<Engine::Handle<StarController>> stars;
    Engine::Handle<Level::LevelController> levelController;
};

} // namespace Brimrock::Ui
