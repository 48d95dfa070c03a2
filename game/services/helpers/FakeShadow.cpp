/*
 * Holds a sprite flat at a fixed world height while the object it hangs on moves and turns. Start
 * finds the renderer and tints it from the current location's theme, and Update rewrites height
 * and rotation. Disable and Reset switch only the renderer, so the placement goes on while the
 * sprite is hidden.
 */
#include "game/services/helpers/FakeShadow.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"

namespace Brimrock::Helpers {

FakeShadow::FakeShadow() : defaultRotation(Engine::Quaternion::Euler(-90.0f, 0.0f, 0.0f)) {}

void FakeShadow::Start()
{
    spriteRenderer = GetComponent<Engine::SpriteRenderer>();
    Engine::SpriteRenderer* sprite = spriteRenderer.Get();
    if (!sprite) return;

    auto& dataHub = Data::DataHub::Instance();
    const auto locations = dataHub.Locations();
    const auto themes = dataHub.Themes();
    // Without location or theme data the sprite keeps its editor colour, as it does on the other
    // early exits.
    if (!locations || locations->Locations().empty() || !themes) return;
    const Data::LocationPtr location = locations->CurrentLocation();
    if (!location) return;
    // A theme without settings keeps the editor colour.
    Data::ThemeSettings settings;
    if (themes->ThemesSettings().TryGetValue(location->Theme(), settings)) sprite->color = settings.fakeShadowColor;
}

void FakeShadow::Update()
{
    Engine::Transform* transform = GetTransform();
    const Engine::Vector3 position = transform->Position();
    // Only y is replaced: a world position of (4, 7, -2) becomes (4, 0.015, -2).
    transform->SetPosition(Engine::Vector3(position.x, ShadowPlane, position.z));
    transform->SetRotation(defaultRotation);
}

void FakeShadow::Disable()
{
    if (Engine::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->SetEnabled(false);
}

void FakeShadow::Reset()
{
    if (Engine::SpriteRenderer* sprite = spriteRenderer.Get()) sprite->SetEnabled(true);
}

} // namespace Brimrock::Helpers

BRIM_COMPONENT(Brimrock::Helpers::FakeShadow, "Brimrock.Helpers")
