/*
 * Pairs answers with waiting requests by order, since an answer carries no request id. Await adds
 * an entry with its timer; then either Take removes the entry and cancels the timer, or the timer
 * removes it and counts it as expired.
 */
#include "platform/games/internal/GpgsAnswers.h"

#include "engine/core/NumberText.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"

#include <algorithm>

namespace ZunKit::Internal {

using Corvel::CustomDebug;

void AnswerGate::Await(std::function<void()> onTimeout)
{
    const std::uint64_t id = ++lastId_;
    auto self = shared_from_this();
    // The timer holds the gate, so a request whose proxy the native side dropped still ends.
    auto timer = Corvel::Scheduling::Scheduler::Instance()->CallMethodWithDelay(
        Corvel::Scheduling::SchedulerTarget::Identity(this),
        [self, id, onTimeout = std::move(onTimeout)] {
            auto& waiting = self->waiting_;
            // Looked up by id because Take may already have removed this entry; onTimeout must not
            // run then, or the request would end twice.
            auto it = std::find_if(waiting.begin(), waiting.end(), [id](const Waiting& w) { return w.id == id; });
            if (it == waiting.end()) return;
            waiting.erase(it);
            ++self->expired_;
            CustomDebug::LogWarning("Gpgs: no answer to " + self->request_ + " within " +
                                    Engine::Invariant::ToString(AnswerTimeoutSeconds) + " s");
            onTimeout();
        },
        AnswerTimeoutSeconds, true);
    waiting_.push_back({id, timer});
}

bool AnswerGate::Take()
{
    if (!waiting_.empty()) {
        auto timer = waiting_.front().timer.lock();
        waiting_.pop_front();
        if (timer) Corvel::Scheduling::Scheduler::Instance()->UnscheduleTask(timer);
        return true;
    }
    // After one timeout expired_ is 1; the late answer lowers it to 0 and gives false, and a
    // further answer then counts as unasked.
    if (expired_ > 0) {
        --expired_;
        CustomDebug::LogWarning("Gpgs: the late answer to " + request_ + " is dropped");
        return false;
    }
    if (!acceptUnasked_) CustomDebug::LogWarning("Gpgs: an unasked answer to " + request_ + " is dropped");
    return acceptUnasked_;
}

void LogBadAnswer(const std::string& request, const std::string& error)
{
    CustomDebug::LogError("Gpgs: the answer to " + request + " is not valid: " + error);
}

} // namespace ZunKit::Internal
