// A scripted HTTP peer on 127.0.0.1 (a port the system picks, or a given one), listening on
// a thread of its own from construction to destruction. Each path answers from its script,
// in order, the last answer repeating, or from its responder, made for each request; it
// records every request it gets. The tests' local peers and the developer's server
// (brim_peers) are made of it; nothing here reaches beyond this machine.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Peers {

struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // 304 without a body when the request's If-None-Match is exactly this text.
    std::string notModifiedFor;
    // Sends the body as a first chunk, then stalls until the peer stops (a download in flight).
    bool stallAfterFirstChunk = false;
    // Never answers (until the peer stops).
    bool hang = false;
};

inline Answer Reply(int status, std::string body = {}, std::vector<std::pair<std::string, std::string>> headers = {})
{
    Answer answer;
    answer.status = status;
    answer.body = std::move(body);
    answer.headers = std::move(headers);
    return answer;
}
// 200 with the body and the entity tag, or 304 when the request holds that tag.
inline Answer Tagged(std::string body, const std::string& tag)
{
    Answer answer = Reply(200, std::move(body), {{"ETag", "\"" + tag + "\""}});
    answer.notModifiedFor = "\"" + tag + "\"";
    return answer;
}
inline Answer Stalling(std::string firstChunk)
{
    Answer answer = Reply(200, std::move(firstChunk));
    answer.stallAfterFirstChunk = true;
    return answer;
}
inline Answer Hanging()
{
    Answer answer;
    answer.hang = true;
    return answer;
}

struct Seen {
    std::string method;
    std::string path;
    // The path with its query, as it came on the wire.
    std::string target;
    std::string body;
    httplib::Headers headers;
    // What the arrival probe said when the request came in.
    int probe = 0;

    std::optional<std::string> Header(const std::string& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
};

class ScriptedPeer {
public:
    // Makes the answer to one request when it arrives (on the peer's thread).
    using Responder = std::function<Answer(const Seen&)>;

    // Port 0: one the system picks. Bound() says whether the port could be had.
    explicit ScriptedPeer(int port = 0)
    {
        auto handler = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
        server_.Get(".*", handler);
        server_.Post(".*", handler);
        // One request per connection, so stopping never waits on an idle keep-alive; no
        // Nagle delay on small answers.
        server_.set_keep_alive_max_count(1);
        server_.set_tcp_nodelay(true);
        if (port == 0) port_ = server_.bind_to_any_port("127.0.0.1");
        else port_ = server_.bind_to_port("127.0.0.1", port) ? port : -1;
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the loop runs would be missed, and the thread would listen on.
        for (int i = 0; i < 5000 && port_ > 0 && !server_.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ScriptedPeer()
    {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    bool Bound() const { return port_ > 0; }
    std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return Origin() + path; }
    int Port() const { return port_; }

    void Script(const std::string& path, std::vector<Answer> answers)
    {
        std::lock_guard lock(mutex_);
        responders_.erase(path);
        scripts_[path] = {std::move(answers), 0};
    }
    // Every request of the path is answered by the responder.
    void Respond(const std::string& path, Responder responder)
    {
        std::lock_guard lock(mutex_);
        scripts_.erase(path);
        responders_[path] = std::move(responder);
    }
    // Called on the peer's thread as each request arrives; its value lands in Seen::probe.
    void SetArrivalProbe(std::function<int()> probe)
    {
        std::lock_guard lock(mutex_);
        probe_ = std::move(probe);
    }

    std::vector<Seen> Requests() const
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return seen_.size();
    }
    Seen Last() const
    {
        std::lock_guard lock(mutex_);
        return seen_.empty() ? Seen{} : seen_.back();
    }

private:
    struct PathScript {
        std::vector<Answer> answers;
        std::size_t next = 0;
    };

    void Wait()
    {
        // At most ten seconds, so a forgotten peer cannot hold a test for long.
        for (int i = 0; i < 1000 && !stopping_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void Serve(const httplib::Request& req, httplib::Response& res)
    {
        Answer answer;
        bool scripted = false;
        Responder responder;
        Seen seen;
        {
            std::lock_guard lock(mutex_);
            seen = Seen{req.method, req.path, req.target, req.body, req.headers, probe_ ? probe_() : 0};
            seen_.push_back(seen);
            if (auto it = responders_.find(req.path); it != responders_.end()) {
                responder = it->second;
                scripted = true;
            } else if (auto it = scripts_.find(req.path); it != scripts_.end() && !it->second.answers.empty()) {
                auto& script = it->second;
                answer = script.answers[std::min(script.next, script.answers.size() - 1)];
                ++script.next;
                scripted = true;
            }
        }
        if (responder) answer = responder(seen);
        if (!scripted) {
            res.status = 404;
            res.set_content("no script for " + req.path, "text/plain");
            return;
        }
        if (answer.hang) {
            Wait();
            res.status = 503;
            return;
        }
        for (const auto& [name, value] : answer.headers) res.set_header(name, value);
        if (!answer.notModifiedFor.empty() && req.get_header_value("If-None-Match") == answer.notModifiedFor) {
            res.status = 304;
            return;
        }
        res.status = answer.status;
        if (answer.stallAfterFirstChunk) {
            res.set_chunked_content_provider("application/octet-stream", [this, body = answer.body](std::size_t, httplib::DataSink& sink) {
                sink.write(body.data(), body.size());
                Wait();
                return false;
            });
            return;
        }
        res.set_content(answer.body, "application/octet-stream");
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = -1;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::map<std::string, PathScript> scripts_;
    std::map<std::string, Responder> responders_;
    std::vector<Seen> seen_;
    std::function<int()> probe_;
};

} // namespace Peers
