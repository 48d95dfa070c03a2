// A serial download queue over one HTTP client: files come down one after another, in the
// order they were enqueued, each as a conditional GET (the entity tag of the copy the
// caller holds) under a uniform repeater with its defaults.
//
//   auto request = std::make_shared<DownloadFileRequest>("/bundles/a.bin", path, storedTag, token);
//   queue->Enqueue(request);
//   DownloadFileResponse done = co_await request->Task();   // (200, path, tag), (304, null, tag), (code, null, null)
//
// A request is canceled (its task ends as canceled; a file already at its path stays as it
// was) when its own token
// or the run's token is cancelled, or when one download takes longer than DownloadTimeout;
// one whose own token fires before its turn is not downloaded at all. A cancelled run
// cancels every request still queued. Main thread only.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"
#include "engine/types/Object.h"
#include "platform/http/HttpInterfaces.h"

#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>

namespace Http {

class DownloadFileResponse {
public:
    DownloadFileResponse() = default;
    DownloadFileResponse(std::int32_t responseCode, NullableString path, NullableString eTag)
        : responseCode_(responseCode), path_(std::move(path)), eTag_(std::move(eTag))
    {
    }
    std::int32_t ResponseCode() const { return responseCode_; }
    // The downloaded file; null unless the answer was 200.
    const NullableString& Path() const { return path_; }
    const NullableString& ETag() const { return eTag_; }

private:
    std::int32_t responseCode_ = 0;
    NullableString path_;
    NullableString eTag_;
};

class DownloadFileRequest : public Engine::Object {
public:
    // A url that begins with "/" is relative to the queue's client endpoint. A token that can
    // be cancelled ends Task as canceled as soon as it is.
    DownloadFileRequest(std::string url, std::string path, NullableString eTag,
                        Engine::CancellationToken cancellationToken = {});
    ~DownloadFileRequest() override;
    DownloadFileRequest(const DownloadFileRequest&) = delete;
    DownloadFileRequest& operator=(const DownloadFileRequest&) = delete;

    const std::string& Url() const { return url_; }
    const std::string& Path() const { return path_; }
    const NullableString& ETag() const { return eTag_; }
    const Engine::CancellationToken& CancellationToken() const { return cancellationToken_; }
    // Completed exactly once: by a result, a cancellation or an error.
    Engine::Task<DownloadFileResponse> Task() const { return source_.Task(); }

    // Each completes Task when it is still pending, and does nothing otherwise.
    bool TrySetResult(DownloadFileResponse response);
    bool TrySetCanceled();
    bool TrySetException(std::exception_ptr exception);

private:
    std::string url_;
    std::string path_;
    NullableString eTag_;
    Engine::CancellationToken cancellationToken_;
    Engine::TaskCompletionSource<DownloadFileResponse> source_;
    Engine::CancellationRegistration registration_;
};

// Keep the queue in a std::shared_ptr (std::make_shared): a run holds it while it goes on.
class DownloadingQueue : public Engine::Object {
public:
    // Seconds one download may take, its resend included, unless SetDownloadTimeout says
    // otherwise.
    static constexpr double DefaultDownloadTimeout = 60.0;

    explicit DownloadingQueue(std::shared_ptr<IHttpClient> httpClient);

    // Appends the request; when no run is active, starts one with the current execution
    // token (without waiting for it).
    void Enqueue(std::shared_ptr<DownloadFileRequest> request);
    // The token for runs started from now on; a run already active keeps its own.
    void SetExecutionCancellationToken(Engine::CancellationToken cancellationToken);
    // One run: downloads until the queue is empty or the token is cancelled, then cancels
    // whatever is still queued.
    Engine::Task<void> ExecuteAsync(Engine::CancellationToken cancellationToken);

    bool InProgress() const { return inProgress_; }
    void SetInProgress(bool inProgress) { inProgress_ = inProgress; }

    // Seconds of unscaled frame time; 0 or less: no limit of the queue's own.
    double DownloadTimeout() const { return downloadTimeout_; }
    void SetDownloadTimeout(double seconds) { downloadTimeout_ = seconds; }

private:
    Engine::Task<DownloadFileResponse> DownloadAsync(std::shared_ptr<DownloadFileRequest> request,
                                                     Engine::CancellationToken runToken);

    std::shared_ptr<IHttpClient> httpClient_;
    std::deque<std::shared_ptr<DownloadFileRequest>> queue_;
    Engine::CancellationToken executionCancellationToken_;
    bool inProgress_ = false;
    double downloadTimeout_ = DefaultDownloadTimeout;
};

} // namespace Http
