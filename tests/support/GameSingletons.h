// The game's and framework's process-lifetime singletons, reset between tests and benchmark
// runs so that none sees another's hub, records, schedule, registrations or build settings.
#pragma once

#include "framework/common/AssetLink.h"
#include "framework/common/BuildSettings.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/InitializationQueue.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "framework/storage/DataState.h"
#include "game/services/data/DataHub.h"
#include "game/services/data/LevelRecords.h"
#include "game/services/hub/ServicesHub.h"

namespace BrimTest {

inline void ResetGameSingletons()
{
    Brimrock::Services::ServicesHub::ResetForTests();
    Brimrock::Data::DataHub::ResetForTests();
    Corvel::Scheduling::Scheduler::ResetForTests();
    Modules::General::Services::ResetForTests();
    Corvel::GUIDMapper::ResetForTests();
    // The machine's own build settings (a developer's geo endpoint, say) stay out.
    Corvel::BuildSettings::SetCurrentForTests(Corvel::BuildSettings{});
}

// Also the start-up queue, its configuration and the stored data state: for fixtures that
// boot the whole game (a level run) once per test.
inline void ResetBootSingletons()
{
    ResetGameSingletons();
    Modules::General::InitializationQueue::ResetForTests();
    Modules::General::InitializationQueueConfiguration::ResetInstanceForTests();
    Corvel::DataStateService::ResetForTests();
}

// Level 0 of the first chapter is the gameplay tutorial's battle, whose waves wait for the
// tutorial's requests: a fixture that plays an ordinary battle starts on level 1.
inline constexpr int FirstPlainLevel = 1;
inline void PlayTheFirstPlainLevel()
{
    Corvel::CustomPlayerPrefs::SetInt(Brimrock::Data::LocationsData::CurrentLevelKey, FirstPlainLevel);
}

} // namespace BrimTest
