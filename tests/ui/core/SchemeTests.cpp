// UI schemes and the windows controller, over presenters that record what they are asked.
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/UiSchemeBuilder.h"
#include "ui/core/WindowsController.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;

namespace {

// Records every call as "<name>.<call>" into a shared log; shown state is a flag.
class FakePresenter : public Object, public Pellik::IUiPresenter {
public:
    FakePresenter(std::string name, CallLog& log) : name_(std::move(name)), log_(&log) {}

    // No stream is offered, so the code under test here cannot depend on a presenter's own
    // notifications.
    ObservablePtr<Pellik::UiPresenter<>*> OnShow() override { return nullptr; }
    ObservablePtr<Pellik::UiPresenter<>*> OnHide() override { return nullptr; }
    void Show() override {
        Note("Show");
        shown = true;
    }
    // The callback is dropped without being called; the fake counts as shown at once.
    void ShowWithAnimation(Pellik::UiCallback) override {
        Note("ShowAnimated");
        shown = true;
    }
    void Hide() override {
        Note("Hide");
        shown = false;
    }
    void HideWithAnimation(Pellik::UiCallback) override {
        Note("HideAnimated");
        shown = false;
    }
    bool IsShow() override { return shown; }
    void Lock(bool value) override { Note(value ? "Lock" : "Unlock"); }
    Pellik::UiView* GetUiView() override { return view.Get(); }

    // Public so that a test can set the state directly, without leaving an entry in the log as
    // Show and Hide would.
    bool shown = true;
    Handle<Pellik::UiView> view;

private:
    void Note(const char* call) { log_->Note(name_ + "." + call); }
    std::string name_;
    CallLog* log_;
};

// The fakes differ only in type, because bindings and scheme entries are looked up by type.
struct PresenterA : FakePresenter {
    using FakePresenter::FakePresenter;
};
struct PresenterB : FakePresenter {
    using FakePresenter::FakePresenter;
};
struct PresenterOther : FakePresenter {
    using FakePresenter::FakePresenter;
};

// A, B, A: the duplicate the game's schemes could make by mistake.
class SchemeWithDuplicate : public Pellik::UiSchemeBuilder {
public:
    void Initialize() override
    {
        AddPresenter<PresenterA>();
        AddPresenter<PresenterB>();
        AddPresenter<PresenterA>();
    }
};
class SchemeAB : public Pellik::UiSchemeBuilder {
public:
    void Initialize() override
    {
        AddPresenter<PresenterA>();
        AddPresenter<PresenterB>();
    }
};

class SchemeTest : public UiCoreTest::UiCoreTest {
protected:
    void SetUp() override
    {
        // Comes first because it creates the container that the bindings below go into.
        UiCoreTest::UiCoreTest::SetUp();
        a_ = std::make_shared<PresenterA>("A", log_);
        b_ = std::make_shared<PresenterB>("B", log_);
        other_ = std::make_shared<PresenterOther>("Other", log_);
        // Bound under two types: the concrete one for the schemes, the interface for the windows
        // controller. The order A, B, Other is also the order in which the controller hides them.
        container_->Bind<PresenterA, Pellik::IUiPresenter>().FromInstance(a_);
        container_->Bind<PresenterB, Pellik::IUiPresenter>().FromInstance(b_);
        container_->Bind<PresenterOther, Pellik::IUiPresenter>().FromInstance(other_);
    }

    // Binds the scheme and the controller before starting, then clears the log so that a test sees
    // only its own calls.
    template <class TScheme>
    std::shared_ptr<TScheme> StartWith()
    {
        container_->BindInterfacesAndSelfTo<TScheme>().AsSingle().NonLazy();
        container_->BindInterfacesAndSelfTo<Pellik::WindowsController>().AsSingle().NonLazy();
        container_->Start();
        log_.entries.clear();
        return container_->Resolve<TScheme>();
    }

    std::string Log() { return log_.Take(); }

    // Declared before the presenters, which keep a pointer to it, so it is destroyed after them.
    CallLog log_;
    std::shared_ptr<PresenterA> a_;
    std::shared_ptr<PresenterB> b_;
    std::shared_ptr<PresenterOther> other_;
};

} // namespace

TEST_F(SchemeTest, GroupCallsGoToEveryEntryInOrderAndHideSkipsHiddenOnes)
{
    auto scheme = StartWith<SchemeWithDuplicate>();
    ASSERT_EQ(scheme->GetPresenters().size(), 3u);

    // The fakes start out shown and are still asked, and A is asked once per entry: unlike Hide,
    // Show does not look at the current state.
    scheme->Show(false);
    EXPECT_EQ(Log(), "A.Show B.Show A.Show");
    scheme->Show(true);
    EXPECT_EQ(Log(), "A.ShowAnimated B.ShowAnimated A.ShowAnimated");
    scheme->Hide(false);
    EXPECT_EQ(Log(), "A.Hide B.Hide"); // A's second entry is hidden by then
    scheme->Hide(false);
    EXPECT_EQ(Log(), "");
    scheme->Show(false);
    Log();
    scheme->Hide(true);
    EXPECT_EQ(Log(), "A.HideAnimated B.HideAnimated");

    scheme->Lock();
    EXPECT_EQ(Log(), "A.Lock B.Lock A.Lock");
    scheme->UnLock();
    EXPECT_EQ(Log(), "A.Unlock B.Unlock A.Unlock");
    // Addressed singly, A gets one call although it has two entries.
    scheme->LockPresenter(a_.get());
    scheme->UnlockPresenter(a_.get());
    // Not an entry of this scheme, so the request is ignored and leaves nothing in the log.
    scheme->LockPresenter(other_.get());
    EXPECT_EQ(Log(), "A.Lock A.Unlock");
}

