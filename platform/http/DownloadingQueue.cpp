/*
 * Runs queued file downloads one at a time and reports each outcome through the request's own
 * task. Enqueue appends a request and starts ExecuteAsync if no run is active; the run takes
 * requests from the front and hands each to DownloadAsync, then completes the request with a
 * response, a cancellation or an exception. The inProgress_ flag is what keeps Enqueue from
 * starting a second run, so requests added during a download are picked up by the run already
 * going.
 */
#include "platform/http/DownloadingQueue.h"

#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"
#include "platform/http/HttpExtensions.h"
#include "platform/http/Repeaters.h"

namespace Http {

using Engine::CancellationToken;
using Engine::CancellationTokenSource;

DownloadFileRequest::DownloadFileRequest(std::string url, std::string path, NullableString eTag,
                                         Engine::CancellationToken cancellationToken)
    : url_(std::move(url)), path_(std::move(path)), eTag_(std::move(eTag)), cancellationToken_(std::move(cancellationToken))
{
    if (cancellationToken_.CanBeCanceled()) {
        // The callback holds its own copy of the completion source instead of the request, so it
        // neither extends the request's life nor touches a destroyed one.
        registration_ = cancellationToken_.Register([source = source_]() mutable { source.TrySetCanceled(); });
    }
}

DownloadFileRequest::~DownloadFileRequest() { registration_.Dispose(); }

bool DownloadFileRequest::TrySetResult(DownloadFileResponse response) { return source_.TrySetResult(std::move(response)); }
bool DownloadFileRequest::TrySetCanceled() { return source_.TrySetCanceled(); }
bool DownloadFileRequest::TrySetException(std::exception_ptr exception) { return source_.TrySetException(std::move(exception)); }

DownloadingQueue::DownloadingQueue(std::shared_ptr<IHttpClient> httpClient) : httpClient_(std::move(httpClient))
{
    if (!httpClient_) throw Engine::ArgumentNullException("httpClient");
}

void DownloadingQueue::Enqueue(std::shared_ptr<DownloadFileRequest> request)
{
    if (!request) throw Engine::ArgumentNullException("request");
    // The push comes before the start, because a run that finds the queue empty ends at once.
    queue_.push_back(std::move(request));
    if (!inProgress_) ExecuteAsync(executionCancellationToken_);
}

void DownloadingQueue::SetExecutionCancellationToken(Engine::CancellationToken cancellationToken)
{
    executionCancellationToken_ = std::move(cancellationToken);
}

Engine::Task<DownloadFileResponse> DownloadingQueue::DownloadAsync(std::shared_ptr<DownloadFileRequest> request,
                                                                 CancellationToken runToken)
{
    // The download ends with whichever comes first: the run's token, the request's own, or
    // the queue's time-out.
    auto limit = CancellationTokenSource::CreateLinkedTokenSource({runToken, request->CancellationToken()});
    if (downloadTimeout_ > 0) limit.CancelAfter(downloadTimeout_);
    const std::string url = request->Url();
    try {
        auto download = HttpDownloadFileRequestExtensions::IfNonMatch(httpClient_->DownloadFile(url, request->Path()), request->ETag());
        const auto response = co_await UniformRepeaterExtensions::AddUniformRepeater(download)->SendAsync(limit.Token());
        const std::int32_t code = response->ResponseCode();
        // Codes other than 200 and 304, such as 404, are also ordinary results here: they carry
        // the code alone and throw nothing.
        if (code == HttpResponseCode::Ok) co_return DownloadFileResponse(code, response->OutputPath(), response->ETag());
        if (code == HttpResponseCode::NotModified) co_return DownloadFileResponse(code, std::nullopt, response->ETag());
        co_return DownloadFileResponse(code, std::nullopt, std::nullopt);
    } catch (const Engine::OperationCanceledException&) {
        // With neither token cancelled, only the queue's own timer can have fired, so the time-out
        // is logged just for that case.
        if (!runToken.IsCancellationRequested() && !request->CancellationToken().IsCancellationRequested())
            Engine::Debug::LogWarningFormat("[DownloadingQueue] The download of {0} took longer than {1} s and was canceled.", url,
                                            downloadTimeout_);
        throw;
    }
}

Engine::Task<void> DownloadingQueue::ExecuteAsync(Engine::CancellationToken cancellationToken)
{
    // Enqueue drops the returned task, so the coroutine itself has to hold the queue across its
    // waits.
    const auto keepAlive = shared_from_this();
    inProgress_ = true;
    while (!queue_.empty() && !cancellationToken.IsCancellationRequested()) {
        // Copied, not referenced: pop_front destroys the queue's entry, and the request is needed
        // until its download ends.
        const auto request = queue_.front();
        queue_.pop_front();
        // Canceled (or completed) by its owner before its turn: nobody waits for the file.
        if (request->Task().IsCompleted() || request->CancellationToken().IsCancellationRequested()) {
            request->TrySetCanceled();
            continue;
        }
        // The handlers only note the outcome, which keeps one failed download from ending the loop
        // for the requests behind it.
        std::exception_ptr failure;
        bool canceled = false;
        try {
            request->TrySetResult(co_await DownloadAsync(request, cancellationToken));
        } catch (const Engine::OperationCanceledException&) {
            canceled = true;
        } catch (...) {
            failure = std::current_exception();
        }
        if (canceled) request->TrySetCanceled();
        else if (failure) request->TrySetException(failure);
    }
    // Requests are left here only after a cancelled run. The flag is still set, so one enqueued
    // meanwhile starts no new run and is canceled by this loop too.
    while (!queue_.empty()) {
        const auto request = queue_.front();
        queue_.pop_front();
        request->TrySetCanceled();
    }
    inProgress_ = false;
}

} // namespace Http
