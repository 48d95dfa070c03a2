/*
 * Builds the games services on the first call to Instance and keeps them in one process-wide
 * state. The store target picks either the working set or the dummies, so callers get objects of
 * the same interfaces in both cases. Shutdown and the test reset drop the manager, and the next
 * call builds a new one.
 */
#include "platform/games/GpgsManager.h"

#include "engine/core/Runtime.h"
#include "platform/games/LocalUserGpgs.h"
#include "platform/games/SavedGamesGpgs.h"
#include "platform/games/SocialGpgs.h"
#include "platform/host/PlatformInfo.h"

namespace ZunKit {

namespace {

struct ManagerState {
    std::unique_ptr<GpgsManager> instance;
    std::optional<Corvel::AndroidTarget> target;
};

ManagerState& State()
{
    static auto* state = new ManagerState();
    // The comma expression gives the static a value, so the shutdown hook is connected just once.
    // The state itself is never deleted; the hook empties it instead.
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] { State() = ManagerState{}; }), true);
    (void)hooked;
    return *state;
}

} // namespace

Corvel::AndroidTarget GpgsManager::StoreTarget()
{
    return State().target.value_or(Modules::Platform::PlatformInfo::AndroidTarget());
}

GpgsManager& GpgsManager::Instance()
{
    auto& state = State();
    if (state.instance) return *state.instance;
    state.instance = std::make_unique<GpgsManager>();
    GpgsManager& manager = *state.instance;
    if (StoreTarget() == Corvel::AndroidTarget::GooglePlay) {
        std::shared_ptr<IGpgsSettings> settings;
        // Without a settings asset this stays null and the platform is still built.
        if (ZuGPGSSettings::DoesInstanceExist()) settings = ZuGPGSSettings::Instance();
        auto localUser = std::make_shared<ZunKit::LocalUserGpgs>();
        // Order matters: the platform takes the local user, and the saved games take the platform.
        // The ZunKit:: prefix is needed because the manager's static methods hide the classes of
        // the same names.
        auto platform = std::make_shared<ZunKit::SocialGpgs>(localUser, settings);
        manager.localUserGpgs = localUser;
        manager.socialGpgs = platform;
        manager.savedGamesGpgs = std::make_shared<ZunKit::SavedGamesGpgs>(platform);
    } else {
        manager.localUserGpgs = std::make_shared<LocalUserGpgsDummy>();
        manager.socialGpgs = std::make_shared<SocialGpgsDummy>();
        manager.savedGamesGpgs = std::make_shared<SavedGamesGpgsDummy>();
    }
    return manager;
}

bool GpgsManager::IsGpgsAvailable()
{
    return StoreTarget() == Corvel::AndroidTarget::GooglePlay && ZuGPGSSettings::DoesInstanceExist() &&
           ZuGPGSSettings::Instance()->IsGpgsEnabled();
}

void GpgsManager::ResetForTests(std::optional<Corvel::AndroidTarget> target)
{
    auto& state = State();
    // Pointers handed out earlier stay valid through shared ownership, but belong to the old set.
    state.instance.reset();
    state.target = target;
}

} // namespace ZunKit
