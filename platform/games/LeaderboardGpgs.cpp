/*
 * Loads a board's scores through the shared platform object in one or two chained requests, and
 * reports single scores through the same object. The first answer fills the score list; unless the
 * board is of the current player, it then starts a second request whose first row becomes the
 * local player's score. The caller's callback is handed along the chain and answered where it
 * ends. Each request first checks that there is a platform.
 */
#include "platform/games/LeaderboardGpgs.h"

#include "framework/common/BuildInfo.h"
#include "framework/common/CustomDebug.h"

namespace ZunKit {

using Engine::Sdk::IScore;
using Engine::Sdk::SocialCallback;
using Engine::Sdk::SocialList;

namespace {

// Every row of the board.
constexpr std::int32_t AllRows = -1;

// Callers may pass no callback: calling an empty std::function would throw.
void Answer(const SocialCallback& callback, bool result)
{
    if (callback) callback(result);
}

// True, after the error line and the callback's false, when there is no platform to ask.
bool WithoutPlatform(const std::shared_ptr<ISocialGpgs>& platform, const char* error, const SocialCallback& callback)
{
    if (platform) return false;
    Corvel::CustomDebug::LogError(error);
    Answer(callback, false);
    return true;
}

} // namespace

ScoreGpgs::ScoreGpgs(std::shared_ptr<ISocialGpgs> platform, std::string leaderboardID, const NativeScore& record)
    : socialGpgs(std::move(platform)), leaderboardID(std::move(leaderboardID)), value(record.score), date(record.Date()),
      formattedValue(record.displayScore), userID(record.playerId), rank(static_cast<std::int32_t>(record.rank))
{
}

void ScoreGpgs::ReportScore(SocialCallback callback)
{
    if (WithoutPlatform(socialGpgs, "Can't report score!!!", callback)) return;
    socialGpgs->ReportScore(value, leaderboardID, std::move(callback));
}

std::shared_ptr<LeaderboardGpgs> LeaderboardGpgs::Self()
{
    // Needs a board owned by a shared_ptr, since shared_from_this cannot work otherwise.
    return std::static_pointer_cast<LeaderboardGpgs>(shared_from_this());
}

void LeaderboardGpgs::LoadScores(SocialCallback callback)
{
    if (WithoutPlatform(socialGpgs, "Error: can't load scores!", callback)) return;
    loading = true;
    // The lambda holds a strong reference, so the board outlives its last outside owner until the
    // answer is handled.
    socialGpgs->LoadScores(id, leaderboardType, timeScope, AllRows,
                           [self = Self(), callback](SocialList<IScore> loaded) {
                               // A missing list and an empty one both count as failure, and the
                               // scores of an earlier load stay in place.
                               if (!loaded || loaded->empty()) {
                                   self->loading = false;
                                   Answer(callback, false);
                                   return;
                               }
                               self->scores = std::move(*loaded);
                               // The rows are already the player's own, so no second request is
                               // made and localUserScore is left as it was.
                               if (self->leaderboardType == ZunKit::LeaderboardType::CurrentPlayer) {
                                   self->loading = false;
                                   Answer(callback, true);
                                   return;
                               }
                               self->LoadLocalUserScore(callback);
                           });
}

void LeaderboardGpgs::LoadLocalUserScore(SocialCallback callback)
{
    if (WithoutPlatform(socialGpgs, "Error: can't load local user scores!", callback)) return;
    loading = true;
    socialGpgs->LoadScores(id, ZunKit::LeaderboardType::CurrentPlayer, timeScope, AllRows,
                           [self = Self(), callback](SocialList<IScore> loaded) {
                               self->loading = false;
                               // The player's row counts only beside loaded board scores: a direct
                               // call before LoadScores has filled the list answers false even
                               // when a row comes back. On failure localUserScore keeps its
                               // earlier value.
                               if (self->scores.empty() || !loaded || loaded->empty()) {
                                   Answer(callback, false);
                                   return;
                               }
                               self->localUserScore = loaded->front();
                               Answer(callback, true);
                           });
}

Engine::Sdk::UserScope LeaderboardGpgs::UserScope() const { throw Corvel::NotImplementedException(); }
void LeaderboardGpgs::SetUserScope(Engine::Sdk::UserScope) { throw Corvel::NotImplementedException(); }
Engine::Sdk::Range LeaderboardGpgs::Range() const { throw Corvel::NotImplementedException(); }
void LeaderboardGpgs::SetRange(Engine::Sdk::Range) { throw Corvel::NotImplementedException(); }
void LeaderboardGpgs::SetUserFilter(const std::vector<std::string>&) { throw Corvel::NotImplementedException(); }

} // namespace ZunKit
