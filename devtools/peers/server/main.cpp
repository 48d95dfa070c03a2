// brim_peers: the makers' geo and time endpoints on 127.0.0.1, for a main job that must not
// reach the network. It prints the settings that point the main job at it, one line per
// request (never a header's value), and runs until interrupted.
//
//   build/release/devtools/peers/brim_peers --port 8787 --country FR --auth-key dXNlcjpwYXNz
#include "devtools/peers/LocalPeers.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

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
    CLI11_PARSE(app, argc, argv);

    options.onRequest = [](const Peers::Seen& seen, int status) {
        std::printf("brim_peers: %s %s -> %d\n", seen.method.c_str(), seen.target.c_str(), status);
        std::fflush(stdout);
    };
    Peers::ScriptedPeer peer(port);
    if (!peer.Bound()) {
        std::fprintf(stderr, "brim_peers: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    Peers::ServeGeoAndTime(peer, options);
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    std::printf("brim_peers: serving /api/geo and /v1/info/time on %s\n", peer.Origin().c_str());
    std::printf("BRIM_GEO_ENDPOINT=%s\nBRIM_TIME_SERVER=%s\n", peer.Url("/api").c_str(), peer.Origin().c_str());
    std::fflush(stdout);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}
