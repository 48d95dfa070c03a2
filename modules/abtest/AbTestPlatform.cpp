/*
 * Keeps three replaceable functions behind one lock and forwards manifest requests, reachability
 * checks and store lookups to them. A setter swaps a function under the lock; a reader copies it
 * under the lock and calls the copy after letting go, so a source may itself call a setter without
 * a deadlock. An empty function selects a built-in answer instead.
 */
#include "modules/abtest/AbTestPlatform.h"

#include <mutex>

namespace Modules::AbTest {

namespace {

struct Sources {
    std::mutex lock;
    AbTestPlatform::ManifestGet get;
    AbTestPlatform::Reachability reachable;
    AbTestPlatform::Target target;
};

Sources& TheSources()
{
    // Never deleted, so a call made while statics are destroyed at exit still finds the lock.
    static auto* sources = new Sources();
    return *sources;
}

// Gives the caller a task to await even without a source; its default code 0 lies below 100, which
// means nothing answered.
Engine::Task<ManifestAnswer> NoAnswer() { co_return ManifestAnswer{}; }

} // namespace

void AbTestPlatform::SetManifestGet(ManifestGet get)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().get = std::move(get);
}

void AbTestPlatform::SetReachability(Reachability reachable)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().reachable = std::move(reachable);
}

void AbTestPlatform::SetStoreTarget(Target target)
{
    std::lock_guard guard(TheSources().lock);
    TheSources().target = std::move(target);
}

void AbTestPlatform::Reset()
{
    SetManifestGet({});
    SetReachability({});
    SetStoreTarget({});
}

Engine::Task<ManifestAnswer> AbTestPlatform::GetManifest(std::string endpoint, std::string path, std::optional<std::string> eTag,
                                                         Engine::CancellationToken token)
{
    ManifestGet get;
    {
        std::lock_guard guard(TheSources().lock);
        get = TheSources().get;
    }
    if (!get) return NoAnswer();
    return get(std::move(endpoint), std::move(path), std::move(eTag), token);
}

bool AbTestPlatform::IsNetworkReachable()
{
    Reachability reachable;
    {
        std::lock_guard guard(TheSources().lock);
        reachable = TheSources().reachable;
    }
    return !reachable || reachable();
}

Corvel::AndroidTarget AbTestPlatform::AndroidTarget()
{
    Target target;
    {
        std::lock_guard guard(TheSources().lock);
        target = TheSources().target;
    }
    return target ? target() : Corvel::AndroidTarget::GooglePlay;
}

} // namespace Modules::AbTest
