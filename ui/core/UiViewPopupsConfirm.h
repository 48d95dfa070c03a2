// The confirm window: a caption, a description, an OK and a Cancel button. Windows are
// made one per question by the factory that PopupUiInstaller binds.
#pragma once

#include "engine/core/Handle.h"
#include "engine/di/DiContainer.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "ui/core/UiView.h"

namespace Pellik {

class UiViewPopupsConfirm : public UiViewCanvasGroup {
public:
    // Create() gives the UiViewPopupsConfirm of a new copy of the confirm template.
    class Factory : public Engine::PlaceholderFactory<UiViewPopupsConfirm> {};

    Engine::Handle<Engine::Text> TextCaption;
    Engine::Handle<Engine::Text> TextDescription;
    Engine::Handle<Engine::Text> TextOk;
    Engine::Handle<Engine::Text> TextCancel;
    Engine::Handle<Engine::Button> ButtonOk;
    Engine::Handle<Engine::Button> ButtonCancel;

    BRIM_FIELDS_DERIVED(UiViewCanvasGroup, TextCaption, TextDescription, TextOk, TextCancel, ButtonOk, ButtonCancel)

    // Also each text and button the controller fills or listens to.
    std::string MissingParts() const override;
};

} // namespace Pellik
