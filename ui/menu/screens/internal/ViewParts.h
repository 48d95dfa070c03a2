// Small setters the menu screens share: each skips a part its template lacks.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "ui/core/MissingFields.h"

#include <string>

namespace Brimrock::Ui::Internal {

using Pellik::MissingFields;

inline void SetText(const Engine::Handle<Engine::Text>& text, std::string value)
{
    if (Engine::Text* target = text.Get()) target->text = std::move(value);
}

inline std::string TextOf(const Engine::Handle<Engine::Text>& text)
{
    const Engine::Text* target = text.Get();
    return target ? target->text : std::string();
}

// The object of a scene object's handle, or of a component's.
inline void SetShown(const Engine::Handle<Engine::GameObject>& object, bool value)
{
    if (Engine::GameObject* target = object.Get()) target->SetActive(value);
}
template <class T>
void SetShown(const Engine::Handle<T>& component, bool value)
{
    if (T* target = component.Get()) target->GetGameObject()->SetActive(value);
}

} // namespace Brimrock::Ui::Internal
