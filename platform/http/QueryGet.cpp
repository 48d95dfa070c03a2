/*
 * Runs a single GET as a coroutine that nobody awaits and reduces its outcome to one callback.
 * Each send has its own client and its own time-out, so sends share no state here.
 */
#include "platform/http/QueryGet.h"

#include "engine/log/Debug.h"
#include "engine/threading/Task.h"
#include "platform/http/EngineHttpClient.h"
#include "platform/http/HttpExtensions.h"

namespace Http {

namespace {

// The arguments are taken by value because the coroutine can outlive the caller's originals once
// it suspends.
Engine::Task<void> SendAsync(std::string endpoint, std::string path, QueryGet::Parameters parameters, double timeoutSeconds,
                             QueryGet::Done done)
{
    bool completed = false;
    std::int32_t code = 0;
    Engine::CancellationTokenSource timeout;
    // A time-out ends the await with OperationCanceledException, which is not logged; other
    // exceptions are.
    timeout.CancelAfter(timeoutSeconds);
    try {
        auto client = std::make_shared<EngineHttpClient>(endpoint);
        auto request = client->Get(path);
        // A repeated name keeps its last value: a=1 then a=2 sends a=2.
        for (const auto& [name, value] : parameters) HttpRequestExtensions::SetParameter(request, name, value);
        auto sending = request->SendAsync(timeout.Token());
        const auto response = co_await sending;
        completed = true;
        code = response->ResponseCode();
    } catch (const Engine::OperationCanceledException&) {
    } catch (const std::exception& e) {
        Engine::Debug::LogWarningFormat("[QueryGet] The request could not be sent: {0}", e.what());
    }
    // Outside the try, so an exception from done is not logged as a failed send.
    if (done) done(completed, completed ? code : 0);
}

} // namespace

void QueryGet::Send(const std::string& endpoint, const std::string& path, const Parameters& parameters, double timeoutSeconds,
                    Done done)
{
    SendAsync(endpoint, path, parameters, timeoutSeconds, std::move(done));
}

} // namespace Http
