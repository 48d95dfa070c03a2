// brim_peers: the makers' geo and time endpoints on 127.0.0.1, with --ab-manifest the A/B
// manifest and with --purchase-events a recorder of the store's purchase events, for a main
// job that must not reach the network. It prints the settings that point the main job at
// it, one line per request (never a header's value or a body), and runs until interrupted.
//
//   build/release/devtools/peers/brim_peers --port 8787 --country FR --auth-key dXNlcjpwYXNz
//   build/debug/devtools/peers/brim_peers --ab-manifest manifest.json
//   build/debug/devtools/peers/brim_peers --purchase-events --purchase-status 503
#include "devtools/peers/LocalPeers.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The only link between the signal handler and the waiting loop in main. The handler does nothing
// but set it, since very little else may be done inside a signal handler.
std::atomic<bool> stopRequested{false};

void RequestStop(int) { stopRequested = true; }

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Local geo and time peers for the main job"};
    int port = 0;
    Peers::GeoTimeOptions options;
    app.add_option("--port", port, "Port on 127.0.0.1 (0: one the system picks)")->check(CLI::Range(0, 65535));
    app.add_option("--country", options.countryCode, "Country code of the geo answer");
    app.add_option("--auth-key", options.authKey, "Answer the geo lookup only with this Basic credential (else 401)");
    app.add_option("--time", options.time, "Time answer, yyyy-MM-ddTHH:mm:ss.fffZ (default: this machine's UTC time)");
    std::string abManifest;
    app.add_option("--ab-manifest", abManifest,
                   "Serve this file as the A/B manifest at /v2/android/brimrock.json, with an ETag (304 to a matching "
                   "If-None-Match)")
        ->check(CLI::ExistingFile);
    bool purchaseEvents = false;
    int purchaseStatus = 200;
    // The flag's handle is kept so that --purchase-status can require it: giving a status without
    // --purchase-events is a parse error.
    auto* recorder = app.add_flag("--purchase-events", purchaseEvents,
                                  "Answer the store's purchase events on /android/subscription/client and "
                                  "/amazon/iap/client (one line per request: path and status, never the body)");
    app.add_option("--purchase-status", purchaseStatus, "Status of every purchase-events answer (default 200)")
        ->check(CLI::Range(100, 599))
        ->needs(recorder);
    // Fills the variables bound above, and returns from main at once on a bad argument or --help,
    // so no port is opened in those cases.
    CLI11_PARSE(app, argc, argv);
    std::string manifestBody;
    if (!abManifest.empty()) {
        // Binary mode keeps line endings as they are, so the bytes served and hashed into the tag
        // are the file's own.
        std::ifstream in(abManifest, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // A failed open shows here. An empty file passes and is served as an empty body.
        if (!in) {
            std::fprintf(stderr, "brim_peers: --ab-manifest '%s' cannot be read\n", abManifest.c_str());
            return 2;
        }
        manifestBody = text.str();
    }

    // Must be set before ServeGeoAndTime, whose responders copy the options; a callback assigned
    // later would not reach them.
    options.onRequest = [](const Peers::Seen& seen, int status) {
        std::printf("brim_peers: %s %s -> %d\n", seen.method.c_str(), seen.target.c_str(), status);
        std::fflush(stdout);
    };
    // Listening starts here, so a request that comes before its path is registered below gets the
    // peer's 404.
    Peers::ScriptedPeer peer(port);
    if (!peer.Bound()) {
        std::fprintf(stderr, "brim_peers: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    Peers::ServeGeoAndTime(peer, options);
    // The body is passed as a copy because the tag is computed from it again for the startup
    // output.
    if (!abManifest.empty()) Peers::ServeAbManifest(peer, manifestBody, options.onRequest);
    if (purchaseEvents)
        Peers::ServePurchaseEvents(peer, purchaseStatus, [](const Peers::Seen& seen, int status) {
            // Prints the path rather than the target, so a query string stays out of this line.
            std::printf("brim_peers: %s %s -> %d\n", seen.method.c_str(), seen.path.c_str(), status);
            std::fflush(stdout);
        });
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    // Origin() carries the port really bound, so with --port 0 these lines show the one the system
    // picked.
    std::printf("brim_peers: serving /api/geo and /v1/info/time on %s\n", peer.Origin().c_str());
    std::printf("BRIM_GEO_ENDPOINT=%s\nBRIM_TIME_SERVER=%s\n", peer.Url("/api").c_str(), peer.Origin().c_str());
    if (!abManifest.empty()) {
        std::printf("brim_peers: serving the A/B manifest %s at %s (ETag \"%s\")\n", abManifest.c_str(), Peers::AbManifestPath,
                    Peers::ManifestTag(manifestBody).c_str());
        std::printf("BRIM_AB_ENDPOINT=%s\n", peer.Url(Peers::AbEndpointPath).c_str());
    }
    if (purchaseEvents) {
        std::printf("brim_peers: recording purchase events at %s and %s (status %d)\n", Peers::PurchaseEventsSubscriptionPath,
                    Peers::PurchaseEventsAmazonPath, purchaseStatus);
        std::printf("BRIM_PURCHASE_EVENTS_ENDPOINT=%s\n", peer.Origin().c_str());
    }
    // Output to a pipe or file is usually buffered in blocks; without this flush a script waiting
    // for the settings might not see them while the loop runs.
    std::fflush(stdout);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Leaving main destroys the peer, whose destructor stops the server and joins its thread.
    return 0;
}
