// Views and presenters: the show and hide streams and signals, locking, the click wiring
// of Initialize, localization of marked labels, and the view/presenter bindings.
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/WindowsController.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;
using Pellik::DiContainerUiExtensions;

namespace {

// Runs views and presenters through a real container and checks what reaches the presenter's
// streams and the signal bus. Tests of a single running panel begin with StartPanel, which binds,
// starts, resolves the presenter and only then subscribes the recorder, so nothing emitted during
// the start is in the log. Streams and bus signals note into one log, which lets a test check
// their order relative to each other. Reading the log empties it, so each expectation covers just
// the calls since the last read. Tests of bindings and of failing starts use the inherited
// container directly.
class PresenterTest : public UiCoreTest::UiCoreTest {
protected:
    // Binds the panel (and, when asked, a second screen) and starts the container.
    std::shared_ptr<PanelPresenter> StartPanel()
    {
        // The view is copied under the canvas during Start, not by this call, so the presenter is
        // resolved only after the start.
        DiContainerUiExtensions::BindViewPresenter<PanelView, PanelPresenter>(*container_, MakePanelTemplate(), canvas_);
        container_->Start();
        auto presenter = container_->Resolve<PanelPresenter>();
        Record(*presenter);
        return presenter;
    }

    void Record(PanelPresenter& presenter)
    {
        keep_.push_back(presenter.OnShow()->Subscribe([this](Pellik::UiPresenter<>*) { log_.Note("OnShow"); }));
        keep_.push_back(presenter.OnHide()->Subscribe([this](Pellik::UiPresenter<>*) { log_.Note("OnHide"); }));
        // "(none)" marks a signal that carries no view, so an expectation with the bare name also
        // proves that the view was sent along.
        keep_.push_back(Bus().GetStream<Pellik::SignalShowView>()->Subscribe(
            [this](const Pellik::SignalShowView& s) { log_.Note(s.View ? "SignalShowView" : "SignalShowView(none)"); }));
        keep_.push_back(Bus().GetStream<Pellik::SignalHideView>()->Subscribe(
            [this](const Pellik::SignalHideView& s) { log_.Note(s.View ? "SignalHideView" : "SignalHideView(none)"); }));
    }

    std::string Log() { return log_.Take(); }

    CallLog log_;
    // Held as long as the fixture, which is destroyed after TearDown has disposed the container.
    std::vector<DisposablePtr> keep_;
};

} // namespace

TEST_F(PresenterTest, BindingCopiesTheViewUnderTheCanvasAtStartAndHandsItToThePresenter)
{
    // The template hangs under the inactive Templates object, so the canvas still has no child
    // until Start makes the copy.
    PanelView* panelTemplate = MakePanelTemplate();
    DiContainerUiExtensions::BindViewPresenter<PanelView, PanelPresenter>(*container_, panelTemplate, canvas_);
    EXPECT_EQ(canvas_->GetTransform()->ChildCount(), 0);
    container_->Start();

    auto presenter = container_->Resolve<PanelPresenter>();
    PanelView* view = presenter->View();
    ASSERT_NE(view, nullptr);
    EXPECT_NE(view, panelTemplate);
    EXPECT_EQ(view->GetTransform()->Parent(), canvas_->GetTransform());
    // The container hands out the very copy the presenter holds; a second copy per resolve would
    // leave screen code changing a view nobody sees.
    EXPECT_EQ(container_->Resolve<PanelView>().get(), view);
    EXPECT_EQ(presenter->GetUiView(), view);
    // Initialize ran: the marked title shows its key (no table has it), the view stays shown.
    EXPECT_EQ(view->Title->text, "PanelTitle");
    EXPECT_TRUE(presenter->IsShow());
    // The binding also registers the presenter as IUiPresenter, which is how code that knows no
    // concrete type can find it.
    EXPECT_EQ(container_->ResolveAll<Pellik::IUiPresenter>().size(), 1u);
}

