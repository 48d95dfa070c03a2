// The HTTP client over the engine's web requests: one endpoint, default headers, and the
// GET, POST and download requests it hands out (see HttpInterfaces.h for the contracts).
//
// Sends start the web request and look at it every 100 ms of unscaled frame time, resuming
// on the main thread; a send that is still running when the caller's token is cancelled
// aborts its web request and ends with OperationCanceledException.
#pragma once

#include "engine/types/Object.h"
#include "platform/http/HttpInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Http {

// Keep the client in a std::shared_ptr (std::make_shared): its requests hold it.
class EngineHttpClient : public Engine::Object, public IHttpClient {
public:
    // Every trailing '/' of the endpoint is dropped.
    explicit EngineHttpClient(std::string endpoint);

    const std::string& Endpoint() const { return endpoint_; }

    // The client's "Authorization" header goes only to the endpoint's origin (scheme, host
    // and port): a request made for an absolute url elsewhere, another port or plain http
    // on the same host included, leaves it out (with a warning naming that origin), since a
    // url may come from outside data and the credential must not follow it.
    StringDictionary& Headers() override { return headers_; }
    std::shared_ptr<IHttpGetRequest> Get(const std::string& url) override;
    std::shared_ptr<IHttpPostRequest> Post(const std::string& url, std::string postData) override;
    std::shared_ptr<IHttpDownloadFileRequest> DownloadFile(const std::string& url, std::string outputPath) override;

    // True when the complete url has the endpoint's origin: scheme, host (without regard
    // to case) and port (the scheme's default when none is named), as redirects compare.
    bool TargetsEndpointOrigin(std::string_view url) const;

    // The most bytes of body a GET or POST answer may bring, counted after the answer's
    // Content-Encoding is undone; a longer one stops the transfer and answers with code 0,
    // no body and an error line naming the url and the limit. 0 = no limit. Downloads to
    // a file stream to disk and are not limited. Read when a request is sent.
    static constexpr std::uint64_t DefaultMaxBodyBytes = std::uint64_t{16} << 20;
    std::uint64_t MaxBodyBytes() const { return maxBodyBytes_; }
    void SetMaxBodyBytes(std::uint64_t bytes) { maxBodyBytes_ = bytes; }

    // Seconds between two looks at a running web request.
    static constexpr double PollInterval = 0.1;

private:
    std::string CompleteUrl(const std::string& url) const;
    // The client's headers as a new request starts with them.
    StringDictionary HeadersFor(const std::string& completeUrl) const;
    std::shared_ptr<EngineHttpClient> Self();

    std::string endpoint_;
    StringDictionary headers_;
    std::uint64_t maxBodyBytes_ = DefaultMaxBodyBytes;
};

} // namespace Http
