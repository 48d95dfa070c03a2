// What the native simulator answers for the games services of the makers' library
// (com.zunkit.ZuSocialGPGS: ZuSocialGPGS, ZuLocalUserGPGS, ZuSavedGamesGPGS).
//
// A request that takes a callback proxy is answered on the native thread at once, with
// the answer named like its method; the proxy is also kept in the slot named like the
// method, so a test can answer again (late, or twice) through NativeSimulator::Deliver.
//   "ZuLocalUserGPGSAuthenticate"        boolean, true: the sign-in result; a success
//                                        makes "ZuLocalUserGPGSIsAuthenticated" answer true
//   "ZuLocalUserGPGSGetCurrentPlayerJSON" String: the signed-in player's profile JSON
//   "ZuSocialGPGSRequestPermission"      boolean, true, by permission number ("1"); a
//                                        grant makes "ZuSocialGPGSHasPermission" answer true
//   "ZuSocialGPGSHasPermission"          boolean, true, by permission number
//   "ZuSocialGPGSUnlockAchievement"      boolean, true, by achievement id
//   "ZuSocialGPGSSubmitScore"            boolean, true
//   "ZuSocialGPGSLoadAchievements"       String, "[]": a JSON array of achievements
//   "ZuSocialGPGSLoadScores"             String, "", by leaderboard type number ("0" the
//                                        current player: one score object; else an array)
//   "ZuSavedGamesGPGSSaveGameProgress"   boolean, true: the save result, delivered to the
//                                        proxy in SavedSlot; a success keeps the text as
//                                        the next load's answer
//   "ZuSavedGamesGPGSLoadGameProgress"   String, "": the saved game a load delivers to the
//                                        proxy in LoadedSlot (a delete empties it)
// Plain answers: "ZuLocalUserGPGSIsAuthenticated" false, "ZuLocalUserGPGSIsUnderage"
// false, "ZuSocialGPGSGetServerAuthCode" "sim-server-auth-code". JSON keys are the
// records' field names, enumerations numbers, times milliseconds since the epoch.
//
// Setting AnsweringKey to false makes the native side hang: requests are recorded and
// their proxies kept, and nothing is answered.
#pragma once

namespace Engine::Sdk::GamesServicesSim {

inline constexpr const char* AnsweringKey = "ZuSocialGPGS.answering";
// The proxies "ZuSavedGamesGPGSSetCallbacks" registered.
inline constexpr const char* SavedSlot = "ZuSavedGamesGPGS.saved";
inline constexpr const char* LoadedSlot = "ZuSavedGamesGPGS.loaded";

} // namespace Engine::Sdk::GamesServicesSim
