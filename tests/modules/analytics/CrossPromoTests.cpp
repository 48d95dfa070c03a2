// Cross-promotion reports against a scripted peer on this machine: the answer decides the
// callback, which runs once; the app id and the parameters go out encoded; an unset or
// unsafe endpoint sends nothing.
#include "devtools/peers/ScriptedPeer.h"
#include "engine/log/LogCapture.h"
#include "modules/analytics/ZuAppsFlyerManager.h"
#include "tests/modules/analytics/BackEndFixture.h"

#include <memory>
#include <optional>

using namespace AnalyticsTest;
using Modules::AppsFlyer::ZuAppsFlyerManager;

namespace {

// Runs the static report calls of ZuAppsFlyerManager over the real HTTP GET that the base fixture
// installs. A test sets the endpoints first, then calls Track and looks at the answers and at what
// the peer received.
class CrossPromo : public BackEndTest {
protected:
    // Replaces the whole current settings, so fields other than the two endpoints go back to their
    // defaults.
    void UseEndpoints(const std::string& impression, const std::string& click)
    {
        Corvel::BuildSettings settings;
        settings.xPromoImpressionEndpoint = impression;
        settings.xPromoClickEndpoint = click;
        Corvel::BuildSettings::SetCurrentForTests(settings);
    }
    // The callback's answers; waits up to the report's time-out and a little more.
    std::vector<bool> Track(const std::string& appId, const ZuAppsFlyerManager::CrossPromoParameters& parameters, bool click = false)
    {
        // Shared with the callback, which may still run after this method has given up waiting; a
        // local vector would be gone by then.
        auto answers = std::make_shared<std::vector<bool>>();
        auto record = [answers](bool ok) { answers->push_back(ok); };
        if (click) ZuAppsFlyerManager::TrackCrossPromoClick(appId, parameters, record);
        else ZuAppsFlyerManager::TrackCrossPromoImpression(appId, parameters, record);
        // The wait's own result is not used: if no answer comes in 30 seconds the returned list is
        // empty, and the caller's comparison fails.
        WaitFor([&] { return !answers->empty(); }, 30.0);
        // A second answer would come right after the first.
        for (int i = 0; i < 30; ++i) Engine::Runtime::Step();
        return *answers;
    }
};

} // namespace

TEST_F(CrossPromo, TheAnswerDecidesTheCallbackWhichRunsOnce)
{
    Peers::ScriptedPeer peer;
    ASSERT_TRUE(peer.Bound());
    int closedPort = 0;
    {
        // A peer is opened only to learn a port number and is gone at the end of the block, so
        // that the port is one where nothing listens.
        Peers::ScriptedPeer gone;
        closedPort = gone.Port();
    }
    struct Case {
        const char* name;
        std::optional<Peers::Answer> answer;
        bool closed;
        bool outcome;
    };
    // Of these outcomes only the 200 counts as success. An HTTP error, a time-out and a refused
    // connection all end in one false, never in a missing callback.
    const Case cases[] = {
        {"200", Peers::Reply(200), false, true},
        {"404", Peers::Reply(404), false, false},
        {"500", Peers::Reply(500), false, false},
        {"a hang past the time-out", Peers::Hanging(), false, false},
        {"a closed port", std::nullopt, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string origin = c.closed ? "http://127.0.0.1:" + std::to_string(closedPort) : peer.Origin();
        UseEndpoints(origin, origin);
        if (c.answer) peer.Script("/com.brimrock.other", {*c.answer});
        // A list with one element checks two things at once: the outcome and that the callback ran
        // a single time.
        EXPECT_EQ(Track("com.brimrock.other", {}), std::vector<bool>{c.outcome});
    }
}

TEST_F(CrossPromo, TheAppIdAndTheParametersGoOutEncodedToTheirEndpoint)
{
    Peers::ScriptedPeer impressions;
    Peers::ScriptedPeer clicks;
    // Two peers show which endpoint each kind of report uses. The click endpoint ends in a slash,
    // and its request below still has only one before the app id.
    UseEndpoints(impressions.Origin(), clicks.Origin() + "/");
    impressions.Script("/com.brimrock.other", {Peers::Reply(200)});

    EXPECT_EQ(Track("com.brimrock.other", {{"a", "1"}, {"b", "x y"}}), std::vector<bool>{true});
    // No answer is scripted for this path, so only the number of callbacks is checked, not their
    // value.
    EXPECT_EQ(Track("../admin", {}).size(), 1u);
    EXPECT_EQ(Track("id 7", {{"c", "&="}}, true).size(), 1u);

    ASSERT_EQ(impressions.Requests().size(), 2u);
    EXPECT_EQ(impressions.Requests()[0].target, "/com.brimrock.other?a=1&b=x%20y");
    EXPECT_EQ(impressions.Requests()[1].target, "/..%2Fadmin") << "the app id stays one path segment";
    ASSERT_EQ(clicks.Requests().size(), 1u);
    // Unencoded, the value "&=" would end the parameter c and begin another one.
    EXPECT_EQ(clicks.Requests()[0].target, "/id%207?c=%26%3D");
}

TEST_F(CrossPromo, AnUnsetOrUnsafeEndpointSendsNothing)
{
    Engine::LogCapture capture;
    // Three ways to be refused: no endpoint, plain http to another host, and a scheme that is
    // neither http nor https even though the host is this machine.
    for (const std::string endpoint : {"", "http://reports.example", "ftp://127.0.0.1"}) {
        SCOPED_TRACE(endpoint);
        UseEndpoints(endpoint, endpoint);
        // The caller still gets its one answer, false, so code that waits for the callback does
        // not hang.
        EXPECT_EQ(Track("com.brimrock.other", {{"a", "1"}}), std::vector<bool>{false});
    }
    EXPECT_TRUE(capture.Contains(Engine::LogType::Warning, "neither https nor on this machine"));
}
