/*
 * Measures how far the device clock is from a time server's and hands out the device time with
 * that offset taken away. InitializeService makes the first check and subscribes to the
 * application-state and reachability signals, which start further ones. A check sends one web
 * request, polls it and passes a successful body to Apply, which sets the offset and stores the
 * corrected time as the floor for CheckedDate. The offset lives in memory only, so after a restart
 * the stored time alone holds the date back until a check succeeds.
 */
#include "platform/native/CheckServerTimeService.h"

#include "engine/content/Json.h"
#include "engine/core/Application.h"
#include "engine/log/Debug.h"
#include "engine/web/WebRequest.h"
#include "framework/common/BuildSettings.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "platform/native/Reachability.h"
#include "platform/native/ZuApplicationStateRegister.h"
#include "platform/native/internal/Polling.h"

#include <regex>

namespace ZunKit {

namespace {

constexpr const char* DataCannotBeHandled = "Check time: Data cannot be handled";
constexpr const char* NetworkProblem = "Check time: network problem!";

// A bare host is reached over https; an origin is kept as given.
std::string OriginOf(std::string server)
{
    while (!server.empty() && server.back() == '/') server.pop_back();
    // The slashes at the end are gone by now, since ServerPath begins with its own: "host/" is
    // "host" here and gets the prefix. An empty server stays empty, which is what switches the
    // checks off.
    if (server.empty() || server.find("://") != std::string::npos) return server;
    return "https://" + server;
}

} // namespace

CheckServerTimeService::CheckServerTimeService() : CheckServerTimeService(Corvel::BuildSettings::Current().timeServer) {}

CheckServerTimeService::CheckServerTimeService(std::string timeServer) : timeServer_(OriginOf(std::move(timeServer))) {}

CheckServerTimeService::~CheckServerTimeService()
{
    // The token is still 0 when InitializeService made no subscription. The weak handler is empty
    // then too, or when the handler was destroyed first, and its removal is skipped.
    if (backgroundToken_) ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(backgroundToken_);
    if (auto handler = reachability_.lock()) handler->RemoveNetworkReachabilityStatusChanged(reachabilityToken_);
}

std::string CheckServerTimeService::BuildPart(const std::string& bundleIdentifier)
{
    // Compiled once and reused. The lazy quantifiers end the first two segments at the earliest
    // possible dots, so group 1 takes all the rest, further dots included.
    static const std::regex pattern(BuildPattern);
    std::smatch match;
    return std::regex_match(bundleIdentifier, match, pattern) ? match[1].str() : std::string();
}

const std::string& CheckServerTimeService::WebRequestUrl()
{
    // Bundle "com.maker.game" at version "1.2.0" ends the address in "build=game1.2.0", with no
    // separator between the two.
    if (webRequestUrl_.empty() && !timeServer_.empty())
        webRequestUrl_ = timeServer_ + ServerPath + BuildPart(Engine::Application::Identifier()) + Engine::Application::Version();
    return webRequestUrl_;
}

Engine::DateTime CheckServerTimeService::LastRealUtcTime()
{
    return Corvel::CustomPlayerPrefs::GetDateTime(LastRealUtcTimeKey, Engine::DateTime::MinValue());
}

void CheckServerTimeService::SetLastRealUtcTime(const Engine::DateTime& value)
{
    Corvel::CustomPlayerPrefs::SetDateTime(LastRealUtcTimeKey, value, false);
}

// With a device clock two hours fast the offset is +2 h, so 14:00 on the device gives 12:00.
Engine::DateTime CheckServerTimeService::RealUtcTime() const { return Engine::DateTime::UtcNow() - cheatedTime_; }

Engine::DateTime CheckServerTimeService::CheckedDate() const
{
    const Engine::DateTime last = LastRealUtcTime();
    const Engine::DateTime real = RealUtcTime();
    if (last == Engine::DateTime::MinValue()) return real;
    // The floor matters when the device clock was set back before a check could measure it: with
    // 12:00 stored and 09:00 computed, the result is 12:00.
    return real < last ? last : real;
}

void CheckServerTimeService::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer>, OnComplete onCompleteCallback,
                                               OnError)
{
    if (timeServer_.empty()) {
        Engine::Debug::Log("[CheckServerTimeService] No time server is set: the server-time check is skipped");
    } else {
        TryCheckServerTime();
        // The signals keep the closures below, so these hold the service weakly and do nothing
        // once it is gone.
        std::weak_ptr<Engine::Object> weak = weak_from_this();
        auto again = [weak] {
            if (auto self = std::static_pointer_cast<CheckServerTimeService>(weak.lock())) self->TryCheckServerTime();
        };
        // The signal reports both directions; false is the return to the front.
        backgroundToken_ = ZuApplicationStateRegister::AddOnApplicationEnteredBackground([again](bool background) {
            if (!background) again();
        });
        auto handler = ReachabilityHandler::Instance();
        reachability_ = handler;
        reachabilityToken_ = handler->AddNetworkReachabilityStatusChanged([again](NetworkStatus status) {
            if (status != NetworkStatus::NotReachable) again();
        });
    }
    if (onCompleteCallback) onCompleteCallback();
}

