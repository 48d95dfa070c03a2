// Small setters the menu screens share: each skips a part its template lacks.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "ui/menu/screens/internal/MissingParts.h"

#include <string>

namespace Brimrock::Ui::MenuInternal {

inline void SetShown(const Engine::Handle<Engine::GameObject>& object, bool shown)
{
    if (Engine::GameObject* live = object.Get()) live->SetActive(shown);
}

template <class T>
void SetShown(const Engine::Handle<T>& component, bool shown)
{
    if (T* live = component.Get()) live->GetGameObject()->SetActive(shown);
}

inline void SetText(const Engine::Handle<Engine::Text>& label, std::string text)
{
    if (Engine::Text* live = label.Get()) live->text = std::move(text);
}

} // namespace Brimrock::Ui::MenuInternal
