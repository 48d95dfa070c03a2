// Frame routines for code that is no component: a hidden persistent host object steps
// each routine once per frame until it finishes, then calls its finish callback. Also
// the request that reads a streaming asset by URL.
//
// As with the engine's routines, a routine's first step runs inside StartRoutine, so a
// finish callback may run before StartRoutine returns. Every started routine stays in
// the list of routines until StopRoutine removes it, finished or not.
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/types/Disposable.h"
#include "engine/types/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Corvel {

// The request that reads a file by URL. On the phone the streaming assets lie inside
// the package and are read through "jar:file://" URLs; on this machine the URL names a
// plain file, so the read is done when the request starts (IsDone at once). A missing
// file sets Error().
class StreamingAssetRequest final : public Engine::Object, public Engine::IDisposable {
public:
    explicit StreamingAssetRequest(std::string url);

    const std::string& Url() const { return url_; }
    bool IsDone() const { return done_; }
    // Empty on success.
    const std::string& Error() const { return error_; }
    const std::string& Text() const { return text_; }
    // Releases the read text.
    void Dispose() override;
    bool IsDisposed() const { return disposed_; }

    // The file path a URL names: without "jar:" and "file://".
    static std::string FilePathOf(std::string_view url);

private:
    std::string url_;
    std::string text_;
    std::string error_;
    bool done_ = false;
    bool disposed_ = false;
};

// The host of the routines; no members of its own.
class AsyncOperationBehaviour final : public Engine::MonoBehaviour {
public:
    void Update() override;
};

struct AsyncRoutine;
using RoutineHandle = std::shared_ptr<AsyncRoutine>;

class AsyncOperationExtension {
public:
    static constexpr const char* HostName = "AsyncOperationExtensionRoutine";

    // One step per frame; `moveNext` returns false once the routine has finished.
    static RoutineHandle StartRoutine(std::function<bool()> moveNext, std::function<void()> finishCallback);
    // Polls the operation's done flag once per frame.
    static RoutineHandle StartRoutine(std::shared_ptr<Engine::ResourceRequest> operation, std::function<void()> finishCallback);
    static RoutineHandle StartRoutine(std::shared_ptr<StreamingAssetRequest> request, std::function<void()> finishCallback);
    // Removes the routine from the list and stops it; nothing when the host is gone or
    // the handle is not in the list.
    static void StopRoutine(const RoutineHandle& handle);

    static AsyncOperationBehaviour* Host();
    static const std::vector<RoutineHandle>& AllRoutines();
    static bool IsRunning(const RoutineHandle& handle);
};

} // namespace Corvel
