// com.zunkit.ZuSocialGPGS.ZuLocalUserGPGS: the games services' signed-in player.
#include "engine/sdk/internal/GamesServicesTables.h"

namespace Engine::Sdk::Internal {

void InstallZuLocalUserGPGS(NativeSimulator& sim)
{
    using T = JavaType;
    SimClass cls;
    cls.name = "com.zunkit.ZuSocialGPGS.ZuLocalUserGPGS";
    cls.methods["ZuLocalUserGPGSIsAuthenticated"] = {{}, T::Boolean, {}};
    cls.methods["ZuLocalUserGPGSIsUnderage"] = {{}, T::Boolean, {}};
    cls.methods["ZuLocalUserGPGSAuthenticate"] = {
        {T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // Read once, so the signed-in state and the value sent to the proxy agree. It must
            // hold a boolean: std::get throws on another type.
            const JavaValue signedIn = s.Answer("ZuLocalUserGPGSAuthenticate");
            // Set before the proxy is answered, so a callback that asks at once sees the new
            // state: with the declared answers, false becomes true. A failed sign-in leaves the
            // earlier state as it was.
            if (GamesServicesAnswering(s) && std::get<bool>(signedIn)) s.SetAnswer("ZuLocalUserGPGSIsAuthenticated", true);
            // Called even when the services are not answering, because it still stores the proxy
            // in its slot.
            AnswerRequest(s, "ZuLocalUserGPGSAuthenticate", args, 0, signedIn);
            return {};
        }};
    cls.methods["ZuLocalUserGPGSGetCurrentPlayerJSON"] = {{}, T::String, {}};
    sim.AddClass(std::move(cls));

    sim.DeclareAnswer("ZuLocalUserGPGSIsAuthenticated", false);
    sim.DeclareAnswer("ZuLocalUserGPGSIsUnderage", false);
    sim.DeclareAnswer("ZuLocalUserGPGSAuthenticate", true);
    sim.DeclareAnswer("ZuLocalUserGPGSGetCurrentPlayerJSON",
                      std::string(R"({"id":"sim-player","name":"Sim Player","displayName":"Sim Player","title":"",)"
                                  R"("iconImageUri":"","hiResImageUri":""})"));
}

} // namespace Engine::Sdk::Internal
