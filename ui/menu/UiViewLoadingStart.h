// The loading screen that covers the main scene while it loads: one label, "Loading".
// Its presenter adds nothing to the base: the loading state shows and hides it without
// animation.
#pragma once

#include "engine/core/Handle.h"
#include "engine/ui/Text.h"
#include "ui/core/Localization.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiView.h"

namespace Brimrock::Flow {

class UiViewLoadingStart final : public Pellik::UiViewCanvasGroup, public Pellik::ILocalizable {
public:
    Engine::Handle<Engine::Text> TextLoading;
    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, TextLoading)
    BRIM_LOCALIZED((TextLoading, "Loading"))
};

class UiViewLoadingStartPresenter final : public Pellik::UiPresenter<UiViewLoadingStart> {};

} // namespace Brimrock::Flow
