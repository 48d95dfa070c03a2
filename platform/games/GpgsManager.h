// The process's games services: the platform, its local user and the saved-games store,
// made on first use. A build for the Google Play store gets the objects that talk to the
// makers' native library, whatever the settings switch says; any other build gets inert
// ones. Nothing in the game reads them. Main thread.
//
//   if (GpgsManager::IsGpgsAvailable()) GpgsManager::SocialGpgs()->Activate();
//   GpgsManager::LocalUserGpgs()->Authenticate([](bool ok) { ... });
#pragma once

#include "framework/common/BuildInfo.h"
#include "platform/games/GpgsInterfaces.h"

#include <memory>
#include <optional>

namespace ZunKit {

class ISavedGamesGpgs;

class GpgsManager {
public:
    static GpgsManager& Instance();
    // A Google Play build whose settings asset exists and switches the services on.
    static bool IsGpgsAvailable();
    static std::shared_ptr<ISocialGpgs> SocialGpgs() { return Instance().socialGpgs; }
    static std::shared_ptr<ILocalUserGpgs> LocalUserGpgs() { return Instance().localUserGpgs; }
    static std::shared_ptr<ISavedGamesGpgs> SavedGamesGpgs() { return Instance().savedGamesGpgs; }

    // The build's store target (the platform's answer, unless a test set another).
    static Corvel::AndroidTarget StoreTarget();
    // Forgets the manager (the runtime's shutdown does too); `target` stands for the
    // build's store target until set again.
    static void ResetForTests(std::optional<Corvel::AndroidTarget> target = std::nullopt);

    std::shared_ptr<ISocialGpgs> socialGpgs;
    std::shared_ptr<ILocalUserGpgs> localUserGpgs;
    std::shared_ptr<ISavedGamesGpgs> savedGamesGpgs;
};

} // namespace ZunKit