TEST_F(PresenterTest, ShowAndHideEmitThenSignalEveryTimeAndShowResetsTheOpacity)
{
    auto presenter = StartPanel();
    PanelView* view = presenter->View();

    view->CanvasGroup->SetAlpha(0.25f);
    presenter->Show();
    EXPECT_FLOAT_EQ(view->CanvasGroup->Alpha(), 1.0f);
    // The view is already shown here, yet the second Show must reset the opacity and notify again;
    // an early return for shown views would break both.
    view->CanvasGroup->SetAlpha(0.25f);
    presenter->Show();
    EXPECT_FLOAT_EQ(view->CanvasGroup->Alpha(), 1.0f);
    EXPECT_EQ(Log(), "OnShow SignalShowView OnShow SignalShowView");

    presenter->Hide();
    EXPECT_FALSE(presenter->IsShow());
    // Repeated hides are not filtered either: two calls give two pairs of OnHide and
    // SignalHideView.
    presenter->Hide();
    EXPECT_FALSE(presenter->IsShow());
    EXPECT_EQ(Log(), "OnHide SignalHideView OnHide SignalHideView");

    // Show(false) on a canvas-group view still restores the opacity, and hides.
    presenter->Show();
    view->CanvasGroup->SetAlpha(0.0f);
    view->Show(false);
    EXPECT_FLOAT_EQ(view->CanvasGroup->Alpha(), 1.0f);
    EXPECT_FALSE(view->IsShow());
}

TEST_F(PresenterTest, ShownMeansTheOwnActiveFlag)
{
    auto presenter = StartPanel();
    // With its canvas off the view is inactive in the hierarchy, but its own flag is still on, and
    // that flag is what IsShow answers.
    canvas_->GetGameObject()->SetActive(false);
    EXPECT_TRUE(presenter->IsShow());
    presenter->Hide();
    // ActiveSelf is read because the canvas is off: the state in the hierarchy would be inactive
    // with or without the Hide.
    EXPECT_FALSE(presenter->View()->GetGameObject()->ActiveSelf());
}

TEST_F(PresenterTest, AnimatedFormsWithoutAnimationAreShowAndHideThenTheCallback)
{
    auto presenter = StartPanel();
    presenter->Hide();
    // Drops the entries of the Hide above, so the next check starts from an empty log.
    Log();
    // An empty callback is accepted and simply not called.
    presenter->ShowWithAnimation({});
    EXPECT_TRUE(presenter->IsShow());
    EXPECT_EQ(Log(), "OnShow SignalShowView");

    // The callback runs before the call returns, after the view is hidden and both notifications
    // are out, so "complete" is noted third.
    presenter->HideWithAnimation([&] {
        EXPECT_FALSE(presenter->IsShow());
        log_.Note("complete");
    });
    presenter->ShowWithAnimation([&] { log_.Note("complete"); });
    EXPECT_EQ(Log(), "OnHide SignalHideView complete OnShow SignalShowView complete");
}

TEST_F(PresenterTest, LockTouchesOnlyButtonsActiveNowAndUnlockEnablesEvenOnesTheScreenDisabled)
{
    auto presenter = StartPanel();
    PanelView* view = presenter->View();
    Button* ok = view->ButtonOk.Get();
    // This button is inactive through its parent, "More", so Lock passes over it and leaves it
    // enabled.
    Button* hidden = view->ButtonHidden.Get();

    presenter->Lock(true);
    EXPECT_FALSE(ok->Enabled());
    EXPECT_TRUE(hidden->Enabled());

    hidden->SetEnabled(false); // the screen's own choice, on an inactive object
    // Unlocking skips inactive objects as locking does, so the hidden button keeps the disabled
    // state it was just given.
    presenter->Lock(false);
    EXPECT_TRUE(ok->Enabled());
    EXPECT_FALSE(hidden->Enabled());

    ok->SetEnabled(false); // the screen's own choice, on an active object
    // No Lock comes before this call. Unlocking remembers no earlier state; it enables the active
    // buttons, whoever disabled them.
    presenter->Lock(false);
    EXPECT_TRUE(ok->Enabled());
}

TEST_F(PresenterTest, InitializeWiresClickSoundAndSignalForWhatIsActiveThen)
{
    auto presenter = StartPanel();
    PanelView* view = presenter->View();
    std::vector<const RectTransform*> clicked;
    // The handler writes to a local vector, so the subscription is disposed at the end of the
    // test, before that vector goes away.
    auto subscription = Bus().GetStream<Pellik::SignalButtonClick>()->Subscribe(
        [&](const Pellik::SignalButtonClick& s) { clicked.push_back(s.RectTransform.Get()); });

    Click(view->ButtonOk.Get());
    EXPECT_EQ(ClickSounds(), 1);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], view->ButtonOk->GetRectTransform());

    // A button that is not interactable gives neither sound nor signal when clicked.
    view->ButtonOk->interactable = false;
    Click(view->ButtonOk.Get());
    // "More" was inactive when Initialize ran during Start, so its button was not wired, and
    // activating it later does not make up for that. Both counts therefore stay at 1 after the two
    // clicks.
    view->ButtonHidden->GetGameObject()->GetTransform()->Parent()->GetGameObject()->SetActive(true);
    Click(view->ButtonHidden.Get());
    EXPECT_EQ(ClickSounds(), 1);
    EXPECT_EQ(clicked.size(), 1u);

    // A toggle signals on any pointer click, without a sound, interactable or not.
    view->ToggleMusic->interactable = false;
    Click(view->ToggleMusic.Get());
    EXPECT_EQ(ClickSounds(), 1);
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[1], view->ToggleMusic->GetRectTransform());
    subscription->Dispose();
}

