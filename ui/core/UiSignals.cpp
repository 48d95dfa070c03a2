/*
 * Declares the UI's signals on the container it is given. A signal may be fired with nobody
 * listening, and its handlers run inside the Fire call, so code after a Fire already sees what
 * they changed.
 */
#include "ui/core/UiSignals.h"

#include "engine/di/DiContainer.h"
#include "engine/types/TypeRegistry.h"

namespace Pellik {

void DeclareUiSignals(Engine::DiContainer& container)
{
    container.DeclareSignal<SignalButtonClick>().OptionalSubscriber().RunSync();
    container.DeclareSignal<SignalShowView>().OptionalSubscriber().RunSync();
    container.DeclareSignal<SignalHideView>().OptionalSubscriber().RunSync();
    container.DeclareSignal<SignalHideAllUi>().OptionalSubscriber().RunSync();
    container.DeclareSignal<SignalRestoreHiddenUi>().OptionalSubscriber().RunSync();
}

} // namespace Pellik

BRIM_TYPE(Pellik::SignalButtonClick, "Pellik")
BRIM_TYPE(Pellik::SignalShowView, "Pellik")
BRIM_TYPE(Pellik::SignalHideView, "Pellik")
BRIM_TYPE(Pellik::SignalHideAllUi, "Pellik")
BRIM_TYPE(Pellik::SignalRestoreHiddenUi, "Pellik")
