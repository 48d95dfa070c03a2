// Camera presets: the alias rule of a recorded preset, the storage of the repository's
// content, and the camera-utilities view over a scene's cameras (the size and distance
// sliders, the preset list, applying a preset and the checked indices).
#include "devtools/uamenu/CameraPresets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/types/Exceptions.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

using namespace Modules::UaMenu;
using Engine::Vector3;

namespace {

// Fixture that builds scene cameras and a fully wired view, and edits the preset storage directly.
// The order within a test matters: presets go into the storage before MakeView, because the preset
// list is already filled when MakeView returns.
class CameraPresetsTest : public BrimTest::EngineTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the storage is requested only once the test engine is
        // prepared.
        BrimTest::EngineTest::SetUp();
        storage = StaticCameraPresetsStorage::Instance();
    }
    // Replaces the stored presets with one per alias. Only the alias differs between them; every
    // preset is perspective with a size of 60, so tests built on this can check names and order
    // but not camera values.
    void Store(const std::vector<std::string>& aliases)
    {
        storage->cameraPresets.clear();
        for (const auto& alias : aliases) storage->cameraPresets.push_back(CameraPreset{{}, {}, false, 60.0f, alias});
    }
    Engine::Camera* MakeCamera(const std::string& name, bool orthographic, const Vector3& at)
    {
        Engine::GameObject* object = Engine::GameObject::Create(name);
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->orthographic = orthographic;
        object->GetTransform()->SetPosition(at);
        return camera;
    }
    // Creates a child object of the parent carrying one component of type C and returns that
    // component, so each control has its own object that can be shown or hidden separately.
    template <class C>
    C* Control(const char* name, Engine::Transform* parent)
    {
        return Engine::GameObject::CreateWithTransform<Engine::Transform>(name, parent)->AddComponent<C>();
    }
    // The view with its eight controls, as its template sets them.
    UICameraUtilsWidget* MakeView()
    {
        Engine::GameObject* root = Engine::GameObject::Create("CameraUtils");
        auto* view = root->AddComponent<UICameraUtilsWidget>();
        Engine::Transform* at = root->GetTransform();
        view->cameraDropdown = Engine::Handle<Engine::Dropdown>(Control<Engine::Dropdown>("Cameras", at));
        view->enumerateCamerasButton = Engine::Handle<Engine::Button>(Control<Engine::Button>("Enumerate", at));
        view->presetsDropdown = Engine::Handle<Engine::Dropdown>(Control<Engine::Dropdown>("Presets", at));
        view->applyPresetButton = Engine::Handle<Engine::Button>(Control<Engine::Button>("Apply", at));
        auto* size = Control<Engine::Slider>("Size", at);
        // The maximum has to cover the fields of view passed through this slider, such as 50 and
        // 70.
        size->SetMaxValue(180.0f);
        view->cameraSizeSlider = Engine::Handle<Engine::Slider>(size);
        auto* distance = Control<Engine::Slider>("Distance", at);
        // The range spans zero because the distance is signed: 0 is the place where the camera was
        // picked, and either direction along its forward axis is reachable.
        distance->SetMinValue(-50.0f);
        distance->SetMaxValue(50.0f);
        view->cameraDistanceSlider = Engine::Handle<Engine::Slider>(distance);
        view->sizeLabel = Engine::Handle<Engine::Text>(Control<Engine::Text>("SizeLabel", at));
        view->distanceLabel = Engine::Handle<Engine::Text>(Control<Engine::Text>("DistanceLabel", at));
        // Init runs last, once all eight handles are set, so that it finds every control it works
        // with.
        view->Init();
        return view;
    }
    // Reads the object's own active flag, so a control counts as hidden only when it was itself
    // switched off, not because of a parent.
    static bool Shown(const Engine::Component* control) { return control->GetGameObject()->ActiveSelf(); }
    std::vector<std::string> Options(const Engine::Dropdown* dropdown) const
    {
        std::vector<std::string> out;
        for (const auto& option : dropdown->options) out.push_back(option.text);
        return out;
    }

    // The same instance that Instance() returns, so presets written here are the ones the recorder
    // and the view see.
    std::shared_ptr<StaticCameraPresetsStorage> storage;
};

} // namespace

TEST_F(CameraPresetsTest, AnAliasAlreadyStoredGetsTheNumberAfterTheLastCharacterOfTheAliasItMet)
{
    struct Case {
        std::vector<std::string> stored;
        std::string alias;
        std::string expected;
    };
    // The stored order decides the result. With "Top" then "Top 1", the new "Top" becomes "Top 1"
    // at the first entry and "Top 2" at the second. "Side9" keeps its digit and gains a separate
    // number, 9 + 1. An empty alias stays empty, and "top" does not clash with "Top" because case
    // counts.
    const std::vector<Case> cases{
        {{"Top 1", "Top"}, "Top", "Top 1"}, // walked once: an earlier alias can come back
        {{"Top"}, "Top", "Top 1"},
        {{"Top", "Top 1"}, "Top", "Top 2"},
        {{"Side9"}, "Side9", "Side9 10"},
        {{"Top", "Top 1"}, "", ""},
        {{}, "Top", "Top"},
        {{"top"}, "Top", "Top"},
    };
    for (const Case& c : cases) {
        Store(c.stored);
        EXPECT_EQ(StaticCameraPresets::MakeUniqueNonEmptyAlias(c.alias), c.expected) << c.alias << " over " << c.stored.size();
    }
}

