// How work reported on a native thread reaches the main thread.
#pragma once

#include <functional>
#include <string>

namespace ZunKit::Internal {

// Runs `work` on the main thread and waits for it: inline on the main thread (and before
// a dispatcher exists); from another thread through the main thread's queue, waiting at
// most `timeoutSeconds`. An error of `work` is rethrown to the waiting thread. When the
// time runs out, an error naming `what` is logged and the call returns; the work still
// runs when the main thread gets to it.
void RunOnMainThreadAndWait(const std::function<void()>& work, double timeoutSeconds, const std::string& what);

// Hands `work` to the scheduler with delay 0: it runs on the main thread's next frame.
void CallOnNextFrame(std::function<void()> work, bool unscaled);

} // namespace ZunKit::Internal
