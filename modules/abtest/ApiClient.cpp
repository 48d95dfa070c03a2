/*
 * Turns one manifest request into the manifest to apply: the stored copy is read first, its entity
 * tag goes out with the download, and the answer is merged into that copy before the result is
 * written back to the service data. The base class owns this sequence; the web and test clients
 * supply only the download. Parsing a downloaded text also sets remoteManifestModel, from which
 * Merge takes the list of groups, so the parse must come before the merge. A failed download
 * becomes a status and a code, not an exception for the caller.
 */
#include "modules/abtest/ApiClient.h"

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "engine/core/Runtime.h"
#include "engine/log/ExceptionText.h"
#include "engine/math/Random.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/storage/DataState.h"
#include "modules/abtest/AbTestPlatform.h"
#include "modules/abtest/AbTestService.h"

#include <algorithm>

namespace Modules::AbTest {

using Corvel::CustomDebug;
using Engine::Json::Value;

namespace {

constexpr const char* ReturnDefaultMessage = "Failed to parse AB Test manifest. Return default manifest.";

} // namespace

namespace {

// Draws of the client's own, made from the run's seed: the game's shared stream stays the
// same whether or not a group is drawn.
General::IAbTestDataModel::RandomRange OwnDraws()
{
    // The closure shares the generator, so copies of it continue one sequence instead of each
    // replaying it from the start. The XOR with a non-zero constant gives a seed that differs from
    // the run's own.
    auto generator = std::make_shared<Engine::RandomGenerator>(static_cast<std::int32_t>(Engine::Runtime::Config().seed ^ 0x0AB7E57u));
    return [generator](int min, int max) { return generator->Range(min, max); };
}

} // namespace

ApiClient::ApiClient(std::shared_ptr<General::IEventLogger> logger) : eventLogger(std::move(logger)), random_(OwnDraws()) {}

// ---------------------------------------------------------------- remote model storage

void ApiClient::LoadRemoteManifest()
{
    const std::string text = Corvel::DataStateService::Instance()->Get<std::string>(AbTestManifestStorage, std::string());
    if (text.empty()) return;
    Value json;
    std::string error;
    try {
        if (!Engine::Json::Parse(text, json, error)) throw Engine::FormatException(error);
        if (json.is_null()) return;
        // Assigned only once FromJson has succeeded, so text that cannot be read leaves the
        // current model in place.
        remoteManifestModel = AbTestManifestModel::FromJson(json);
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[ABTest] The stored remote manifest cannot be read: ") + e.what());
    }
}

void ApiClient::SaveRemoteManifest()
{
    const std::string text = remoteManifestModel ? Engine::Json::Dump(remoteManifestModel->ToJson()) : std::string();
    Corvel::DataStateService::Instance()->Set<std::string>(AbTestManifestStorage, text, true);
}

// ---------------------------------------------------------------- reading manifests

std::shared_ptr<AbTestManifest> ApiClient::CreateManifestFromJson(const std::string& text)
{
    // Cleared before parsing, so that a failure cannot leave the model of an earlier text to be
    // taken for this one.
    remoteManifestModel.reset();
    try {
        Value json;
        std::string error;
        if (!Engine::Json::Parse(text, json, error)) throw Engine::FormatException(error);
        remoteManifestModel = AbTestManifestModel::FromJson(json);
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[ABTest] An error has occured while parsing ABTest manifest: ") + e.what());
        // The two clients use this differently: the web client lets it through, and the request
        // reports a corrupted manifest; the test client catches it and answers 400.
        throw;
    }
    return ToManifest(*remoteManifestModel);
}

std::shared_ptr<AbTestManifest> ApiClient::CreateManifestFromJson(const std::optional<Value>& stored)
{
    if (!stored || stored->is_null()) return nullptr;
    try {
        return AbTestManifest::FromJson(*stored);
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[ABTest] ") + e.what());
        CustomDebug::LogError(ReturnDefaultMessage);
        // A default manifest still counts as a stored one: Merge then does not adopt a newly drawn
        // group, and no join event is sent.
        return AbTestManifest::CreateDefault();
    }
}

std::shared_ptr<AbTestManifest> ApiClient::ToManifest(const AbTestManifestModel& model) const
{
    auto manifest = std::make_shared<AbTestManifest>();
    if (model.abTestDataModel) {
        // The draw happens for each parsed manifest that has a test, even if the device already
        // holds a group; Merge then ignores the drawn one.
        if (auto drawn = model.abTestDataModel->GetRandomTestData(random_)) {
            manifest->abTestGroupName = drawn->name;
            if (drawn->data.is_object()) manifest->abTestData = drawn->data;
        }
    }
    if (model.remoteConfigModel) {
        manifest->remoteConfigData = model.remoteConfigModel->Data();
        manifest->remoteConfigVersion = model.remoteConfigModel->Version();
    }
    return manifest;
}

// ---------------------------------------------------------------- request and merge

Engine::Task<std::shared_ptr<AbTestManifest>> ApiClient::RequestAbTestManifestAsync(std::shared_ptr<AbTestServiceData> serviceData,
                                                                                     Engine::CancellationToken token)
{
    // The coroutine may outlive the caller's pointer, so its frame holds the client until the end.
    // The client must therefore be owned by a shared pointer.
    const auto keepAlive = shared_from_this();
    if (!serviceData) throw Engine::ArgumentNullException("serviceData");
    // A missing version compares as empty text. On a mismatch the stored manifest is dropped
    // whole, so the request carries no tag and the user joins as on a first start.
    if (!Corvel::EqualsIgnoringAsciiCase(serviceData->manifestVersion.value_or(std::string()), AbTestManifest::FormatVersion)) {
        serviceData->manifestVersion.reset();
        serviceData->manifestData.reset();
        serviceData->SetModified();
    }
    std::shared_ptr<AbTestManifest> local = CreateManifestFromJson(serviceData->manifestData);
    const std::optional<std::string> eTag = local ? local->eTag : std::nullopt;

    // Starts at 200 so that an exception other than a cancellation leaves it there: the Corrupted
    // status set below then survives the check for other codes, which would overwrite it.
    std::int32_t code = 200;
    auto status = AbTestManifestErrorStatus::None;
    std::shared_ptr<AbTestManifest> remote;
    std::optional<std::string> remoteTag;
    std::exception_ptr failure;
    bool cancelled = false;
    try {
        ManifestDownload download = co_await DownloadManifestAsync(eTag, token);
        code = download.responseCode;
        remote = std::move(download.manifest);
        remoteTag = std::move(download.eTag);
    } catch (const Engine::OperationCanceledException&) {
        cancelled = true;
    } catch (...) {
        // Everything but a cancellation ends as Corrupted, including the exception ManifestPath
        // throws for a store target without a folder.
        failure = std::current_exception();
    }
    if (cancelled) {
        code = -1;
        CustomDebug::LogWarning("Failed to request AB Test manifest due to timeout. Return default manifest.");
    } else if (failure) {
        status = AbTestManifestErrorStatus::Corrupted;
        CustomDebug::LogError("[ABTest] " + Engine::ExceptionText(failure));
        CustomDebug::LogError(ReturnDefaultMessage);
    }
    // A 304 gets an error status here too, but the status is reported only when there is no local
    // manifest. With a stored one, a 304 on a reachable network sets TimedOut and sends no event.
    if (code != 200)
        status = AbTestPlatform::IsNetworkReachable() ? AbTestManifestErrorStatus::TimedOut : AbTestManifestErrorStatus::NoInternet;

    const bool changed = Merge(local, remote, code, remoteTag);
    bool store = changed;
    // The default is stored as well, so the next start finds a manifest: a later download then
    // brings its remote configuration but not its drawn group.
    if (!local) {
        local = AbTestManifest::CreateDefault();
        SendTestJoinedEvent(*local, status);
        store = true;
    }
    if (store) {
        serviceData->manifestVersion = AbTestManifest::FormatVersion;
        serviceData->manifestData = local->ToJson();
        serviceData->SetModified();
    }
    // A body that could not be read leaves the stored model as it was: the developer menu
    // lists its groups, and nothing better arrived.
    if (code == 200 && status != AbTestManifestErrorStatus::Corrupted) SaveRemoteManifest();
    else if (code == 304 || status == AbTestManifestErrorStatus::Corrupted) LoadRemoteManifest();
    co_return local;
}

bool ApiClient::Merge(std::shared_ptr<AbTestManifest>& local, const std::shared_ptr<AbTestManifest>& remote, std::int32_t code,
                      const std::optional<std::string>& eTag)
{
    // Without a readable 200 the stored manifest stays exactly as it is, its tag included.
    if (!remote || code != 200) return false;
    if (!local) {
        // The first manifest is taken whole, drawn group included. Both pointers now name one
        // object, so the tag is set on remote too.
        local = remote;
        local->eTag = eTag;
        SendTestJoinedEvent(*local, AbTestManifestErrorStatus::None);
        return true;
    }
    // The default group need not be on the server's list. With "B" stored, the list {"A", "B"}
    // keeps the user, while {"A", "C"} or a manifest without a test moves the user to the default
    // manifest. A stored manifest with no group name counts as unlisted.
    if (local->abTestGroupName != std::optional<std::string>(AbTestManifest::DefaultGroupName)) {
        std::vector<std::string> groups;
        if (remoteManifestModel && remoteManifestModel->abTestDataModel) groups = remoteManifestModel->abTestDataModel->GroupNames();
        const bool listed = local->abTestGroupName &&
                            std::find(groups.begin(), groups.end(), *local->abTestGroupName) != groups.end();
        if (!listed) {
            local = AbTestManifest::CreateDefault();
            SendTestExitEvent();
        }
    }
    // Read after the possible reset above, so a user who has just left a group is compared with
    // the default manifest's version, not with the one held before.
    const std::optional<std::string> previousVersion = local->remoteConfigVersion;
    local->remoteConfigData = remote->remoteConfigData;
    local->remoteConfigVersion = remote->remoteConfigVersion;
    // The tag is replaced even when it is absent: the next request then goes out without one and
    // asks for the full manifest. Returning true for each readable 200 gets the new tag stored.
    local->eTag = eTag;
    if (local->remoteConfigVersion != previousVersion) SendConfigChangedEvent(local->RemoteConfigAlias());
    return true;
}

// ---------------------------------------------------------------- events

void ApiClient::SendTestJoinedEvent(const AbTestManifest& manifest, AbTestManifestErrorStatus status)
{
    if (!eventLogger) return;
    General::EventParameters parameters;
    parameters.Add("af_param_test", "");
    const bool joined = status == AbTestManifestErrorStatus::None;
    parameters.Add("af_param_group", joined && !manifest.abTestData ? manifest.RemoteConfigAlias()
                                                                    : manifest.abTestGroupName.value_or(std::string()));
    parameters.Add("af_param_hc", joined ? "0" : "1");
    switch (status) {
    case AbTestManifestErrorStatus::None: parameters.Add("af_error_description", AbTestManifestNoErrorDescription); break;
    case AbTestManifestErrorStatus::NoInternet:
        parameters.Add("af_error_description", AbTestManifestNoInternetErrorDescription);
        break;
    case AbTestManifestErrorStatus::TimedOut: parameters.Add("af_error_description", AbTestManifestTimedOutErrorDescription); break;
    case AbTestManifestErrorStatus::Corrupted: parameters.Add("af_error_description", AbTestManifestParseErrorDescription); break;
    // The event is still sent for an unknown status, without af_error_description.
    default: CustomDebug::LogErrorFormat("Unsupported error status: {0}.", static_cast<int>(status)); break;
    }
    eventLogger->SendEvent("ab_test_join", parameters);
}

void ApiClient::SendTestExitEvent()
{
    if (eventLogger) eventLogger->SendEvent("ab_test_exit", std::nullopt);
}

void ApiClient::SendConfigChangedEvent(const std::string& alias)
{
    if (eventLogger) eventLogger->SendEvent("config_change", General::EventParameters{{"version", alias}});
}

// ---------------------------------------------------------------- web client

WebApiClient::WebApiClient(std::shared_ptr<General::IEventLogger> logger, std::string endpoint, std::string projectName)
    : ApiClient(std::move(logger)), endpoint_(std::move(endpoint)), projectName_(std::move(projectName))
{
}

// For Google Play and the project "my_game" this gives "/android/my_game.json", or
// "/test/android/my_game.json" with the test switch on. The name is inserted without escaping, so
// it has to arrive already formatted.
std::string WebApiClient::ManifestPath() const
{
    std::string folder;
    switch (AbTestPlatform::AndroidTarget()) {
    case Corvel::AndroidTarget::GooglePlay: folder = "android"; break;
    case Corvel::AndroidTarget::Amazon: folder = "amazon"; break;
    case Corvel::AndroidTarget::Huawei: folder = "huawei"; break;
    default: throw Engine::NotSupportedException("The store target has no A/B manifest folder");
    }
    const bool test = AbTestService::Instance()->ShouldUseTestUrl();
    return (test ? std::string("/") + TestUrlPrefix + "/" : std::string("/")) + folder + "/" + projectName_ + ".json";
}

bool WebApiClient::IsAllowedEndpoint(const std::string& endpoint)
{
    auto startsWith = [&](std::string_view prefix) {
        return endpoint.size() >= prefix.size() && Corvel::EqualsIgnoringAsciiCase(std::string_view(endpoint).substr(0, prefix.size()), prefix);
    };
    // The prefix alone is 8 characters long, so an address with nothing after it is refused.
    if (startsWith("https://")) return endpoint.size() > 8;
    if (!startsWith("http://")) return false;
    const std::string rest = endpoint.substr(7);
    const std::size_t end = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, end);
    // In "localhost:80@other" the cut at the first ':' below would yield "localhost", although the
    // host is "other"; an '@' is therefore refused before the host is read.
    if (authority.find('@') != std::string::npos) return false;
    std::string host = authority;
    // An IPv6 host contains colons, so it is cut after the bracket: "[::1]:8080" gives "[::1]".
    // Without a closing bracket npos + 1 wraps to 0, and the empty host is refused.
    if (!host.empty() && host.front() == '[') host = host.substr(0, host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    return host == "127.0.0.1" || Corvel::EqualsIgnoringAsciiCase(host, "localhost") || host == "[::1]";
}

Engine::Task<ManifestDownload> WebApiClient::DownloadManifestAsync(std::optional<std::string> eTag, Engine::CancellationToken token)
{
    const auto keepAlive = shared_from_this();
    if (endpoint_.empty()) {
        CustomDebug::Log("[ABTest] No A/B endpoint is set (BRIM_AB_ENDPOINT): no manifest requested");
        // The code stays 0, which the request treats like other codes that are not 200: the stored
        // manifest is kept, or the default one is used.
        co_return ManifestDownload{};
    }
    if (!IsAllowedEndpoint(endpoint_)) {
        CustomDebug::LogError("[ABTest] The A/B endpoint (BRIM_AB_ENDPOINT) must be an https address (plain http only to this "
                              "machine): no manifest requested");
        co_return ManifestDownload{};
    }
    const std::string path = ManifestPath();
    ManifestAnswer answer = co_await AbTestPlatform::GetManifest(endpoint_, path, eTag, token);
    ManifestDownload download;
    download.responseCode = answer.responseCode;
    download.eTag = answer.eTag;
    // Parsed only for a 200, because parsing clears remoteManifestModel first. A parse error
    // leaves through this coroutine to the request.
    if (answer.responseCode == 200) download.manifest = CreateManifestFromJson(answer.body.value_or(std::string()));
    co_return download;
}

// ---------------------------------------------------------------- test client

TestApiClient::TestApiClient(std::shared_ptr<General::IEventLogger> logger, std::string assetPath)
    : ApiClient(std::move(logger)), assetPath_(assetPath.empty() ? std::string(DefaultAssetPath) : std::move(assetPath))
{
}

Engine::Task<ManifestDownload> TestApiClient::DownloadManifestAsync(std::optional<std::string> /*eTag*/, Engine::CancellationToken token)
{
    const auto keepAlive = shared_from_this();
    // The token is used only here; the load and the parse that follow do not check it.
    co_await Engine::Delay(1.0, token, true);
    ManifestDownload download;
    // Set before the load and raised to 200 only after a successful parse, so a missing and an
    // unreadable resource give the same answer.
    download.responseCode = 400;
    auto asset = Engine::Resources::Load<Engine::TextAsset>(assetPath_);
    if (!asset) co_return download;
    try {
        download.manifest = CreateManifestFromJson(asset->Text());
        download.responseCode = 200;
    } catch (const std::exception&) {
        // Logged by the reader; a test file that cannot be read answers as a bad request.
    }
    co_return download;
}

} // namespace Modules::AbTest
