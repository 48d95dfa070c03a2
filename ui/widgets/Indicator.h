// The arrow at the screen's edge that points towards an off-screen target; the
// indicators controller of the level places, turns, shows and hides it, and reads the
// size of its image rectangle to keep the arrow inside the screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/ui/RectTransform.h"
#include "game/level/feedback/IIndicator.h"

namespace Brimrock::Ui {

class Indicator : public Engine::MonoBehaviour, public Level::IIndicator {
public:
    Engine::Handle<Engine::Transform> imageRoot; // the arrow image

    BRIM_FIELDS(imageRoot)

    // Shows or hides the arrow image.
    void SetState(bool isActive) override;
    // The indicator's anchored position becomes (position.x, position.y).
    void SetPosition(const Engine::Vector3& position) override;
    // The indicator's rotation becomes (0, 0, angle) degrees.
    void SetRotation(float angle) override;
    // The arrow image's rectangle; null when the image is no UI rectangle.
    Engine::RectTransform* ImageRoot() const override;

    void Awake() override;

private:
    Engine::Handle<Engine::RectTransform> rectTransform;
    Engine::Handle<Engine::RectTransform> imageRectTransform;
};

} // namespace Brimrock::Ui
