// The text contracts until the language tables come: the key stand-ins, the walk over
// marked labels, the duration text, and language names.
#include "engine/log/LogCapture.h"
#include "tests/ui/core/UiCoreTestSupport.h"
#include "ui/core/PopupUiInstaller.h"

#include <gtest/gtest.h>

using namespace UiCoreTest;

namespace {

class LocalizationTest : public UiCoreTest::UiCoreTest {};

} // namespace

TEST(LocalizationStandInTest, EveryKeyAnswersWithItself)
{
    Pellik::KeyLocalizationProvider provider;
    EXPECT_EQ(provider.Get("PopUpInfoCaption"), "PopUpInfoCaption");
    EXPECT_EQ(provider.Get("Card_{0}", Pellik::LocalizationArgs(std::vector<Pellik::LocalizationArg>{std::int64_t{3}})),
              "Card_{0}");
    EXPECT_FALSE(provider.HasKey("PopUpInfoCaption"));
    EXPECT_EQ(provider.GetCurrentLanguage(), SystemLanguage::English);
    EXPECT_EQ(provider.GetAvailableLanguages(), std::vector<SystemLanguage>{SystemLanguage::English});

    std::vector<SystemLanguage> changes;
    auto subscription = provider.OnChangeLanguage()->Subscribe([&](SystemLanguage l) { changes.push_back(l); });
    LogCapture capture;
    provider.ChangeLanguage(SystemLanguage::Russian);
    EXPECT_TRUE(capture.Contains(LogType::Error,
                                 "LocalizationProvider ChangeLanguage Localization not found for language = Russian"));
    provider.ChangeLanguage(SystemLanguage::English);
    EXPECT_EQ(changes, std::vector<SystemLanguage>{SystemLanguage::English});
    subscription->Dispose();
}

TEST(LocalizationStandInTest, DurationsShowTheirTwoLargestParts)
{
    Pellik::KeyLocalizationProvider provider;
    struct Case {
        TimeSpan span;
        const char* text;
    };
    const Case cases[] = {
        {TimeSpan(1, 2, 3, 0), "1timeDay 2timeHour"},
        {TimeSpan(0, 2, 5, 9), " 2timeHour 5timeMin"},
        {TimeSpan(0, 0, 4, 7), " 4timeMin 7timeSeconds"},
        {TimeSpan(3, 0, 0, 59), "3timeDay"},
        {TimeSpan(0, 0, 0, 1), " 1timeSeconds"},
        {TimeSpan::Zero(), ""},
        {TimeSpan(0, 0, -5, 0), ""},
    };
    for (const auto& tc : cases) EXPECT_EQ(provider.GetTime(tc.span), tc.text);
}

TEST(SystemLanguageTest, NamesAndNumbersReadBothWays)
{
    EXPECT_EQ(ToString(SystemLanguage::English), "English");
    EXPECT_EQ(ToString(SystemLanguage::ChineseTraditional), "ChineseTraditional");
    EXPECT_EQ(ToString(static_cast<SystemLanguage>(77)), "77");
    struct Case {
        const char* text;
        std::optional<SystemLanguage> language;
    };
    const Case cases[] = {
        {"English", SystemLanguage::English}, {"10", SystemLanguage::English},   {"Unknown", SystemLanguage::Unknown},
        {"0", SystemLanguage::Afrikaans},     {"english", std::nullopt},          {"43", std::nullopt},
        {"-1", std::nullopt},                 {"", std::nullopt},                 {" Russian", std::nullopt},
    };
    for (const auto& tc : cases) EXPECT_EQ(ParseSystemLanguage(tc.text), tc.language) << tc.text;
}

TEST_F(LocalizationTest, TheMarkedLabelsAreWalkedInOrderAndTheSetterFillsThem)
{
    PanelView* view = Instantiate(MakePanelTemplate(), canvas_->GetTransform());
    std::vector<std::string> keys;
    Pellik::ForEachLocalizedLabel(*view, [&](Text& label, const Pellik::LocalizationAttribute& attribute) {
        EXPECT_EQ(&label, view->Title.Get());
        keys.push_back(attribute.Value);
    });
    EXPECT_EQ(keys, std::vector<std::string>{"PanelTitle"});

    auto setter = container_->Resolve<Pellik::ILocalizationSetter>();
    setter->InitLocalizable(*view);
    EXPECT_EQ(view->Title->text, "PanelTitle");
    setter->Remove(*view);
    setter->Clear();
    EXPECT_EQ(view->Title->text, "PanelTitle");
}

TEST_F(LocalizationTest, ThePopupInstallerBindsAFactoryOfConfirmWindows)
{
    // The confirm template: a canvas-group view with its texts and buttons.
    RectTransform* root = UiTest::MakeRect("Confirm", templates_->GetTransform());
    auto* confirm = root->GetGameObject()->AddComponent<Pellik::UiViewPopupsConfirm>();
    confirm->Body = MakeBox("Body", root)->GetGameObject()->GetComponent<RectTransform>();
    confirm->CanvasGroup = root->GetGameObject()->AddComponent<CanvasGroup>();
    confirm->ButtonOk = MakeButton("ButtonOk", root);

    GameObject* context = GameObject::Create("ProjectContext");
    auto* installer = context->AddComponent<Pellik::PopupUiInstaller>();
    installer->CanvasPopupUi = UiTest::MakeCanvas("CanvasPopupUi", 800, 600);
    installer->UiViewPopupsConfirm = confirm;
    LogCapture capture;
    container_->Install(*installer);
    EXPECT_TRUE(capture.Contains(LogType::Log, "[ModalUiInstaller] InstallBindings"));

    auto factory = container_->Resolve<Pellik::UiViewPopupsConfirm::Factory>();
    auto first = factory->Create();
    auto second = factory->Create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first.get(), confirm);
    EXPECT_NE(first->ButtonOk.Get(), confirm->ButtonOk.Get());
    EXPECT_EQ(first->ButtonOk->GetTransform()->Parent(), first->GetTransform());

    // A template without its fade parts is refused when it is bound.
    auto other = DiContainer::Create();
    confirm->Body = nullptr;
    try {
        other->Install(*installer);
        ADD_FAILURE() << "Install did not fail";
    } catch (const DiException& e) {
        EXPECT_NE(std::string(e.what()).find("'Confirm' has no Body"), std::string::npos) << e.what();
    }
}
