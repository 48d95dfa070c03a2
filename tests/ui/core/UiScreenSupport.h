// What every screen test starts from: fresh game singletons and sound manager, and a
// container with the signal bus, the UI signals and the texts, as the scene installers give it.
#pragma once

#include "engine/di/DiContainer.h"
#include "modules/audio/SoundManager.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiSignals.h"

#include <memory>

namespace UiTest {

inline void ResetScreenSingletons()
{
    BrimTest::ResetGameSingletons();
    Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
}

inline std::shared_ptr<Engine::DiContainer> MakeUiContainer()
{
    auto container = Engine::DiContainer::Create();
    container->EnsureSignalBus();
    Pellik::DeclareUiSignals(*container);
    Pellik::BindLocalization(*container);
    return container;
}

} // namespace UiTest