// The task is not awaited: the check holds the service itself and leaves its result in the offset,
// the preferences and the log.
void CheckServerTimeService::TryCheckServerTime() { CheckServerTime(CheckPollMilliseconds); }

Engine::Task<void> CheckServerTimeService::CheckServerTime(int delay)
{
    // No suspension lies between this test and setting the flag, so on the main thread a plain
    // bool keeps two checks from overlapping.
    if (checking_ || timeServer_.empty()) co_return;
    const auto keepAlive = shared_from_this();
    checking_ = true;
    auto web = Engine::WebRequest::Get(WebRequestUrl());
    web->SendWebRequest();
    // The wait is made before it is awaited: g++ 12 destroys a lambda that is built inside
    // a co_await expression twice.
    auto answered = Internal::PollUntil([web] { return web->IsDone(); }, delay, checkTimeoutSeconds_);
    const bool done = co_await answered;
    if (!done) web->AbortNow();
    // Cleared after a time-out as well as after an answer; left set, it would make each later
    // check return at once.
    checking_ = false;
    if (web->ResponseCode() == 200 && web->Result() == Engine::WebRequestResult::Success)
        Apply(web->downloadHandler ? web->downloadHandler->Text() : std::string());
    else if (web->IsNetworkError())
        Engine::Debug::LogError(NetworkProblem);
    web->Dispose();
}

void CheckServerTimeService::Apply(const std::string& body)
{
    Engine::Json::Value json;
    std::string error;
    if (body.empty() || !Engine::Json::Parse(body, json, error)) {
        Engine::Debug::LogError(DataCannotBeHandled);
        return;
    }
    if (json.is_null()) return;
    Engine::DateTime server;
    if (!json.is_string() ||
        !Engine::DateTime::TryParseExact(json.get<std::string>(), TimeFormat, server,
                                         Engine::DateTimeStyles::AssumeUniversal | Engine::DateTimeStyles::AdjustToUniversal)) {
        Engine::Debug::LogError(DataCannotBeHandled);
        return;
    }
    server = Engine::DateTime::SpecifyKind(server, Engine::DateTimeKind::Utc);
    // Positive when the device is ahead: 14:00 here minus 12:00 from the server is +2 h. The time
    // since the server wrote its answer, including the wait for the next poll, is part of the
    // offset.
    cheatedTime_ = Engine::DateTime::UtcNow() - server;
    // Replaces the stored time whether the new one is later or earlier, so a successful check sets
    // the floor anew.
    SetLastRealUtcTime(Engine::DateTime::UtcNow() - cheatedTime_);
}

} // namespace ZunKit

BRIM_INTERFACE(ZunKit::IServerTimeChecker, "ZunKit")
BRIM_TYPE(ZunKit::CheckServerTimeService, "ZunKit",
          .Implements<ZunKit::IServerTimeChecker, Modules::General::IInitializableService>()
              .Attribute(Modules::General::InitQueueServiceAttribute(-10000, Engine::TypeOf<ZunKit::IServerTimeChecker>())))
