// Which country the device is in, found once and kept as the statistics' country code.
//
// One authenticated GET of <Endpoint>/geo ("Authorization: Basic <AuthKey>") whose 200
// answer is a PlaceResponse; a SUCCESS with an address stores address.country_code as
// received. A stored code is never looked up again.
//
// Outcomes (true: settled, false: try again at the next start-up):
//   a stored code                                  true, no request
//   no endpoint or credential, or an endpoint that
//     would send the credential in the clear      false, no request
//   no network at the start                        false, no request (no waiting)
//   200 and a readable PlaceResponse               true; stored only for SUCCESS with an address
//   200 with a body that is not a PlaceResponse,
//   any other code, a failed send, no answer
//   within RequestTimeoutSeconds                   false, nothing stored
// The lookup always ends, and onComplete runs exactly once. The credential is a build
// setting and never reaches a log.
#pragma once

#include "engine/core/Reflect.h"
#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/ModuleContracts.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Http {

enum class GeoStatus : std::int32_t { NOT_FOUND = 0, SUCCESS = 1, FAILED = 2 };

struct Address {
    std::string city;
    std::string country;
    std::string country_code;
    std::string postcode;
    std::string state;
    BRIM_FIELDS(city, country, country_code, postcode, state)
};

struct Place {
    std::optional<Address> address;
    double latitude = 0.0;
    double longitude = 0.0;
    BRIM_FIELDS(address, latitude, longitude)
};

struct PlaceResponse {
    // Read from its number or its member name (any case); a missing status is NOT_FOUND.
    GeoStatus status = GeoStatus::NOT_FOUND;
    std::optional<Place> place;

    // Empty when the text is not a JSON object of this shape (other keys are ignored).
    static std::optional<PlaceResponse> Read(const std::string& text);
};

class IGeoService {
public:
    virtual ~IGeoService() = default;
    virtual void Initialize(std::shared_ptr<Modules::General::IStatisticsManager> statisticsManager,
                            std::function<void(bool)> onComplete) = 0;
};

// An initialization-queue service (order -5): completion when settled, Warning otherwise,
// Failed without a statistics service. Keep it in a std::shared_ptr (the lookup holds it).
class GeoService final : public Engine::Object, public IGeoService, public Modules::General::IInitializableService {
public:
    static constexpr const char* GeoUrl = "/geo";
    static constexpr double RequestTimeoutSeconds = 10.0;

    // Endpoint and credential from the build settings.
    GeoService();
    GeoService(std::string endpoint, std::string authKey);

    void InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                           OnError onErrorCallback) override;
    void Initialize(std::shared_ptr<Modules::General::IStatisticsManager> statisticsManager,
                    std::function<void(bool)> onComplete) override;

    // Seconds after which the request is cancelled (tests shorten it).
    void SetRequestTimeout(double seconds) { requestTimeoutSeconds_ = seconds; }

private:
    Engine::Task<void> Lookup(std::shared_ptr<Modules::General::IStatisticsManager> statisticsManager,
                              std::function<void(bool)> onComplete);

    std::string endpoint_;
    std::string authKey_;
    double requestTimeoutSeconds_ = RequestTimeoutSeconds;
};

} // namespace Http
