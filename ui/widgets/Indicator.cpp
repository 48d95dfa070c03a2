/*
 * Applies the placement calls of the level's indicator interface to the component's own transform,
 * and the show and hide calls to the arrow image's object. Awake casts both transforms to UI
 * rectangles once, and the other methods work from those handles.
 */
#include "ui/widgets/Indicator.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"

using Brimrock::Ui::Indicator;
BRIM_COMPONENT(Indicator, "Brimrock.Ui", .Implements<Brimrock::Level::IIndicator>())

namespace Brimrock::Ui {

void Indicator::Awake()
{
    // The cast gives null for a transform that is no UI rectangle; SetPosition then does nothing,
    // while SetRotation still works.
    rectTransform = dynamic_cast<Engine::RectTransform*>(GetTransform());
    imageRectTransform = dynamic_cast<Engine::RectTransform*>(imageRoot.Get());
}

void Indicator::SetState(bool isActive)
{
    // Hiding goes through the image's object, not through this component's own.
    if (Engine::Transform* image = imageRoot.Get()) image->GetGameObject()->SetActive(isActive);
}

void Indicator::SetPosition(const Engine::Vector3& position)
{
    if (Engine::RectTransform* own = rectTransform.Get()) own->SetAnchoredPosition({position.x, position.y});
}

void Indicator::SetRotation(float angle) { GetTransform()->SetRotation(Engine::Quaternion::Euler(0.0f, 0.0f, angle)); }

Engine::RectTransform* Indicator::ImageRoot() const
{
    // The image may be set after creation (a template filled in code).
    if (!imageRectTransform.IsAlive()) return dynamic_cast<Engine::RectTransform*>(imageRoot.Get());
    return imageRectTransform.Get();
}

} // namespace Brimrock::Ui