TEST_F(CameraPresetsTest, SavingRecordsTheCameraOfItsObjectAndTheStorageComesFromTheContent)
{
    ASSERT_EQ(storage->cameraPresets.size(), 2u) << "the repository's example";
    EXPECT_EQ(storage->cameraPresets[0].alias, "Top");
    EXPECT_TRUE(storage->cameraPresets[1].isOrthographic);
    EXPECT_EQ(StaticCameraPresetsStorage::Instance(), storage) << "cached";

    Engine::Camera* camera = MakeCamera("Cam", true, {1, 2, 3});
    camera->orthographicSize = 7.5f;
    camera->GetTransform()->SetEulerAngles({30, 45, 0});
    auto* recorder = camera->GetGameObject()->AddComponent<StaticCameraPresets>();
    int saved = 0;
    // The callback is set before Save and counts its calls, so the later check proves one
    // notification for one recorded preset.
    recorder->OnPresetSaved = [&] { ++saved; };
    recorder->aliasEditor = "Top";
    recorder->Save();
    ASSERT_EQ(storage->cameraPresets.size(), 3u);
    // This reference points into the vector and stays valid only until the vector grows, so it is
    // read in full before the next Save.
    const CameraPreset& preset = storage->cameraPresets.back();
    EXPECT_EQ(preset.alias, "Top 1");
    EXPECT_EQ(preset.position, Vector3(1, 2, 3));
    EXPECT_EQ(preset.rotation, Vector3(30, 45, 0));
    EXPECT_TRUE(preset.isOrthographic);
    EXPECT_FLOAT_EQ(preset.cameraSize, 7.5f);
    EXPECT_EQ(saved, 1);

    auto* lonely = Engine::GameObject::Create("NoCamera")->AddComponent<StaticCameraPresets>();
    lonely->Save();
    EXPECT_EQ(storage->cameraPresets.size(), 3u) << "an object without a camera records nothing";
}

TEST_F(CameraPresetsTest, TheViewListsTheCamerasAndPresetsAndItsSlidersSizeAndMoveThePickedCamera)
{
    Store({"", "", "Low"});
    Engine::Camera* perspective = MakeCamera("Perspective", false, {0, 10, -10});
    perspective->fieldOfView = 50.0f;
    Engine::Camera* orthographic = MakeCamera("Orthographic", true, {5, 5, 5});
    orthographic->orthographicSize = 8.0f;
    UICameraUtilsWidget* view = MakeView();
    EXPECT_FALSE(Shown(view->presetsDropdown.Get()));
    EXPECT_FALSE(Shown(view->cameraSizeSlider.Get()));
    // An empty alias is shown by its position counted from one, while "Low" in third place keeps
    // its own name. The list is filled even though its control is still hidden.
    EXPECT_EQ(Options(view->presetsDropdown.Get()), (std::vector<std::string>{"Preset #1", "Preset #2", "Low"}));

    view->enumerateCamerasButton->Press();
    EXPECT_EQ(Options(view->cameraDropdown.Get()), (std::vector<std::string>{"Perspective", "Orthographic"}));
    // Enumerating also picks the first camera, which is why the sliders appear and take its values
    // without a dropdown change.
    EXPECT_EQ(view->selectedCamera, 0);
    EXPECT_TRUE(Shown(view->cameraSizeSlider.Get()));
    EXPECT_TRUE(Shown(view->applyPresetButton.Get()));
    EXPECT_FLOAT_EQ(view->cameraSizeSlider->Value(), 50.0f);
    EXPECT_EQ(view->sizeLabel->text, "50.0");
    EXPECT_EQ(view->distanceLabel->text, "0");

    view->cameraSizeSlider->SetValue(70.0f);
    EXPECT_FLOAT_EQ(perspective->fieldOfView, 70.0f) << "a perspective camera's field of view";
    EXPECT_EQ(view->sizeLabel->text, "70.0");
    // The direction is taken before the move. For a forward of (0, 0, 1), a distance of 4 leads
    // from (0, 10, -10) to (0, 10, -6).
    const Vector3 forward = perspective->GetTransform()->Forward();
    view->cameraDistanceSlider->SetValue(4.0f);
    EXPECT_EQ(perspective->GetTransform()->Position(), Vector3(0, 10, -10) + forward * 4.0f);
    EXPECT_EQ(view->distanceLabel->text, "4.0");
    // Distances are measured from the picked place and do not add up: a relative move by 0 would
    // leave the camera at distance 4.
    view->cameraDistanceSlider->SetValue(0.0f);
    EXPECT_EQ(perspective->GetTransform()->Position(), Vector3(0, 10, -10)) << "0 is back where it was picked";

    view->cameraDropdown->SetValue(1);
    EXPECT_EQ(view->selectedCamera, 1);
    EXPECT_FLOAT_EQ(view->cameraSizeSlider->Value(), 8.0f);
    view->cameraSizeSlider->SetValue(12.0f);
    EXPECT_FLOAT_EQ(orthographic->orthographicSize, 12.0f) << "an orthographic camera's size";
    // Picking the second camera loaded 8 into the shared slider and then 12 was set; neither value
    // may reach the camera picked before.
    EXPECT_FLOAT_EQ(perspective->fieldOfView, 70.0f);
}