TEST_F(PresenterTest, AClickWithoutItsSoundStillSignals)
{
    // Throws away the "button_click" sound that SetUp registered, so the wired click finds nothing
    // to play.
    Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
    auto presenter = StartPanel();
    int clicks = 0;
    auto subscription = Bus().GetStream<Pellik::SignalButtonClick>()->Subscribe([&] { ++clicks; });
    // Created after the container has started, so the message checked below comes from the click.
    LogCapture capture;
    Click(presenter->View()->ButtonOk.Get());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(capture.ContainsAny("Sound with key button_click not found"));
    subscription->Dispose();
}

TEST_F(PresenterTest, DisposeReleasesThePresentersSubscriptions)
{
    auto presenter = StartPanel();
    int clicks = 0;
    struct Access : PanelPresenter {
        static CompositeDisposable& Of(PanelPresenter& p) { return static_cast<Access&>(p).Disposables; }
    };
    // The subscription is given to the presenter and not kept here, so disposing the presenter is
    // what ends it.
    Access::Of(*presenter).Add(presenter->View()->ButtonOk->OnClickAsObservable()->Subscribe([&] { ++clicks; }));
    Click(presenter->View()->ButtonOk.Get());
    // TearDown disposes this container again, so a repeated Dispose has to be harmless. The local
    // pointer keeps the presenter alive, so the second click goes unheard because the subscription
    // was released, not because the presenter was destroyed.
    container_->Dispose();
    Click(presenter->View()->ButtonOk.Get());
    EXPECT_EQ(clicks, 1);
}

