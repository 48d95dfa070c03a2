// The confirm popup: the installer's bindings, one window per question on the popup
// canvas, answers (each window once), button texts, and the canvas switched off after
// the frame in which its last window went.
#include "engine/core/Runtime.h"
#include "engine/di/DiException.h"
#include "engine/log/LogCapture.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/AsyncProcessor.h"
#include "ui/core/PopupUiInstaller.h"
#include "ui/core/PopupWindowController.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;
using Pellik::PopupsConfirmData;
using Pellik::UiViewPopupsConfirm;

namespace {

// Sets up a project context with a popup canvas and a window template, installs the bindings and
// asks questions through the resolved controller. A question puts a copy of the template on the
// canvas; a click answers it within the click, while removing the window and switching the canvas
// off wait for the end of the frame. Tests therefore check answers right after Click and window
// counts after Runtime::Run(1). Start has to come before the first question, and a change to the
// template or installer before the install that is to see it.
class PopupTest : public UiCoreTest::UiCoreTest {
protected:
    void SetUp() override
    {
        // The base goes first because the template is built under its templates_ object and the
        // bindings go into its container_.
        UiCoreTest::SetUp();
        confirm_ = MakeConfirmTemplate();
        GameObject* context = GameObject::Create("ProjectContext");
        popupCanvas_ = UiTest::MakeCanvas("CanvasPopupUi", 800, 600);
        popupCanvas_->GetTransform()->SetParent(context->GetTransform(), false);
        installer_ = context->AddComponent<Pellik::PopupUiInstaller>();
        installer_->CanvasPopupUi = popupCanvas_;
        installer_->UiViewPopupsConfirm = confirm_;
    }

    // Installs the popup bindings and starts the container.
    std::shared_ptr<Pellik::IPopupWindowController> Start()
    {
        container_->Bind<Pellik::AsyncProcessor>().FromNewComponentOnNewGameObject().AsSingle();
        container_->Install(*installer_);
        container_->Start();
        return container_->Resolve<Pellik::IPopupWindowController>();
    }

    UiViewPopupsConfirm* MakeConfirmTemplate()
    {
        // The offsets (20, 20) and (5, 5) differ from zero, so the window test can tell that
        // opening a question resets them.
        RectTransform* root = UiTest::MakeRect("Confirm", templates_->GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {20, 20}, {5, 5}});
        auto* view = root->GetGameObject()->AddComponent<UiViewPopupsConfirm>();
        view->Body = MakeBox("Body", root, {400, 300})->GetGameObject()->GetComponent<RectTransform>();
        view->CanvasGroup = root->GetGameObject()->AddComponent<CanvasGroup>();
        view->TextCaption = MakeLabel("TextCaption", root);
        view->TextDescription = MakeLabel("TextDescription", root);
        view->ButtonOk = MakeButton("ButtonOk", root, {100, -100});
        view->ButtonCancel = MakeButton("ButtonCancel", root, {-100, -100});
        view->TextOk = MakeLabel("TextOk", view->ButtonOk->GetTransform(), "OK");
        view->TextCancel = MakeLabel("TextCancel", view->ButtonCancel->GetTransform(), "Cancel");
        return view;
    }

    // Gives null for a null view or another kind of view, so tests assert the result before using
    // it.
    static UiViewPopupsConfirm* Window(Pellik::UiView* view) { return dynamic_cast<UiViewPopupsConfirm*>(view); }
    bool CanvasOn() const { return popupCanvas_->GetGameObject()->ActiveSelf(); }
    int Windows() const { return popupCanvas_->GetTransform()->ChildCount(); }

    UiViewPopupsConfirm* confirm_ = nullptr;
    Canvas* popupCanvas_ = nullptr;
    Pellik::PopupUiInstaller* installer_ = nullptr;
    CallLog log_;
};

} // namespace

