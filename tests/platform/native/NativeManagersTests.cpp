// The native managers and system popups: the popup without buttons on the native side,
// the start check, callback ids, and the small managers' fixed answers.
#include "engine/core/Application.h"
#include "engine/log/LogCapture.h"
#include "engine/math/Guid.h"
#include "engine/render/Texture2D.h"
#include "engine/types/Exceptions.h"
#include "platform/native/SystemPopupService.h"
#include "platform/native/ZuNativeComponents.h"
#include "platform/native/ZuNativeManagers.h"
#include "platform/native/ZuSystemPopupManager.h"
#include "tests/platform/native/NativeFixture.h"

#include <optional>
#include <string>

using namespace ZunKit;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::JavaArgs;
using Engine::Sdk::JavaStringArray;
using Engine::Sdk::JavaValue;

namespace {

// Exercises the popup service and the small static managers, comparing the calls that the
// simulator recorded with what each manager promises. Callbacks are delivered inline, so results
// can be checked straight after a call without waiting for a native thread. The popup and
// memory-warning managers keep static state, which is reset before each test; a test that shows
// popups therefore has to initialize the manager first, directly or through SystemPopupService.
// Several tests end by checking that nothing native was called at all.
class NativeManagersTest : public BrimTest::InlineNativeTest {
protected:
    void SetUp() override
    {
        BrimTest::InlineNativeTest::SetUp();
        ZuSystemPopupManager::ResetForTests();
        ZuMemoryWarningManager::ResetForTests();
    }
};

} // namespace

TEST_F(NativeManagersTest, ThePopupWithoutButtonsIsANativeDialogWithoutButtonsThatCannotBeCancelled)
{
    int completed = 0;
    Modules::Platform::SystemPopupService service;
    // Starts the popup manager as well; without this the calls below would throw.
    service.InitializeService(nullptr, [&] { ++completed; }, nullptr);
    EXPECT_EQ(completed, 1);
    service.ShowPopupWithoutButtons("Error", "Sorry, this game is unavailable in your country");
    const auto calls = sim->CallsTo("ZuActivityShowPopup");
    ASSERT_EQ(calls.size(), 1u);
    // The whole argument list is compared, because the native method takes its arguments by
    // position: the three slots for button texts and the three callbacks stay empty but must still
    // be passed.
    const JavaArgs expected{std::string("Error"), std::string("Sorry, this game is unavailable in your country"), false,
                            JavaStringArray(3), JavaValue(), JavaValue(), JavaValue(), false};
    EXPECT_EQ(calls[0].args, expected);

    // The others reach nothing native on this platform.
    service.HidePopupWithoutButtons();
    service.ShowPopUp("T", "M", "OK", [] {});
    service.ShowPopUpWithTwoButtons("T", "M", "A", "B", [] {}, [] {}, true);
    // Counts calls of any name: the one from ShowPopupWithoutButtons is still the only one.
    EXPECT_EQ(sim->Calls().size(), 1u);
}

TEST_F(NativeManagersTest, EveryPopupBeforeTheStartFailsAndShowsNothing)
{
    // Wrapped as functions so that one loop can hold each entry point to the same error text.
    const std::function<void()> popups[] = {
        [] { ZuSystemPopupManager::ShowPopupWithoutButtons("T", "M"); },
        [] { ZuSystemPopupManager::HidePopupWithoutButtons(); },
        [] { ZuSystemPopupManager::ShowPopUp("T", "M", "OK", {}); },
        [] { ZuSystemPopupManager::ShowPopUpWithTwoButtons("T", "M", "A", "B", {}, {}, false, true); },
    };
    for (const auto& popup : popups) {
        try {
            popup();
            ADD_FAILURE() << "no error";
        } catch (const Engine::InvalidOperationException& e) {
            EXPECT_STREQ(e.what(), "ZuSystemPopupManager: You need to Initialize() it first!");
        }
    }
    // The check for the start has to come before any native call, so a refused popup leaves no
    // trace.
    EXPECT_TRUE(sim->Calls().empty());
}

TEST_F(NativeManagersTest, AMissingTextShowsEmptyAfterOneWarning)
{
    ZuSystemPopupManager::Initialize();
    LogCapture log;
    ZuSystemPopupManager::ShowPopupWithoutButtons(std::string("Title"), std::nullopt);
    // Exactly one warning: the title is present and only the missing message is reported.
    EXPECT_EQ(log.Count(LogType::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Provided value is null"));
    const auto calls = sim->CallsTo("ZuActivityShowPopup");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], JavaValue(std::string("Title")));
    // The null text is replaced by an empty string, not passed on as a Java null.
    EXPECT_EQ(calls[0].args[1], JavaValue(std::string()));
}