TEST_F(SchemeTest, SinglePresenterCallsReachPresentersOfOtherSchemes)
{
    auto scheme = StartWith<SchemeAB>();
    // This scheme holds only A and B; the calls below still reach Other because it is bound in the
    // container.
    other_->shown = false;
    scheme->ShowPresenter<PresenterOther>(false);
    scheme->HidePresenter<PresenterOther>(true);
    scheme->HidePresenter<PresenterOther>(false); // hidden already: asked anyway
    scheme->ShowPresenter<PresenterOther>(true);
    EXPECT_EQ(Log(), "Other.Show Other.HideAnimated Other.Hide Other.ShowAnimated");
    EXPECT_EQ(scheme->GetPresenter<PresenterOther>(true), other_);
}

TEST_F(SchemeTest, SiblingRecordsSeeTheMovesBeforeThemAndRestoreReplaysThemInListOrder)
{
    GameObject* parent = GameObject::Create("Parent");
    auto viewUnder = [parent](const char* name) {
        GameObject* go = GameObject::Create(name);
        go->GetTransform()->SetParent(parent->GetTransform(), false);
        return go->AddComponent<Pellik::UiView>();
    };
    a_->view = viewUnder("A");
    b_->view = viewUnder("B");
    viewUnder("other");
    auto order = [parent] {
        std::string out;
        for (Transform* child : parent->GetTransform()->Children()) out += (out.empty() ? "" : " ") + child->Name();
        return out;
    };
    auto scheme = StartWith<SchemeAB>();

    // From "A B other", A is recorded at 0 and moved last, giving "B other A". B is then also at 0
    // and is recorded there, giving "other A B".
    scheme->SetAsLastSibling();
    EXPECT_EQ(order(), "other A B");
    // Both records are 0: A goes to the front, then B goes in front of it, so the result is not
    // the starting order.
    scheme->RestoreSibling();
    EXPECT_EQ(order(), "B A other");
    scheme->RestoreSibling(); // the records stay
    EXPECT_EQ(order(), "B A other");

    scheme->SetAsFirstSibling(); // B A other: A at 1 goes first, then B at 1 goes first
    EXPECT_EQ(order(), "B A other");
    // Both were recorded at 1. From "B A other", A already stands at 1, then B moves to 1, which
    // gives "A B other".
    scheme->RestoreSibling();
    EXPECT_EQ(order(), "A B other");
}

TEST_F(SchemeTest, WindowsControllerHidesWhatIsShownAndRestoresItInOrder)
{
    // The controller works on the bound presenters, not on the scheme's entries, so Other is
    // hidden as well.
    StartWith<SchemeAB>();
    auto windows = container_->Resolve<Pellik::WindowsController>();
    struct Case {
        const char* name;
        Pellik::IUiPresenter* exclude;
        // Whether B is shown when the case begins; A and Other always are.
        bool bShown;
        const char* hides;
        const char* restores;
    };
    const Case cases[] = {
        {"all", nullptr, true, "A.Hide B.Hide Other.Hide", "A.Show B.Show Other.Show"},
        {"all but A", a_.get(), true, "B.Hide Other.Hide", "B.Show Other.Show"},
        {"hidden ones stay out", nullptr, false, "A.Hide Other.Hide", "A.Show Other.Show"},
        {"an excluded hidden one stays hidden", b_.get(), false, "A.Hide Other.Hide", "A.Show Other.Show"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        a_->shown = other_->shown = true;
        b_->shown = tc.bShown;
        Log();
        windows->HideAll(tc.exclude);
        EXPECT_EQ(Log(), tc.hides);
        windows->RestoreHidden();
        EXPECT_EQ(Log(), tc.restores);
        // The first restore emptied the list, so a second one does nothing, and the next case can
        // use the same controller.
        windows->RestoreHidden();
        EXPECT_EQ(Log(), "");
    }
}

TEST_F(SchemeTest, WindowsControllerAnswersTheUiSignals)
{
    StartWith<SchemeAB>();
    // The signal's presenter is the one to leave shown, so only A and Other go on the hidden list.
    Bus().Fire(Pellik::SignalHideAllUi{b_});
    EXPECT_EQ(Log(), "A.Hide Other.Hide");
    // A second hide-all before a restore adds what was shown again meanwhile.
    a_->Show();
    // Excludes nobody: A and B are shown and get hidden, while Other is still hidden and is
    // skipped. The list is now A, Other, A, B, so the restore shows A twice.
    Bus().Fire(Pellik::SignalHideAllUi{});
    Bus().Fire<Pellik::SignalRestoreHiddenUi>();
    EXPECT_EQ(Log(), "A.Show A.Hide B.Hide A.Show Other.Show A.Show B.Show");

    container_->Dispose();
    // After disposal the container may return no bus at all or a disposed one; either is accepted.
    auto bus = container_->LocalSignalBus();
    EXPECT_TRUE(bus == nullptr || bus->IsDisposed());
}
