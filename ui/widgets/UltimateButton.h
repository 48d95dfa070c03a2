// A button whose fill shows the squad's ultimate charge and whose click asks for the
// ultimate. The charge is compared with 1 as it arrives (not divided by its maximum);
// each new value below 1 bounces the button.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"

#include <cstdint>
#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
enum class UltimateActivationType : std::int32_t;
} // namespace Brimrock::Services::Events

namespace Brimrock::Ui {

class UltimateButton : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> fillImage;
    Engine::Handle<Engine::GameObject> root;         // shown or hidden by the activation type
    Engine::Handle<Engine::Button> button;
    Engine::Handle<Engine::GameObject> activeRoot;   // while the charge is full
    Engine::Handle<Engine::GameObject> inactiveRoot; // while charging
    Engine::Handle<Engine::Transform> bounceRoot;
    float bounceScale = 1.1f;
    float bounceTime = 0.5f; // seconds
    Engine::AnimationCurve bounceCurve; // without keys: the default ease
    float progress = 0.0f;   // the last progress shown

    BRIM_FIELDS(fillImage, root, button, activeRoot, inactiveRoot, bounceRoot, bounceScale, bounceTime, bounceCurve,
                progress)

    void OnProgressUpdated(float value);
    void OnActivationTypeUpdated(Services::Events::UltimateActivationType type);

    void Awake() override;
    void OnEnable() override;

private:
    void Bounce();

    std::shared_ptr<Services::Events::IEventsService> eventsService;
    Engine::TweenPtr bounceTween;
    bool subscribed = false;
};

} // namespace Brimrock::Ui
