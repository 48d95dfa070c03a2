// The waits of the asynchronous forms: look, then wait, until something holds or the
// time runs out. Every wait runs on the unscaled frame clock and resumes on the main
// thread, so tests on a fake clock never wait in real time.
#pragma once

#include "engine/threading/Task.h"

#include <functional>

namespace ZunKit::Internal {

// Looks at `done` at once and again after each pause of `delayMilliseconds` (0: the next
// frame); true once it holds, false when `timeoutSeconds` passed first.
Engine::Task<bool> PollUntil(std::function<bool()> done, int delayMilliseconds, double timeoutSeconds);

} // namespace ZunKit::Internal