TEST_F(CameraPresetsTest, APresetIsAppliedOnlyOnceOneIsPickedAndADistanceStartsAgainFromThePickedPlace)
{
    storage->cameraPresets = {CameraPreset{{1, 2, 3}, {45, 30, 0}, true, 4.0f, "Down"},
                              CameraPreset{{0, 0, -20}, {0, 0, 0}, false, 35.0f, "Back"}};
    Engine::Camera* camera = MakeCamera("Main", false, {0, 10, 0});
    UICameraUtilsWidget* view = MakeView();
    EXPECT_THROW(view->OnApplyPreset(), Engine::ArgumentOutOfRangeException) << "no camera and no preset picked";
    view->OnEnumerateCamerasClick();
    EXPECT_THROW(view->OnApplyPreset(), Engine::ArgumentOutOfRangeException) << "no preset picked";
    // Two presets are stored, so 2 is the first index out of range.
    EXPECT_THROW(view->ApplyPreset(2), Engine::ArgumentOutOfRangeException) << "past the end";
    // A rejected index must leave the camera unchanged, so the check has to precede any write to
    // it.
    EXPECT_FALSE(camera->orthographic);
    EXPECT_EQ(camera->GetTransform()->Position(), Vector3(0, 10, 0)) << "the camera is not touched";
    EXPECT_THROW(view->OnCameraChanged(5), Engine::ArgumentOutOfRangeException);

    // Going through 1 makes the step to 0 a real change of value, which a dropdown already resting
    // at 0 would not report.
    view->presetsDropdown->SetValue(1);
    view->presetsDropdown->SetValue(0);
    EXPECT_EQ(view->selectedPreset, 0);
    view->applyPresetButton->Press();
    EXPECT_TRUE(camera->orthographic);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 4.0f);
    EXPECT_EQ(camera->GetTransform()->Position(), Vector3(1, 2, 3));
    EXPECT_EQ(camera->GetTransform()->EulerAngles(), Vector3(45, 30, 0));

    view->cameraDistanceSlider->SetValue(2.0f);
    // The base is the picked place (0, 10, 0), but the direction is the one the preset's rotation
    // gave the camera.
    EXPECT_EQ(camera->GetTransform()->Position(), Vector3(0, 10, 0) + camera->GetTransform()->Forward() * 2.0f)
        << "from where the camera was picked, not the preset's place";
}

TEST_F(CameraPresetsTest, NoCamerasHideTheCameraListAndNoPresetsHideThePresetControls)
{
    storage->cameraPresets.clear();
    UICameraUtilsWidget* view = MakeView();
    view->enumerateCamerasButton->Press();
    EXPECT_FALSE(Shown(view->cameraDropdown.Get()));
    // -1 stands for no picked camera.
    EXPECT_EQ(view->selectedCamera, -1);

    MakeCamera("Late", false, {});
    // The camera created after the first enumeration is listed only once the button is pressed
    // again.
    view->enumerateCamerasButton->Press();
    EXPECT_TRUE(Shown(view->cameraDropdown.Get()));
    EXPECT_TRUE(Shown(view->cameraSizeSlider.Get()));
    EXPECT_FALSE(Shown(view->presetsDropdown.Get())) << "an empty storage";
    EXPECT_FALSE(Shown(view->applyPresetButton.Get()));
    EXPECT_TRUE(view->presetsDropdown->options.empty());

    // A preset saved while the view is open is listed when a camera is picked again.
    storage->cameraPresets.push_back(CameraPreset{});
    // Called directly with the index already selected, since the refresh of the preset list must
    // not depend on a different camera being chosen.
    view->OnCameraChanged(0);
    EXPECT_TRUE(Shown(view->presetsDropdown.Get()));
    EXPECT_EQ(Options(view->presetsDropdown.Get()), (std::vector<std::string>{"Preset #1"}));

    Engine::Destroy(view->GetGameObject());
    // Runs a step after the destroy request, so the view's removal is processed inside this test.
    Engine::Runtime::Step();
}
