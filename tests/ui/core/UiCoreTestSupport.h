// A small UI scene for the UI framework's tests: an 800 x 600 canvas, a container with
// the UI signals and the texts (the repository's languages), a click sound, and a panel view whose
// template holds a marked title, a button, a button on an inactive child and a toggle.
#pragma once

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/di/DiContainer.h"
#include "engine/ui/EventData.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "modules/audio/SoundManager.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/GameSingletons.h"
#include "ui/core/DiContainerUiExtensions.h"
#include "ui/core/Localization.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/core/UiPresenter.h"
#include "ui/core/UiSignals.h"
#include "ui/core/UiView.h"

#include <memory>
#include <string>
#include <vector>

namespace UiCoreTest {

using namespace Engine;

class PanelView : public Pellik::UiViewCanvasGroup, public Pellik::ILocalizable {
public:
    Handle<Text> Title;
    Handle<Button> ButtonOk;
    Handle<Button> ButtonHidden; // on a child that starts inactive
    Handle<Toggle> ToggleMusic;

    BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, Title, ButtonOk, ButtonHidden, ToggleMusic)
    BRIM_LOCALIZED((Title, "PanelTitle"))
};

class PanelPresenter : public Pellik::UiPresenter<PanelView> {};
class OtherPanelPresenter : public Pellik::UiPresenter<PanelView> {};

// What fakes and subscriptions noted, in order; Take() gives it space-separated and starts afresh.
struct CallLog {
    std::vector<std::string> entries;
    void Note(std::string entry) { entries.push_back(std::move(entry)); }
    std::string Take()
    {
        std::string out;
        for (const auto& entry : entries) out += (out.empty() ? "" : " ") + entry;
        entries.clear();
        return out;
    }
};

// A rectangle with an image under `parent`, of the given size at the given position.
inline RectTransform* MakeBox(const std::string& name, Transform* parent, Vector2 size = {100, 40},
                              Vector2 position = {})
{
    RectTransform* rect = UiTest::MakeRect(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, size, position});
    rect->GetGameObject()->AddComponent<Image>();
    return rect;
}

inline Button* MakeButton(const std::string& name, Transform* parent, Vector2 position = {})
{
    return MakeBox(name, parent, {100, 40}, position)->GetGameObject()->AddComponent<Button>();
}

inline Text* MakeLabel(const std::string& name, Transform* parent, std::string text = {})
{
    RectTransform* rect = UiTest::MakeRect(name, parent);
    Text* label = rect->GetGameObject()->AddComponent<Text>();
    label->text = std::move(text);
    return label;
}

// A click as the event system delivers it to the object.
inline void Click(Component* target)
{
    PointerEventData data;
    ExecuteEvents::Execute(target->GetGameObject(), data, ExecuteEvents::pointerClickHandler);
}

class UiCoreTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        BrimTest::ResetGameSingletons();
        Corvel::AutoSingleton<Modules::Audio::SoundManager>::ResetForTests();
        auto click = std::make_shared<Modules::Audio::SoundConfig>();
        click->clip = AudioClip::Create("button_click", 4410, 1, 44100);
        Modules::Audio::SoundManager::Instance()->AddSound("button_click", click, false, -1);

        canvas_ = UiTest::MakeCanvas("Canvas", 800, 600);
        templates_ = GameObject::Create("Templates");
        templates_->SetActive(false);
        container_ = DiContainer::Create();
        container_->EnsureSignalBus();
        Pellik::DeclareUiSignals(*container_);
        Pellik::BindLocalization(*container_);
    }
    void TearDown() override
    {
        container_->Dispose();
        BrimTest::ResetGameSingletons();
        BrimTest::EngineTest::TearDown();
    }

    SignalBus& Bus() { return *container_->LocalSignalBus(); }

    // The panel template, inactive-parented so it never runs: a canvas-group view with a
    // title, a button, a button on an inactive child and a toggle.
    PanelView* MakePanelTemplate(const std::string& name = "Panel", bool withBody = true)
    {
        RectTransform* root = UiTest::MakeRect(name, templates_->GetTransform(), {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {}});
        GameObject* go = root->GetGameObject();
        auto* view = go->AddComponent<PanelView>();
        view->CanvasGroup = go->AddComponent<CanvasGroup>();
        if (withBody) view->Body = MakeBox("Body", root, {400, 300})->GetGameObject()->GetComponent<RectTransform>();
        view->Title = MakeLabel("Title", root, "-");
        view->ButtonOk = MakeButton("ButtonOk", root, {0, -100});
        RectTransform* more = UiTest::MakeRect("More", root);
        more->GetGameObject()->SetActive(false);
        view->ButtonHidden = MakeButton("ButtonHidden", more);
        RectTransform* toggleRect = MakeBox("ToggleMusic", root, {40, 40}, {200, 0});
        view->ToggleMusic = toggleRect->GetGameObject()->AddComponent<Toggle>();
        return view;
    }

    // The click sounds played so far.
    static int ClickSounds()
    {
        int count = 0;
        for (Transform* child : Modules::Audio::SoundManager::Instance()->GetTransform()->Children())
            if (child->GetGameObject()->Name() == "button_click") ++count;
        return count;
    }

    Canvas* canvas_ = nullptr;
    GameObject* templates_ = nullptr;
    std::shared_ptr<DiContainer> container_;
};

} // namespace UiCoreTest
