// One GET with query parameters and a time-out, answered through a callback: for callers
// that only need to know whether an answer came and its code (reports, pings).
//
//   Http::QueryGet::Send("https://reports.example", "/app", {{"a", "1"}, {"b", "x y"}}, 10,
//                        [](bool completed, std::int32_t code) { ... });   // GET /app?a=1&b=x%20y
//
// `done` runs once, on the main thread: (true, code) when an answer came (any code; a
// network failure answers 0), (false, 0) when the send faulted or gave no answer within
// `timeoutSeconds` of unscaled frame time (it is aborted then). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Http {

class QueryGet {
public:
    using Parameters = std::vector<std::pair<std::string, std::string>>;
    using Done = std::function<void(bool completed, std::int32_t responseCode)>;

    static void Send(const std::string& endpoint, const std::string& path, const Parameters& parameters,
                     double timeoutSeconds, Done done);
};

} // namespace Http
