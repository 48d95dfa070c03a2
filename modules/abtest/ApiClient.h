// The A/B API client: once per start it downloads the remote manifest (with the stored
// entity tag, so an unchanged one costs a 304), merges it with the manifest stored on the
// device and reports the outcome to analytics. The group is drawn only while nothing is
// stored, so it sticks for the life of the installation; later manifests bring only the
// remote configuration, or move the user out of a group the server no longer lists.
//
// Events (untyped, to every back-end; none without an event logger):
//   "ab_test_join"   {"af_param_test": "", "af_param_group": group (or the configuration
//                     alias when joined without error and without group data),
//                     "af_param_hc": "0" | "1", "af_error_description": message}
//   "ab_test_exit"   no parameters
//   "config_change"  {"version": RemoteConfigAlias}
//
// The last remote model is kept at data-state path "ab_test_manifest_storage" (through to
// the preferences) as {"config": ..., "ab_test": ...}.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "modules/abtest/AbTestManifest.h"
#include "modules/abtest/AbTestServiceData.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Modules::AbTest {

class IApiClient {
public:
    virtual ~IApiClient() = default;
    // The manifest to apply; updates serviceData (marked modified when it changed).
    virtual Engine::Task<std::shared_ptr<AbTestManifest>> RequestAbTestManifestAsync(std::shared_ptr<AbTestServiceData> serviceData,
                                                                                     Engine::CancellationToken cancellationToken) = 0;
    // Never assigned by this client: empty.
    virtual const std::optional<std::string>& LocalManifestGroup() const = 0;
};

// One download: the HTTP code (-1 cancelled, below 100 nothing answered), the body read as
// a remote manifest when the code is 200, and the entity tag without quotes.
struct ManifestDownload {
    std::int32_t responseCode = 0;
    std::shared_ptr<AbTestManifest> manifest;
    std::optional<std::string> eTag;
};

class ApiClient : public Engine::Object, public IApiClient {
public:
    static constexpr const char* AbTestManifestStorage = "ab_test_manifest_storage";
    static constexpr const char* AbTestManifestNoInternetErrorDescription =
        "Failed to receive remote manifest due to lack of internet connection.";
    static constexpr const char* AbTestManifestTimedOutErrorDescription = "Failed to receive remote manifest due to timeout.";
    static constexpr const char* AbTestManifestParseErrorDescription = "Failed to parse AB Test manifest.";
    static constexpr const char* AbTestManifestNoErrorDescription = "";

    explicit ApiClient(std::shared_ptr<General::IEventLogger> eventLogger);

    Engine::Task<std::shared_ptr<AbTestManifest>> RequestAbTestManifestAsync(std::shared_ptr<AbTestServiceData> serviceData,
                                                                             Engine::CancellationToken cancellationToken) override;
    const std::optional<std::string>& LocalManifestGroup() const override { return localManifestGroup; }

    virtual Engine::Task<ManifestDownload> DownloadManifestAsync(std::optional<std::string> eTag,
                                                                 Engine::CancellationToken cancellationToken) = 0;

    const std::shared_ptr<AbTestManifestModel>& RemoteManifestModel() const { return remoteManifestModel; }
    // The stored remote model when one is stored and readable, else the current one stays.
    void LoadRemoteManifest();
    // Stores the current remote model (empty text for none).
    void SaveRemoteManifest();

    // Reads a remote manifest (and keeps its model); throws with the parse or form error
    // after logging it, leaving no model.
    std::shared_ptr<AbTestManifest> CreateManifestFromJson(const std::string& text);
    // The stored manifest: none without one, the default one when it cannot be read.
    static std::shared_ptr<AbTestManifest> CreateManifestFromJson(const std::optional<Engine::Json::Value>& stored);
    // Draws a group when the model has a test.
    std::shared_ptr<AbTestManifest> ToManifest(const AbTestManifestModel& model) const;
    // The merge of a download into the stored manifest; true when local changed.
    bool Merge(std::shared_ptr<AbTestManifest>& local, const std::shared_ptr<AbTestManifest>& remote, std::int32_t code,
               const std::optional<std::string>& eTag);

    void SendTestJoinedEvent(const AbTestManifest& manifest, AbTestManifestErrorStatus status);
    void SendTestExitEvent();
    void SendConfigChangedEvent(const std::string& alias);

    // The group draw's random source (by default a generator of its own from the run's seed).
    void SetRandom(General::IAbTestDataModel::RandomRange random) { random_ = std::move(random); }

protected:
    std::shared_ptr<AbTestManifestModel> remoteManifestModel;
    std::shared_ptr<General::IEventLogger> eventLogger;
    std::optional<std::string> localManifestGroup;

private:
    General::IAbTestDataModel::RandomRange random_;
};

// The manifest from the A/B server: GET endpoint + ("/test/" with the developer's test
// switch, else "/") + store folder + "/" + project + ".json". No endpoint: no request, as
// if nothing answered. The endpoint must be https; plain http only to this machine.
class WebApiClient final : public ApiClient {
public:
    static constexpr const char* TestUrlPrefix = "test";

    WebApiClient(std::shared_ptr<General::IEventLogger> eventLogger, std::string endpoint, std::string projectName);

    Engine::Task<ManifestDownload> DownloadManifestAsync(std::optional<std::string> eTag,
                                                         Engine::CancellationToken cancellationToken) override;

    // The path below the endpoint.
    std::string ManifestPath() const;
    // Https anywhere, http to 127.0.0.1, localhost or [::1] only.
    static bool IsAllowedEndpoint(const std::string& endpoint);

private:
    std::string endpoint_;
    std::string projectName_;
};

// The manifest from a text resource, after a pause of a second; 400 when the resource is
// missing or cannot be read; never an entity tag.
class TestApiClient final : public ApiClient {
public:
    static constexpr const char* DefaultAssetPath = "ab_manifest_test";

    TestApiClient(std::shared_ptr<General::IEventLogger> eventLogger, std::string assetPath);

    Engine::Task<ManifestDownload> DownloadManifestAsync(std::optional<std::string> eTag,
                                                         Engine::CancellationToken cancellationToken) override;

private:
    std::string assetPath_;
};

} // namespace Modules::AbTest
