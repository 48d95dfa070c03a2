// A floating world-space message (damage numbers, level-up, ...). The level's message
// service takes it from the scene-object pool, initialises it and fades its label; the
// message keeps facing the way its looking target faces.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Text.h"
#include "game/level/feedback/IIngameMessage.h"

#include <string>

namespace Brimrock::Ui {

class IngameMessage : public Engine::MonoBehaviour, public Level::IIngameMessage {
public:
    Engine::Handle<Engine::Text> label;
    std::string messageFormat; // "{}" marks the text; empty: the text alone

    BRIM_FIELDS(label, messageFormat)

    // Restores the rotation and scale the message had when it was made, writes the
    // label and from then on copies lookingTarget's forward every frame.
    void Initialize(const std::string& text, Engine::Transform* lookingTarget) override;
    Engine::Text* Label() const override { return label.Get(); }

    void Awake() override;
    void Update() override;
    // The message service's fades and drifts of a message put away end with it.
    void OnDisable() override;

private:
    Engine::Handle<Engine::Transform> lookAtTranform;
    Engine::Quaternion rotation;
    Engine::Vector3 scale;
};

} // namespace Brimrock::Ui
