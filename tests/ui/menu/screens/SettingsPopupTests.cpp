// The settings popup over its content template: the hold on player input while shown,
// the switches as the sound service has them, and the toggles' round trip.
#include "engine/core/Transform.h"
#include "framework/startup/Services.h"
#include "framework/storage/StatisticsManager.h"
#include "game/services/core/ISoundService.h"
#include "tests/ui/menu/screens/CardScreensFixture.h"

using namespace CardScreensTest;
using Brimrock::Ui::UiViewPopupSettings;
using Brimrock::Ui::UiViewPopupSettingsPresenter;

namespace {

// The fixture runs the popup through the container as the game would: the view and its presenter
// are bound under the test canvas, the container is started, and then the presenter is resolved.
// Both tests act through the presenter and read the result from the view, the sound service or the
// list of sent events that Take returns.
class SettingsPopup : public CardScreensTestBase {
protected:
    void SetUp() override
    {
        CardScreensTestBase::SetUp();
        // The binding has to be in place before Start and Resolve, since the presenter that
        // Resolve returns is the one bound here.
        Bind<UiViewPopupSettings, UiViewPopupSettingsPresenter>("Prefabs/Ui/UiViewPopupSettings", canvas);
        container->Start();
        popup = container->Resolve<UiViewPopupSettingsPresenter>();
        // An assertion, not an expectation: the tests dereference the view's parts, so a template
        // with a part missing has to stop here.
        ASSERT_EQ(popup->View()->MissingParts(), "");
        sound = Services::ServicesHub::Instance().SoundService();
    }
    UiViewPopupSettings& View() { return *popup->View(); }

    std::shared_ptr<UiViewPopupSettingsPresenter> popup;
    std::shared_ptr<Services::ISoundService> sound;
};

} // namespace

TEST_F(SettingsPopup, ShownItHoldsPlayerInputAndEitherCloseButtonReleasesIt)
{
    EXPECT_EQ(Take(), "") << "the start-up hide sends nothing";
    EXPECT_FALSE(popup->IsShow());
    // Pointers to members let one loop body press both buttons. The same popup is used twice, so
    // the second pass also shows that it opens again after a close.
    for (auto close : {&UiViewPopupSettings::ButtonClose, &UiViewPopupSettings::ButtonCrossClose}) {
        // This sibling is added after the popup and so becomes the canvas's last child. The popup
        // can be last again only if Show moves it there.
        GameObject* later = UiTest::MakeRect("Later", canvas->GetTransform())->GetGameObject();
        popup->Show();
        EXPECT_EQ(Take(), "input off");
        Transform* root = canvas->GetTransform();
        EXPECT_EQ(root->GetChild(root->ChildCount() - 1), popup->View()->GetTransform());
        EXPECT_NE(root->GetChild(root->ChildCount() - 1), later->GetTransform());
        Click((View().*close).Get());
        EXPECT_FALSE(popup->IsShow());
        EXPECT_EQ(Take(), "input on");
    }
}

TEST_F(SettingsPopup, TheTogglesShowTheSwitchesAndTwoTapsRestoreThem)
{
    auto statistics = std::make_shared<Corvel::StatisticsManager>();
    Modules::General::Services::CreateServiceSingleton<Modules::General::IStatisticsManager, Corvel::StatisticsManager>(
        statistics);
    // Music and sound get opposite values, so a toggle wired to the wrong switch would show up.
    sound->SetIsMusicEnabled(false);
    sound->SetIsSoundEnabled(true);
    statistics->SetIsMusicEnabled(false);
    popup->Show();
    EXPECT_FALSE(View().ButtonMusic->enabledObject->ActiveSelf());
    EXPECT_TRUE(View().ButtonMusic->disabledObject->ActiveSelf());
    EXPECT_TRUE(View().ButtonSound->enabledObject->ActiveSelf());
    EXPECT_FALSE(View().ButtonSound->disabledObject->ActiveSelf());

    // A tap has to change the sound service and the stored statistics together, and the button has
    // to redraw from the new value without the popup being shown again.
    Click(View().ButtonMusic->MainButton());
    EXPECT_TRUE(sound->IsMusicEnabled());
    EXPECT_TRUE(statistics->IsMusicEnabled());
    EXPECT_TRUE(View().ButtonMusic->enabledObject->ActiveSelf());
    Click(View().ButtonMusic->MainButton());
    EXPECT_FALSE(sound->IsMusicEnabled());
    EXPECT_FALSE(statistics->IsMusicEnabled());
    EXPECT_FALSE(View().ButtonMusic->enabledObject->ActiveSelf());
    EXPECT_TRUE(View().ButtonMusic->disabledObject->ActiveSelf());
    EXPECT_TRUE(sound->IsSoundEnabled()) << "the sound switch stays";
}
