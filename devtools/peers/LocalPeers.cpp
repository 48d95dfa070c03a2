/*
 * Builds the JSON bodies and registers the responders that make a ScriptedPeer act as the geo,
 * time, manifest and purchase-events servers. The responders run after the Serve function has
 * returned, so they capture options, bodies and callbacks by value. Each one tells onRequest the
 * status first and then hands the answer back to the peer, which sends it.
 */
#include "devtools/peers/LocalPeers.h"

#include "engine/content/Json.h"

#include <cstdint>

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
        // An empty key admits every request. Otherwise the whole header must match, so key "abc"
        // needs exactly "Basic abc"; a missing header equals no text and gives 401.
        const bool allowed = options.authKey.empty() || seen.Header("Authorization") == "Basic " + options.authKey;
        return report(seen, allowed ? Reply(200, GeoSuccessBody(options.countryCode), {{"Content-Type", "application/json"}})
                                    : Reply(401));
    });
    peer.Respond("/v1/info/time", [options, report](const Seen& seen) {
        // Read inside the responder, so the default clock moves on between requests while a set
        // time stays fixed.
        const std::string body = options.time.empty() ? TimeBody(Engine::DateTime::UtcNow())
                                                      : Engine::Json::Dump(Engine::Json::Value(options.time));
        return report(seen, Reply(200, body, {{"Content-Type", "application/json"}}));
    });
}

std::string ManifestTag(const std::string& body)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : body) {
        // Where char is signed, a byte such as 0xE9 would otherwise sign-extend and flip the upper
        // bits of the hash too.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    static const char* const digits = "0123456789abcdef";
    std::string tag(16, '0');
    // Fills from the right, four bits a step, keeping leading zeros: 0x2f ends in "2f" after
    // fourteen zeros.
    for (int i = 15; i >= 0; --i, hash >>= 4) tag[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return tag;
}

void ServeAbManifest(ScriptedPeer& peer, std::string body, std::function<void(const Seen&, int status)> onRequest)
{
    const std::string tag = ManifestTag(body);
    peer.Respond(AbManifestPath, [body = std::move(body), tag, onRequest](const Seen& seen) {
        Answer answer = Tagged(body, tag);
        answer.headers.emplace_back("Content-Type", "application/json");
        // Repeats the comparison the peer makes when sending, because the answer itself still says
        // 200 here.
        if (onRequest) onRequest(seen, seen.Header("If-None-Match") == answer.notModifiedFor ? 304 : 200);
        return answer;
    });
}

void ServePurchaseEvents(ScriptedPeer& peer, int status, std::function<void(const Seen&, int status)> onRequest)
{
    for (const char* path : {PurchaseEventsAmazonPath, PurchaseEventsSubscriptionPath})
        peer.Respond(path, [status, onRequest](const Seen& seen) {
            if (onRequest) onRequest(seen, status);
            return Reply(status, "{}", {{"Content-Type", "application/json"}});
        });
}

} // namespace Peers
