// com.zunkit.ZuSocialGPGS.ZuSavedGamesGPGS: one saved game of progress, written and
// read whole as a JSON text; the answers come through the two registered proxies.
#include "engine/sdk/GamesServicesSim.h"
#include "engine/sdk/internal/ClassTables.h"
#include "engine/sdk/internal/GamesServicesTables.h"

namespace Engine::Sdk::Internal {

void InstallZuSavedGamesGPGS(NativeSimulator& sim)
{
    using T = JavaType;
    using namespace GamesServicesSim;
    SimClass cls;
    cls.name = "com.zunkit.ZuSocialGPGS.ZuSavedGamesGPGS";
    cls.methods["ZuSavedGamesGPGSInit"] = {{}, T::Void, {}};
    // Proxy (boolean saved), proxy (String JSON loaded).
    cls.methods["ZuSavedGamesGPGSSetCallbacks"] = {
        {T::Proxy, T::Proxy}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // Save and load requests carry no proxy of their own, so both deliver to the slots
            // filled here.
            s.SetCallback(SavedSlot, ProxyArg(args, 0));
            s.SetCallback(LoadedSlot, ProxyArg(args, 1));
            return {};
        }};
    cls.methods["ZuSavedGamesGPGSSaveGameProgress"] = {
        {T::String}, T::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // Tested first: while the services are not answering, a save neither changes the
            // stored text nor reports.
            if (!GamesServicesAnswering(s)) return {};
            const JavaValue saved = s.Answer("ZuSavedGamesGPGSSaveGameProgress");
            // Null when the argument holds something other than a string; an empty text is then
            // stored.
            const auto* text = std::get_if<std::string>(&args[0]);
            // The load answer doubles as the saved game: after a successful save of {"level":3}, a
            // load delivers that text. A failed save keeps the previous one, and the proxy is
            // still told false.
            if (std::get<bool>(saved)) s.SetAnswer("ZuSavedGamesGPGSLoadGameProgress", text ? *text : std::string());
            s.Deliver(SavedSlot, NativeSimulator::CallbackMethod, {saved});
            return {};
        }};
    cls.methods["ZuSavedGamesGPGSLoadGameProgress"] = {
        {}, T::Void, [](NativeSimulator& s, const JavaArgs&) -> JavaValue {
            // The answer is read at the time of the request, so a save made after it does not
            // alter what this load delivers.
            if (GamesServicesAnswering(s))
                s.Deliver(LoadedSlot, NativeSimulator::CallbackMethod, {s.Answer("ZuSavedGamesGPGSLoadGameProgress")});
            return {};
        }};
    cls.methods["ZuSavedGamesGPGSDeleteGameProgress"] = {
        {}, T::Void, [](NativeSimulator& s, const JavaArgs&) -> JavaValue {
            // Puts back the text declared below. It does not ask GamesServicesAnswering, so a
            // delete takes effect even while saves and loads get no reply, and no proxy is told.
            s.SetAnswer("ZuSavedGamesGPGSLoadGameProgress", std::string());
            return {};
        }};
    sim.AddClass(std::move(cls));

    sim.DeclareAnswer("ZuSavedGamesGPGSSaveGameProgress", true);
    sim.DeclareAnswer("ZuSavedGamesGPGSLoadGameProgress", std::string());
}

} // namespace Engine::Sdk::Internal
