// What the A/B-test module needs from the platform bridge: one GET of the manifest with
// its entity tag, whether the network can be reached, and the store the build is for. The
// module sits beside the platform bridge, not above it, so the game's start-up plugs them
// in (the HTTP client with its retry policy, the reachability handler, PlatformInfo)
// before the queue runs.
//
// Without a manifest source no request goes out and the answer is code 0 (no answer);
// without a reachability source the network counts as reachable; without a store source the
// build is for Google Play. Set on the main thread, before the A/B service starts.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "framework/common/BuildInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Modules::AbTest {

// One answer to a manifest request: the HTTP code (below 100 when nothing answered), the
// body when there was one, and the "ETag" header without its surrounding quotes.
struct ManifestAnswer {
    std::int32_t responseCode = 0;
    std::optional<std::string> body;
    std::optional<std::string> eTag;
};

class AbTestPlatform {
public:
    // GET endpoint + path with "If-None-Match" set to the tag in double quotes (two quotes
    // without a tag), an answer of 400 or more sent again once after 1000 ms; the token ends
    // the request and the pause with OperationCanceledException. Resumes on the main thread.
    using ManifestGet = std::function<Engine::Task<ManifestAnswer>(std::string endpoint, std::string path,
                                                                   std::optional<std::string> eTag,
                                                                   Engine::CancellationToken token)>;
    using Reachability = std::function<bool()>;
    using Target = std::function<Corvel::AndroidTarget()>;

    static void SetManifestGet(ManifestGet get);
    static void SetReachability(Reachability reachable);
    static void SetStoreTarget(Target target);
    // All three back to none.
    static void Reset();

    static Engine::Task<ManifestAnswer> GetManifest(std::string endpoint, std::string path, std::optional<std::string> eTag,
                                                    Engine::CancellationToken token);
    static bool IsNetworkReachable();
    static Corvel::AndroidTarget AndroidTarget();
};

} // namespace Modules::AbTest
