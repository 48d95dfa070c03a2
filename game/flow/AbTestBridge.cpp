/*
 * Supplies the functions the A/B module calls for its manifest, network state and store target.
 * Install passes them to the module's setters, and each manifest request then builds its own
 * client, conditional request and repeater.
 */
#include "game/flow/AbTestBridge.h"

#include "framework/common/CustomDebug.h"
#include "modules/abtest/AbTestPlatform.h"
#include "platform/host/PlatformInfo.h"
#include "platform/http/EngineHttpClient.h"
#include "platform/http/HttpExtensions.h"
#include "platform/http/Repeaters.h"
#include "platform/native/Reachability.h"

namespace Brimrock::Flow {

namespace {

// The strings are taken by value because the coroutine suspends at co_await: its frame owns the
// copies, whereas references could outlive the caller's arguments.
Engine::Task<Modules::AbTest::ManifestAnswer> GetManifest(std::string endpoint, std::string path, std::optional<std::string> eTag,
                                                          Engine::CancellationToken token)
{
    auto client = std::make_shared<Http::EngineHttpClient>(std::move(endpoint));
    auto request = Http::HttpGetRequestExtensions::IfNonMatch(client->Get(path), eTag);
    auto repeater = Http::UniformRepeaterExtensions::AddUniformRepeater(request);
    const auto response = co_await repeater->SendAsync(token);
    Modules::AbTest::ManifestAnswer answer;
    // No response yields a default-built answer rather than an exception.
    if (!response) co_return answer;
    answer.responseCode = response->ResponseCode();
    answer.body = response->Body();
    answer.eTag = response->ETag();
    co_return answer;
}

bool IsReachable()
{
    try {
        // Any status other than NotReachable counts as reachable, whatever the kind of connection.
        return ZunKit::ReachabilityHandler::Instance()->NetworkStatus() != ZunKit::NetworkStatus::NotReachable;
    } catch (const std::exception& e) {
        // No Java side (a run without the phone's simulator): nothing tells of the network.
        Corvel::CustomDebug::Log(std::string("[ABTest] No network status (") + e.what() + "): the network counts as reachable");
        return true;
    }
}

} // namespace

void AbTestBridge::Install()
{
    Modules::AbTest::AbTestPlatform::SetManifestGet(&GetManifest);
    Modules::AbTest::AbTestPlatform::SetReachability(&IsReachable);
    // The target is looked up when the lambda is called, not at Install.
    Modules::AbTest::AbTestPlatform::SetStoreTarget([] { return Modules::Platform::PlatformInfo::AndroidTarget(); });
}

} // namespace Brimrock::Flow
