// One request in flight, shared by the request object (main thread) and the web worker.
//
// What the worker writes (the `worker` part) is only read by the main thread in Publish,
// which runs from the main-thread queue after the worker posted it; the atomics are the
// only things read while the transfer runs.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/web/WebRequest.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Engine::Internal {

struct WebAccess {
    static void Fill(DownloadHandler& handler, std::string data)
    {
        handler.data_ = std::move(data);
        handler.done_ = true;
    }
    static void MarkWritten(DownloadHandlerFile& handler) { handler.written_ = true; }
};

struct WebOutcome {
    WebRequestResult result = WebRequestResult::InProgress;
    long responseCode = 0;
    std::string error;
    HttpHeaders headers;
    std::string body;
};

struct WebTransfer {
    // --- fixed when sent (the worker turns `method` into GET where a redirect asks it to) ---
    std::string url;
    std::string method;
    std::vector<std::string> headerLines;
    std::vector<std::uint8_t> body;
    bool hasBody = false;
    bool chunked = false;
    int timeoutSeconds = 0;
    int redirectLimit = 5;
    // An Authorization, Proxy-Authorization or Cookie header, or a form body.
    bool carriesSecret = false;
    // Empty: the body stays in memory (when keepBody), up to maxBodyBytes (0: no limit).
    std::string filePath;
    bool keepBody = true;
    std::uint64_t maxBodyBytes = 0;
    std::shared_ptr<DownloadHandler> handler;

    // --- read any time ---
    std::atomic<bool> abortRequested{false};
    std::atomic<std::uint64_t> downloaded{0};
    std::atomic<std::uint64_t> downloadTotal{0};
    std::atomic<std::uint64_t> uploaded{0};
    std::atomic<std::uint64_t> uploadTotal{0};

    // --- the worker's side ---
    WebOutcome worker;
    std::string tempPath;
    std::FILE* file = nullptr;
    std::string statusLine;
    std::size_t uploadOffset = 0;
    // The in-memory body reached maxBodyBytes and the transfer was stopped.
    bool bodyTooLarge = false;
    // Redirects: where the current hop went, how many were followed, and whether the
    // answer being received is one to follow (its body is then not kept).
    std::string hopUrl;
    int redirects = 0;
    long hopStatus = 0;
    bool followingHop = false;

    // Who removes the temporary file when the two sides race, and whether the worker's
    // outcome is ready: guarded by `mutex`, signalled through `finished`.
    std::mutex mutex;
    std::condition_variable finished;
    bool workerFinished = false;
    bool abandoned = false;

    // --- the main thread's side ---
    bool done = false;
    bool abortPosted = false;
    WebOutcome visible;
    std::vector<std::function<void()>> onDone;
    CancellationRegistration cancelRegistration;
};

// Hands a transfer to the web worker.
void StartTransfer(const std::shared_ptr<WebTransfer>& transfer);
// Main thread: makes the outcome visible (renaming a downloaded file into place) and runs
// the completion callbacks, once.
void Publish(const std::shared_ptr<WebTransfer>& transfer, WebOutcome outcome);
// Main thread: completes the transfer as aborted now; the worker drops its side later.
void CompleteAborted(const std::shared_ptr<WebTransfer>& transfer);
// Main thread: every transfer not done yet (for the runtime's shutdown).
void AbortAllTransfers();
// Makes the worker look at abort requests now (does nothing when it never started).
void WakeWebWorker();

} // namespace Engine::Internal
