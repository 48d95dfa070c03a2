#include "ui/widgets/IngameMessage.h"

#include "engine/content/Serialization.h"

using Brimrock::Ui::IngameMessage;
BRIM_COMPONENT(IngameMessage, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

std::string ReplaceAll(std::string text, const std::string& marker, const std::string& value)
{
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

} // namespace

void IngameMessage::Awake()
{
    rotation = GetTransform()->Rotation();
    scale = GetTransform()->LocalScale();
}

void IngameMessage::Initialize(const std::string& text, Engine::Transform* lookingTarget)
{
    GetTransform()->SetRotation(rotation);
    GetTransform()->SetLocalScale(scale);
    if (Engine::Text* textLabel = label.Get()) textLabel->text = messageFormat.empty() ? text : ReplaceAll(messageFormat, "{}", text);
    lookAtTranform = lookingTarget;
}

void IngameMessage::Update()
{
    if (Engine::Transform* target = lookAtTranform.Get()) GetTransform()->SetForward(target->Forward());
}

} // namespace Brimrock::Ui
