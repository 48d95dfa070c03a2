/*
 * Prepares a pooled message for each new use: Awake records the rotation and scale, Initialize
 * restores them and sets text and target, and Update then turns the message every frame.
 */
#include "ui/widgets/IngameMessage.h"

#include "engine/content/Serialization.h"
#include "engine/tween/Tweens.h"
#include "ui/widgets/WidgetText.h"

using Brimrock::Ui::IngameMessage;
BRIM_COMPONENT(IngameMessage, "Brimrock.Ui", .Implements<Brimrock::Level::IIngameMessage>())

namespace Brimrock::Ui {

void IngameMessage::Awake()
{
    rotation = GetTransform()->Rotation();
    scale = GetTransform()->LocalScale();
}

void IngameMessage::Initialize(const std::string& text, Engine::Transform* lookingTarget)
{
    // Update overwrites the rotation, so without this a reused message would start out turned as
    // its last use left it.
    GetTransform()->SetRotation(rotation);
    GetTransform()->SetLocalScale(scale);
    if (Engine::Text* textLabel = label.Get()) textLabel->text = FormatMarked(messageFormat, text);
    lookAtTranform = lookingTarget;
}

void IngameMessage::OnDisable() { Engine::Tweens::Kill(GetTransform()); }

void IngameMessage::Update()
{
    // With no living target the message keeps its present rotation.
    if (Engine::Transform* target = lookAtTranform.Get()) GetTransform()->SetForward(target->Forward());
}

} // namespace Brimrock::Ui