TEST_F(NativeManagersTest, ACallbackIdRunsItsCallbackOnceAndUnknownIdsDoNothing)
{
    int runs = 0;
    // An empty function gets an empty id, which tells the native side that there is nothing to
    // call back.
    EXPECT_EQ(ZuSystemPopupManager::CheckCallback({}), "");
    const std::string id = ZuSystemPopupManager::CheckCallback([&] { ++runs; });
    Engine::Guid parsed;
    EXPECT_TRUE(Engine::Guid::TryParse(id, parsed));
    // 32 hex digits and 4 hyphens.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, parsed.ToString()) << "lower case with hyphens";
    EXPECT_NE(ZuSystemPopupManager::CheckCallback([] {}), id);

    ZuSystemPopupManager::PopUpManagerCallback("");
    ZuSystemPopupManager::PopUpManagerCallback("00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(runs, 0);
    ZuSystemPopupManager::PopUpManagerCallback(id);
    // The first call removed the entry, so the repeated id is now an unknown one and runs nothing.
    ZuSystemPopupManager::PopUpManagerCallback(id);
    EXPECT_EQ(runs, 1);
    // Two real callbacks were registered and one has run, which leaves one; the empty function
    // never took a place.
    EXPECT_EQ(ZuSystemPopupManager::WaitingCallbackCount(), 1u);
}

TEST_F(NativeManagersTest, TheVersionIsLatestExactlyWhenTheNativeCheckNeedsNoUpdate)
{
    for (bool needUpdate : {false, true}) {
        sim->SetAnswer("ZuActivityIsNeedToUpdate", needUpdate);
        // The native side answers whether an update is needed, so the result is its negation; both
        // values are tried.
        EXPECT_EQ(ZuApplicationVersionComparator::IsCurrentGameVersionLatest(), !needUpdate);
    }
}

TEST_F(NativeManagersTest, TheWebViewOpensOnlyHttpAndHttpsUrls)
{
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.org/help", true},   {"HTTP://example.org", true},     {"file:///data/app/secret", false},
        {"intent://scan#Intent;end", false},  {"javascript:alert(1)", false},    {"example.org", false},
        {"https://", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Puts a known address in place before each case, so a refused url shows by leaving it
        // unchanged.
        Engine::Application::OpenURL("about:blank");
        LogCapture log;
        ZuApplicationWebViewController::ShowUrlInApplication(c.url, "Help");
        EXPECT_EQ(Engine::Application::LastOpenedURL(), c.opened ? c.url : "about:blank");
        // The warning is tied to the refusal in both directions: an opened url must not log it.
        EXPECT_EQ(log.Contains(LogType::Warning, "only http and https urls are opened"), !c.opened);
    }
}

TEST_F(NativeManagersTest, TheSmallManagersAnswerTheirFixedValues)
{
    EXPECT_EQ(ZuCountryCodeRegister::LocalPlayerCountryCode(), "BY");
    EXPECT_FALSE(ZuRatePopupManager::IsAvalaiblePopUp());
    EXPECT_EQ(ZuSwipeHandlerManager::PopHistory(), "");

    ZuTextureManager::ZuTextureLoader loader;
    const ZuTextureInfo info = loader.GetInfo("any.png");
    EXPECT_FALSE(info.exist);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(loader.LoadTexture("any.png", true), 0);
    EXPECT_EQ(loader.LoadTextureAsync("any.png", false), 0);
    // Starts at a value that no call below delivers, so a callback that never ran is visible.
    std::intptr_t loaded = -1;
    // Comes before Init, when no callback is set, and must simply do nothing.
    ZuTextureManager::ZuTextureLoader::OnTextureLoad(1, 2);
    loader.Init([&](std::intptr_t id, std::intptr_t) { loaded = id; }, {});
    ZuTextureManager::ZuTextureLoader::OnTextureLoad(7, 9);
    // The failure callback was given as an empty function, so this must neither throw nor touch
    // the loaded id.
    ZuTextureManager::ZuTextureLoader::OnTextureFail(8, 0);
    EXPECT_EQ(loaded, 7);
    loader.Deinit();
    // Deinit dropped the callbacks, so the id stays 7 and does not become 5.
    ZuTextureManager::ZuTextureLoader::OnTextureLoad(5, 0);
    EXPECT_EQ(loaded, 7);
    EXPECT_TRUE(sim->Calls().empty());
}

TEST_F(NativeManagersTest, MemoryWarningsRunWhatIsRegisteredUntilItIsRemoved)
{
    std::vector<std::string> seen;
    // Held by shared pointer because std::function objects cannot be compared; the pointer tells
    // the manager which entry to remove.
    auto first = std::make_shared<std::function<void()>>([&] { seen.push_back("first"); });
    auto second = std::make_shared<std::function<void()>>([&] { seen.push_back("second"); });
    EXPECT_FALSE(ZuMemoryWarningManager::IsInitialized());
    // The first registration also starts the manager; there is no separate call for it.
    ZuMemoryWarningManager::RegisterMemoryWarning(first);
    ZuMemoryWarningManager::RegisterMemoryWarning(second);
    EXPECT_TRUE(ZuMemoryWarningManager::IsInitialized());
    ZuMemoryWarningManager::MemoryWarningCallback();
    ZuMemoryWarningManager::UnregisterMemoryWarning(first);
    ZuMemoryWarningManager::MemoryWarningCallback();
    // The first warning reaches both in the order of registration, the second only the one that is
    // left: three entries.
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "second"}));
}

TEST_F(NativeManagersTest, SharingATextureEncodesItAsJpegOfQuality100AndSendsNothing)
{
    Engine::Texture2D texture(8, 4);
    texture.Fill(Engine::Color(0.2f, 0.6f, 0.9f, 1.0f));
    ZuSystemSharingManager::Share("Look", texture, "https://example.org");
    const auto encoded = ZuSystemSharingManager::LastEncoded();
    EXPECT_EQ(encoded.jpeg, texture.EncodeToJPG(100));
    // Shows that the quality really changes the bytes, so the match with 100 above is no accident.
    EXPECT_NE(encoded.jpeg, texture.EncodeToJPG(75));
    EXPECT_EQ(encoded.width, 8);
    EXPECT_EQ(encoded.height, 4);
    EXPECT_TRUE(sim->Calls().empty());
}