TEST_F(PopupTest, TheInstallerBindsTheControllerAndAFactoryOfWindowsAndRefusesWhatIsMissing)
{
    LogCapture capture;
    auto popups = Start();
    EXPECT_TRUE(capture.Contains(LogType::Log, "[ModalUiInstaller] InstallBindings"));
    ASSERT_TRUE(popups);
    EXPECT_FALSE(CanvasOn()) << "no question is open";
    auto factory = container_->Resolve<UiViewPopupsConfirm::Factory>();
    auto first = factory->Create();
    auto second = factory->Create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first.get(), confirm_);
    // The copy's button hangs under the copy: its field points into its own hierarchy, not back to
    // the template's.
    EXPECT_EQ(first->ButtonOk->GetTransform()->Parent(), first->GetTransform());

    struct Case {
        const char* name;
        // The lambdas read confirm_ when they run, so they spoil the template made for the current
        // row and not the first one.
        std::function<void()> spoil;
        const char* says;
    };
    const Case cases[] = {
        {"no Body", [&] { confirm_->Body = nullptr; }, "'Confirm' has no Body"},
        {"no Cancel button", [&] { confirm_->ButtonCancel = nullptr; }, "'Confirm' has no ButtonCancel"},
        {"no canvas", [&] { installer_->CanvasPopupUi = nullptr; }, "no CanvasPopupUi is set"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Every row starts whole again, since the one before left a part missing. The new
        // container holds no bindings, so the failure can come from the missing part alone.
        installer_->CanvasPopupUi = popupCanvas_;
        installer_->UiViewPopupsConfirm = confirm_ = MakeConfirmTemplate();
        tc.spoil();
        auto other = DiContainer::Create();
        try {
            other->Install(*installer_);
            ADD_FAILURE() << "Install did not fail";
        } catch (const DiException& e) {
            EXPECT_NE(std::string(e.what()).find(tc.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(PopupTest, EachWindowAnswersOnceAndTheCanvasGoesOffAfterTheFrameOfTheLastAnswer)
{
    auto popups = Start();
    auto* a = Window(popups->ShowPopupsConfirm("Caption A", "Text A", [&] { log_.Note("A ok"); },
                                               [&] { log_.Note("A cancel"); }, std::nullopt));
    auto* b = Window(popups->ShowPopupsConfirm("Caption B", "Text B", {}, [&] { log_.Note("B cancel"); }, std::nullopt));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(CanvasOn());
    EXPECT_EQ(Windows(), 2);
    EXPECT_EQ(a->TextCaption->text, "Caption A");
    EXPECT_EQ(a->TextDescription->text, "Text A");
    // The window fills the canvas and fades in.
    auto* rect = static_cast<RectTransform*>(a->GetTransform());
    EXPECT_EQ(rect->Parent(), popupCanvas_->GetTransform());
    EXPECT_EQ(rect->SizeDelta(), Vector2::zero);
    EXPECT_EQ(rect->LocalPosition(), Vector3::zero);
    EXPECT_EQ(rect->LocalScale(), Vector3::one);
    EXPECT_EQ(a->CanvasGroup->Alpha(), 0.0f);

    // Presses within one frame reach the window until it goes at the frame's end.
    const Runtime::SystemId presses = Runtime::AddSystem(FramePhase::Update, 0, "presses", [&] {
        if (!a->ButtonOk) return;
        Click(a->ButtonOk.Get());
        Click(a->ButtonOk.Get());
        Click(a->ButtonCancel.Get());
        EXPECT_TRUE(a->ButtonOk) << "still there within the frame";
    });
    Runtime::Run(1);
    // Removed before the next frame, because the window its clicks go to is gone.
    Runtime::RemoveSystem(presses);
    EXPECT_EQ(log_.Take(), "A ok") << "one answer per window";
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(CanvasOn()) << "B is still open";

    // B was opened with an empty OK handler. The press still counts as the answer and closes the
    // window.
    Click(b->ButtonOk.Get());
    EXPECT_EQ(log_.Take(), "") << "no OK handler: skipped";
    EXPECT_TRUE(CanvasOn()) << "off only after the frame";
    Runtime::Run(1);
    EXPECT_EQ(Windows(), 0);
    EXPECT_FALSE(CanvasOn());
}

TEST_F(PopupTest, ButtonTextsAndTheCancelButtonFollowTheQuestionsSettings)
{
    auto popups = Start();
    struct Case {
        const char* name;
        std::optional<PopupsConfirmData> data;
        const char* ok;
        const char* cancel;
        bool cancelShown;
    };
    // An empty text is a setting like any other and blanks the button; the template's OK and
    // Cancel stay when no settings are given at all. The third value hides the Cancel button when
    // true.
    const Case cases[] = {
        {"no settings: the template's", std::nullopt, "OK", "Cancel", true},
        {"own texts", PopupsConfirmData{"Yes", "No", false}, "Yes", "No", true},
        {"empty texts, no Cancel", PopupsConfirmData{"", "", true}, "", "", false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        auto* window = Window(popups->ShowPopupsConfirm("Q", "D", {}, {}, tc.data));
        ASSERT_TRUE(window);
        EXPECT_EQ(window->TextOk->text, tc.ok);
        EXPECT_EQ(window->TextCancel->text, tc.cancel);
        EXPECT_EQ(window->ButtonCancel->GetGameObject()->ActiveSelf(), tc.cancelShown);
    }
}

TEST_F(PopupTest, TheClickSoundsAndSignalsBeforeTheAnswerAndAnAnswerMayAskTheNextQuestion)
{
    auto popups = Start();
    // Notes the sound count at the moment of the signal, which fixes the order in one string:
    // sound, signal, then the answer.
    auto signal = Bus().GetStream<Pellik::SignalButtonClick>()->Subscribe([&](const Pellik::SignalButtonClick&) {
        log_.Note("signal after " + std::to_string(ClickSounds()) + " sound");
    });
    Pellik::UiView* next = nullptr;
    auto* first = Window(popups->ShowPopupsConfirm("First", "", [&] {
        log_.Note("ok");
        // Asked from inside the first answer, so the second window is on the canvas before the end
        // of the frame decides about switching it off.
        next = popups->ShowPopupsConfirm("Second", "", {}, {}, std::nullopt);
    }, {}, std::nullopt));
    ASSERT_TRUE(first);
    // A handle can be asked whether its object is alive; the plain pointer would dangle once the
    // window is destroyed.
    const Handle<UiViewPopupsConfirm> firstHandle(first);
    Click(first->ButtonOk.Get());
    EXPECT_EQ(log_.Take(), "signal after 1 sound ok");
    Runtime::Run(1);
    ASSERT_TRUE(next);
    EXPECT_FALSE(firstHandle.IsAlive());
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(CanvasOn()) << "the next question keeps the canvas on";
    signal->Dispose();
}
