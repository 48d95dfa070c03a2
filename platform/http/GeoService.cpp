/*
 * Finds out the country code through a geo endpoint and stores it in the statistics manager,
 * unless one is already there. InitializeService fetches the manager and translates the outcome
 * into its two callbacks; Initialize settles the cases that need no request, and Lookup sends one
 * GET and reads the answer with PlaceResponse. The bool passed along means that the question is
 * settled, not that a country was found: a well-formed answer without a place also counts as true.
 */
#include "platform/http/GeoService.h"

#include "engine/content/Json.h"
#include "engine/log/Debug.h"
#include "engine/web/WebRequest.h"
#include "framework/common/BuildSettings.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "platform/http/EngineHttpClient.h"
#include "platform/native/Reachability.h"

#include <algorithm>
#include <cctype>

namespace Http {

using Modules::General::IStatisticsManager;

namespace {

bool SameLetters(const std::string& a, const char* b)
{
    const std::string wanted = b;
    return a.size() == wanted.size() && std::equal(a.begin(), a.end(), wanted.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Takes the status as a whole number or as a name in any case, so "success" reads as SUCCESS. A
// number is not compared with the named values; a fraction, an unknown name or another JSON type
// is refused, with out left untouched.
bool ReadStatus(const Engine::Json::Value& value, GeoStatus& out)
{
    if (value.is_number_integer()) {
        const auto number = value.get<long long>();
        // The range is checked before the cast: 3000000000 is above 2147483647 and is refused.
        if (number < INT32_MIN || number > INT32_MAX) return false;
        out = static_cast<GeoStatus>(number);
        return true;
    }
    if (!value.is_string()) return false;
    const std::string name = value.get<std::string>();
    const std::pair<const char*, GeoStatus> names[] = {
        {"NOT_FOUND", GeoStatus::NOT_FOUND}, {"SUCCESS", GeoStatus::SUCCESS}, {"FAILED", GeoStatus::FAILED}};
    for (const auto& [text, status] : names)
        if (SameLetters(name, text)) {
            out = status;
            return true;
        }
    return false;
}

// Plain http would show the credential to anyone on the way; only this machine may have it.
bool KeepsTheCredentialPrivate(const std::string& endpoint)
{
    if (endpoint.size() >= 8 && SameLetters(endpoint.substr(0, 8), "https://")) return true;
    if (endpoint.size() < 7 || !SameLetters(endpoint.substr(0, 7), "http://")) return false;
    const std::string host = Engine::WebRequest::UrlHost(endpoint);
    return host == "localhost" || host == "::1" || host.starts_with("127.");
}

} // namespace

std::optional<PlaceResponse> PlaceResponse::Read(const std::string& text)
{
    Engine::Json::Value json;
    std::string error;
    if (!Engine::Json::Parse(text, json, error) || !json.is_object()) return std::nullopt;
    PlaceResponse out;
    // A missing status keeps the default and is no error, but one that cannot be read rejects the
    // whole answer.
    if (auto it = json.find("status"); it != json.end() && !ReadStatus(*it, out.status)) return std::nullopt;
    if (auto it = json.find("place"); it != json.end()) {
        // Errors in the place are gathered in the context, so a place read only in part is thrown
        // away with the rest.
        Engine::Json::ReadContext context;
        Engine::Json::Read(*it, out.place, context);
        if (!context.Ok()) return std::nullopt;
    }
    return out;
}

GeoService::GeoService() : GeoService(Corvel::BuildSettings::Current().geoEndpoint, Corvel::BuildSettings::Current().geoAuthKey) {}

GeoService::GeoService(std::string endpoint, std::string authKey) : endpoint_(std::move(endpoint)), authKey_(std::move(authKey)) {}

void GeoService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container, OnComplete onCompleteCallback,
                                   OnError onErrorCallback)
{
    // A missing container and a missing statistics manager end the same way, as Failed; a lookup
    // that merely brings no answer is reported as a Warning further down.
    auto statistics = container ? Corvel::Ioc::GetService<IStatisticsManager>(*container) : nullptr;
    if (!statistics) {
        if (onErrorCallback) onErrorCallback(this, Modules::General::InitializationStatus::Failed);
        return;
    }
    // The captured this stays valid during a lookup, because Lookup holds the service until after
    // it has called back.
    Initialize(std::move(statistics), [this, onCompleteCallback, onErrorCallback](bool settled) {
        if (settled) {
            if (onCompleteCallback) onCompleteCallback();
        } else if (onErrorCallback) {
            onErrorCallback(this, Modules::General::InitializationStatus::Warning);
        }
    });
}

void GeoService::Initialize(std::shared_ptr<IStatisticsManager> statisticsManager, std::function<void(bool)> onComplete)
{
    // Whatever happens below, the caller hears once.
    auto once = [onComplete = std::move(onComplete), called = std::make_shared<bool>(false)](bool outcome) {
        // The flag lives behind a shared pointer because std::function copies the lambda: with a
        // plain bool, each copy would allow a call of its own. It is set before the call, so a
        // callback that comes back here is stopped.
        if (*called) return;
        *called = true;
        if (onComplete) onComplete(outcome);
    };
    // Tested first, so a known country counts as settled even with no endpoint set or no network.
    if (!statisticsManager->CountryCode().empty()) {
        once(true);
        return;
    }
    if (endpoint_.empty() || authKey_.empty()) {
        Engine::Debug::LogWarning("[GeoService] No geo endpoint or credential is set: the country is not looked up");
        once(false);
        return;
    }
    if (!KeepsTheCredentialPrivate(endpoint_)) {
        Engine::Debug::LogWarning("[GeoService] The geo endpoint is not https: the credential is not sent in the clear");
        once(false);
        return;
    }
    if (ZunKit::ReachabilityHandler::Instance()->NetworkStatus() == ZunKit::NetworkStatus::NotReachable) {
        once(false);
        return;
    }
    // The returned task is not awaited: Initialize returns while the lookup may still be running,
    // and the outcome arrives through once.
    Lookup(std::move(statisticsManager), once);
}

Engine::Task<void> GeoService::Lookup(std::shared_ptr<IStatisticsManager> statisticsManager, std::function<void(bool)> onComplete)
{
    const auto keepAlive = shared_from_this();
    bool outcome = false;
    Engine::CancellationTokenSource timeout;
    // The timer starts before the request is made, so the limit covers the whole exchange.
    timeout.CancelAfter(requestTimeoutSeconds_);
    try {
        auto client = std::make_shared<EngineHttpClient>(endpoint_);
        auto request = client->Get(GeoUrl);
        // The key is put after "Basic " unchanged, so it has to be stored in the encoded form that
        // this scheme expects.
        request->Headers().Set("Authorization", "Basic " + authKey_);
        auto sending = request->SendAsync(timeout.Token());
        const auto response = co_await sending;
        // Any other code leaves outcome false without a log line here.
        if (response->ResponseCode() == HttpResponseCode::Ok) {
            const auto answer = PlaceResponse::Read(response->Body().value_or(std::string()));
            if (!answer) {
                Engine::Debug::LogWarning("[GeoService] The geo answer is not a place response: nothing is stored");
            } else {
                // The address is reached through two optional steps, so each is tested before the
                // next is read. When one is missing or the status is not SUCCESS, nothing is
                // stored, yet the lookup still counts as settled.
                if (answer->status == GeoStatus::SUCCESS && answer->place && answer->place->address)
                    statisticsManager->SetCountryCode(answer->place->address->country_code);
                outcome = true;
            }
        }
    } catch (const Engine::OperationCanceledException&) {
        // The token comes from the local timeout alone, so a cancellation here means that the time
        // ran out.
        Engine::Debug::LogWarningFormat("[GeoService] No geo answer within {0} s: the lookup is given up", requestTimeoutSeconds_);
    } catch (const std::exception& e) {
        Engine::Debug::LogWarningFormat("[GeoService] The geo lookup failed: {0}", e.what());
    }
    // Placed after the handlers, so it also runs after a time-out or a failed request, and an
    // exception from the callback is not mistaken for a failed lookup.
    onComplete(outcome);
}

} // namespace Http

BRIM_INTERFACE(Http::IGeoService, "Modules.Corvel.Geo")
BRIM_TYPE(Http::GeoService, "Modules.Corvel.Geo",
          .Implements<Http::IGeoService, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(-5)))
