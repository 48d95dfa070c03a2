// The makers' geo and time endpoints as local peers, for the main job on this machine and
// for the tests: "/api/geo" answers a found place with the country code, "/v1/info/time"
// the server's UTC time as one JSON string; also the A/B manifest and the purchase-events
// server.
//
//   Peers::ScriptedPeer peer;                      // 127.0.0.1, a port the system picks
//   Peers::ServeGeoAndTime(peer, {.countryCode = "DE"});
//   // geo endpoint: peer.Url("/api"), time server: peer.Origin()
#pragma once

#include "devtools/peers/ScriptedPeer.h"
#include "engine/core/DateTime.h"

#include <functional>
#include <string>

namespace Peers {

struct GeoTimeOptions {
    // Two letters, stored as received.
    std::string countryCode = "DE";
    // When set, the geo answer is 401 unless the request's Authorization is "Basic " + authKey.
    std::string authKey;
    // The server's time in "yyyy-MM-ddTHH:mm:ss.fffZ"; empty: this machine's UTC time at
    // each request.
    std::string time;
    // Called with each request as it arrives (a log line, say); may be empty.
    std::function<void(const Seen&, int status)> onRequest;
};

// The body of a geo answer whose place was found in `countryCode`.
std::string GeoSuccessBody(const std::string& countryCode);
// The body of a time answer: the instant as a JSON string.
std::string TimeBody(const Engine::DateTime& utc);

void ServeGeoAndTime(ScriptedPeer& peer, const GeoTimeOptions& options);

// The A/B manifest's path below the peer, as the main job asks for it (project "brimrock",
// Google Play); its endpoint setting is peer.Url(AbEndpointPath).
inline constexpr const char* AbEndpointPath = "/v2";
inline constexpr const char* AbManifestPath = "/v2/android/brimrock.json";
// A tag of the body's bytes (16 hex digits), the same for the same body.
std::string ManifestTag(const std::string& body);
// Serves `body` at AbManifestPath with its tag: 200 with "ETag", or 304 without a body
// when the request's If-None-Match holds that tag in quotes. `onRequest` may be empty.
void ServeAbManifest(ScriptedPeer& peer, std::string body, std::function<void(const Seen&, int status)> onRequest);

// The purchase-events server's two paths (Amazon's store, every other store); its endpoint
// setting is peer.Origin().
inline constexpr const char* PurchaseEventsAmazonPath = "/amazon/iap/client";
inline constexpr const char* PurchaseEventsSubscriptionPath = "/android/subscription/client";
// Answers every request on both paths with `status` and an empty JSON object. `onRequest`
// (may be empty) hears of each; the bodies carry receipts and are never handed on.
void ServePurchaseEvents(ScriptedPeer& peer, int status, std::function<void(const Seen&, int status)> onRequest);

} // namespace Peers
