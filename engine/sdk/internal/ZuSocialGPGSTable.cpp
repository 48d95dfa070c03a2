// com.zunkit.ZuSocialGPGS.ZuSocialGPGS: sign-in set-up, permissions, achievements,
// scores and the two system screens of the games services.
#include "engine/sdk/GamesServicesSim.h"
#include "engine/sdk/internal/ClassTables.h"
#include "engine/sdk/internal/GamesServicesTables.h"

namespace Engine::Sdk::Internal {

namespace {

// Turns an int argument into the key of a keyed answer, such as 3 into "3". A missing argument or
// one that is not a 32-bit int throws.
std::string IntArgText(const JavaArgs& args, std::size_t index) { return std::to_string(std::get<std::int32_t>(args.at(index))); }

} // namespace

// Read anew on each call, so a test can switch it between requests. The answer must hold a
// boolean.
bool GamesServicesAnswering(const NativeSimulator& sim) { return std::get<bool>(sim.Answer(GamesServicesSim::AnsweringKey)); }

void AnswerRequest(NativeSimulator& sim, const std::string& method, const JavaArgs& args, std::size_t proxyIndex,
                   JavaValue answer)
{
    // Stored before the answering test, so a request that hangs still leaves its proxy in the
    // slot. The slot is named by the method, so a second request of the same method takes the
    // place of the first.
    sim.SetCallback(method, ProxyArg(args, proxyIndex));
    if (GamesServicesAnswering(sim)) sim.Deliver(method, NativeSimulator::CallbackMethod, {std::move(answer)});
}

void InstallGamesServices(NativeSimulator& sim)
{
    // One switch for the three classes installed next. While it is false, their requests that
    // answer through a proxy get no reply.
    sim.DeclareAnswer(GamesServicesSim::AnsweringKey, true);
    InstallZuSocialGPGS(sim);
    InstallZuLocalUserGPGS(sim);
    InstallZuSavedGamesGPGS(sim);
}

void InstallZuSocialGPGS(NativeSimulator& sim)
{
    using T = JavaType;
    SimClass cls;
    cls.name = "com.zunkit.ZuSocialGPGS.ZuSocialGPGS";
    // The web client id, or null when no server auth code is wanted.
    cls.methods["ZuSocialGPGSInit"] = {{T::String}, T::Void, {}};
    cls.methods["ZuSocialGPGSSignOut"] = {{}, T::Void, {}};
    cls.methods["ZuSocialGPGSGetServerAuthCode"] = {{}, T::String, {}};
    cls.methods["ZuSocialGPGSHasPermission"] = {{T::Int}, T::Boolean, [](NativeSimulator& s, const JavaArgs& args) {
        // Looked up by permission number, so one permission can be granted while another is
        // refused.
        return s.AnswerFor("ZuSocialGPGSHasPermission", IntArgText(args, 0));
    }};
    cls.methods["ZuSocialGPGSRequestPermission"] = {
        {T::Int, T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            const std::string permission = IntArgText(args, 0);
            const JavaValue granted = s.AnswerFor("ZuSocialGPGSRequestPermission", permission);
            // Stored before the proxy is answered, so a callback that checks the permission at
            // once sees true. Granting 2 changes the answer for "2" alone, and a refusal does not
            // withdraw an earlier grant.
            if (GamesServicesAnswering(s) && std::get<bool>(granted)) s.SetAnswerFor("ZuSocialGPGSHasPermission", permission, true);
            AnswerRequest(s, "ZuSocialGPGSRequestPermission", args, 1, granted);
            return {};
        }};
    // Achievement id, proxy (boolean).
    cls.methods["ZuSocialGPGSUnlockAchievement"] = {
        {T::String, T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // An id that is not a string has no key to look up, so the request takes the method's
            // general answer.
            const auto* id = std::get_if<std::string>(&args[0]);
            AnswerRequest(s, "ZuSocialGPGSUnlockAchievement", args, 1,
                          id ? s.AnswerFor("ZuSocialGPGSUnlockAchievement", *id) : s.Answer("ZuSocialGPGSUnlockAchievement"));
            return {};
        }};
    // Score, leaderboard id, proxy (boolean).
    cls.methods["ZuSocialGPGSSubmitScore"] = {
        {T::Long, T::String, T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // The score and leaderboard id do not affect the result: the same answer serves every
            // board.
            AnswerRequest(s, "ZuSocialGPGSSubmitScore", args, 2, s.Answer("ZuSocialGPGSSubmitScore"));
            return {};
        }};
    cls.methods["ZuSocialGPGSLoadAchievements"] = {
        {T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            AnswerRequest(s, "ZuSocialGPGSLoadAchievements", args, 0, s.Answer("ZuSocialGPGSLoadAchievements"));
            return {};
        }};
    // Leaderboard id, leaderboard type, time span, row count, proxy (String JSON).
    cls.methods["ZuSocialGPGSLoadScores"] = {
        {T::String, T::Int, T::Int, T::Int, T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // Keyed by argument 1, the leaderboard type: type 0 looks under "0". The board id,
            // time span and row count do not select or trim the answer.
            AnswerRequest(s, "ZuSocialGPGSLoadScores", args, 4, s.AnswerFor("ZuSocialGPGSLoadScores", IntArgText(args, 1)));
            return {};
        }};
    cls.methods["ZuSocialGPGSShowAchievementsUI"] = {{}, T::Void, {}};
    cls.methods["ZuSocialGPGSShowLeaderboardUI"] = {{}, T::Void, {}};
    sim.AddClass(std::move(cls));

    sim.DeclareAnswer("ZuSocialGPGSGetServerAuthCode", std::string("sim-server-auth-code"));
    // Already true, so a granted request makes a visible difference only where this answer was
    // first set to false.
    sim.DeclareAnswer("ZuSocialGPGSHasPermission", true);
    sim.DeclareAnswer("ZuSocialGPGSRequestPermission", true);
    sim.DeclareAnswer("ZuSocialGPGSUnlockAchievement", true);
    sim.DeclareAnswer("ZuSocialGPGSSubmitScore", true);
    sim.DeclareAnswer("ZuSocialGPGSLoadAchievements", std::string("[]"));
    sim.DeclareAnswer("ZuSocialGPGSLoadScores", std::string());
}

} // namespace Engine::Sdk::Internal
