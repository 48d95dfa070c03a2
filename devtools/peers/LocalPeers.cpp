#include "devtools/peers/LocalPeers.h"

#include "engine/content/Json.h"

namespace Peers {

std::string GeoSuccessBody(const std::string& countryCode)
{
    Engine::Json::Value address = {{"city", ""}, {"country", ""}, {"country_code", countryCode}, {"postcode", ""}, {"state", ""}};
    Engine::Json::Value body = {{"status", 1}, {"place", {{"address", address}, {"latitude", 0.0}, {"longitude", 0.0}}}};
    return Engine::Json::Dump(body);
}

std::string TimeBody(const Engine::DateTime& utc) { return Engine::Json::Dump(utc.ToString("yyyy-MM-ddTHH:mm:ss.fffZ")); }

void ServeGeoAndTime(ScriptedPeer& peer, const GeoTimeOptions& options)
{
    auto report = [options](const Seen& seen, const Answer& answer) {
        if (options.onRequest) options.onRequest(seen, answer.status);
        return answer;
    };
    peer.Respond("/api/geo", [options, report](const Seen& seen) {
        const bool allowed = options.authKey.empty() || seen.Header("Authorization") == "Basic " + options.authKey;
        return report(seen, allowed ? Reply(200, GeoSuccessBody(options.countryCode), {{"Content-Type", "application/json"}})
                                    : Reply(401));
    });
    peer.Respond("/v1/info/time", [options, report](const Seen& seen) {
        const std::string body = options.time.empty() ? TimeBody(Engine::DateTime::UtcNow())
                                                      : Engine::Json::Dump(Engine::Json::Value(options.time));
        return report(seen, Reply(200, body, {{"Content-Type", "application/json"}}));
    });
}

} // namespace Peers