TEST_F(PresenterTest, TemplatesAreCheckedWhenBound)
{
    PanelView* noBody = MakePanelTemplate("NoBody", false);
    PanelView* noGroup = MakePanelTemplate("NoGroup");
    // Removed at once, because the binding below checks the template without a frame in between.
    DestroyImmediate(noGroup->CanvasGroup.Get());
    GameObject* plain = GameObject::Create("Plain");

    // The inner handler checks the text and rethrows, so that EXPECT_THROW still sees the
    // exception. The container is never started: the checks belong to the bind call itself.
    EXPECT_THROW(
        {
            try {
                DiContainerUiExtensions::BindView<PanelView>(*container_, noBody, canvas_);
            } catch (const DiException& e) {
                EXPECT_NE(std::string(e.what()).find("'NoBody' has no Body"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("PanelView"), std::string::npos) << e.what();
                throw;
            }
        },
        DiException);
    EXPECT_THROW(
        {
            try {
                DiContainerUiExtensions::BindView<PanelView>(*container_, noGroup, canvas_);
            } catch (const DiException& e) {
                EXPECT_NE(std::string(e.what()).find("no CanvasGroup"), std::string::npos) << e.what();
                throw;
            }
        },
        DiException);
    EXPECT_THROW(DiContainerUiExtensions::BindView<PanelView>(*container_, MakePanelTemplate(), nullptr), DiException);
    // This object has no PanelView at all. The extra parentheses keep the commas between the
    // template arguments from splitting the macro's arguments.
    EXPECT_THROW((DiContainerUiExtensions::BindViewPresenterWithArgument<PanelView, PanelPresenter>(
                     *container_, plain, canvas_->GetTransform(), canvas_)),
                 DiException);
}

namespace {

// A marked field that is not a plain label, and an empty one.
class WrongFieldView : public Pellik::UiView, public Pellik::ILocalizable {
public:
    // Left empty by PlainTemplate as well, yet the test expects the message about the type, so the
    // type is checked before emptiness.
    Handle<Image> Picture;
    BRIM_FIELDS(Picture)
    BRIM_LOCALIZED((Picture, "PictureKey"))
};
class EmptyLabelView : public Pellik::UiView, public Pellik::ILocalizable {
public:
    // The right type, but never assigned, so this view gets past the type check and fails on the
    // empty handle.
    Handle<Text> Caption;
    BRIM_FIELDS(Caption)
    BRIM_LOCALIZED((Caption, "CaptionKey"))
};
class WrongFieldPresenter : public Pellik::UiPresenter<WrongFieldView> {};
class EmptyLabelPresenter : public Pellik::UiPresenter<EmptyLabelView> {};

// Adds the bare component and fills none of its fields. Callers pass the inactive Templates object
// as holder, so the template itself stays inactive.
template <class TView>
TView* PlainTemplate(GameObject* holder, const char* name)
{
    RectTransform* rect = UiTest::MakeRect(name, holder->GetTransform());
    return rect->GetGameObject()->AddComponent<TView>();
}

} // namespace

TEST_F(PresenterTest, AWronglyMarkedLabelStopsInitializeNamingTheViewType)
{
    struct Case {
        const char* name;
        // Deferred because container_ is replaced on each pass; the lambda reads the member when
        // it is called and so binds into the new container.
        std::function<void()> bind;
        const char* message;
        const char* viewType;
    };
    const Case cases[] = {
        {"a marked field that is no text label",
         [&] {
             DiContainerUiExtensions::BindViewPresenter<WrongFieldView, WrongFieldPresenter>(
                 *container_, PlainTemplate<WrongFieldView>(templates_, "Wrong"), canvas_);
         },
         "Localization attribute can be applied only to UI.Text, localizable: ", "WrongFieldView"},
        {"an empty marked label",
         [&] {
             DiContainerUiExtensions::BindViewPresenter<EmptyLabelView, EmptyLabelPresenter>(
                 *container_, PlainTemplate<EmptyLabelView>(templates_, "Empty"), canvas_);
         },
         "Localization attribute can be applied only to UI.Text and not null, localizable: ", "EmptyLabelView"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case gets a fresh container with the same setup as in SetUp, so bindings of the
        // previous case, whose Start failed, cannot affect this one.
        container_->Dispose();
        container_ = DiContainer::Create();
        container_->EnsureSignalBus();
        Pellik::DeclareUiSignals(*container_);
        Pellik::BindLocalization(*container_);
        tc.bind();
        try {
            container_->Start();
            ADD_FAILURE() << "Start did not fail";
        } catch (const ArgumentException& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // check; the view type may stand anywhere in the message.
            EXPECT_EQ(message.rfind(tc.message, 0), 0u) << message;
            EXPECT_NE(message.find(tc.viewType), std::string::npos) << message;
        }
    }
}

namespace {

// Derives from the plain view, so a template without a body or canvas group is enough to bind it.
class BadgeView : public Pellik::UiView {};
class BadgePresenter : public Pellik::UiPresenter<BadgeView> {};

} // namespace

TEST_F(PresenterTest, TheWindowsControllerGetsEveryPresenterInBindingOrder)
{
    GameObject* hud = GameObject::Create("Hud");
    hud->GetTransform()->SetParent(canvas_->GetTransform(), false);
    // The cast picks the form that takes a parent object instead of a canvas, so the copy lands
    // under "Hud".
    DiContainerUiExtensions::BindViewPresenter<BadgeView, BadgePresenter>(
        *container_, PlainTemplate<BadgeView>(templates_, "Badge"), static_cast<const GameObject*>(hud));
    DiContainerUiExtensions::BindViewPresenter<PanelView, PanelPresenter>(*container_, MakePanelTemplate("A"), canvas_);
    container_->BindInterfacesAndSelfTo<Pellik::WindowsController>().AsSingle().NonLazy();
    container_->Start();

    EXPECT_EQ(container_->Resolve<BadgePresenter>()->View()->GetTransform()->Parent(), hud->GetTransform());
    auto all = container_->ResolveAll<Pellik::IUiPresenter>();
    ASSERT_EQ(all.size(), 2u);
    // Both sides are compared as interface pointers. The badge was bound first, so it must come
    // first here and in the controller's hidden list.
    EXPECT_EQ(all[0], std::dynamic_pointer_cast<Pellik::IUiPresenter>(container_->Resolve<BadgePresenter>()));
    EXPECT_EQ(all[1], std::dynamic_pointer_cast<Pellik::IUiPresenter>(container_->Resolve<PanelPresenter>()));

    auto windows = container_->Resolve<Pellik::WindowsController>();
    // Null excludes nobody, and both views are shown after the start, so both are hidden.
    windows->HideAll(nullptr);
    ASSERT_EQ(windows->Hidden().size(), 2u);
    EXPECT_EQ(windows->Hidden()[0], all[0]);
}
