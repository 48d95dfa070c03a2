// The ad simulator's screen: one canvas with a placeholder banner and a full-screen
// placeholder that names the ad kind and the placement and counts the ad's duration down.
// The close button or a module's hot keys close the shown ad, and every close is announced
// through OnEditorAdHide one frame later, which the simulated modules listen to.
//
// One close per show: the close button and the hot keys act only while an ad of the module
// they would close shows, so a module never hears two hides for one show; every close of a
// full-screen ad stops both countdowns.
//
// The canvas is the resource "AdvertisingEditorCanvas", copied into the scene at the first
// show and again after the copy was destroyed (a scene change).
#pragma once

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "meta/ads/AdvertisingEditorSettings.h"
#include "meta/ads/BannerView.h"
#include "meta/ads/SimpleTimer.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Advertising {

class AdvertisingEditorCanvas : public Engine::MonoBehaviour {
public:
    static constexpr const char* CanvasResourcePath = "AdvertisingEditorCanvas";
    static constexpr const char* UnknownHideMessage = "Try to hide advertising with unknown type!";

    // The show answer: result, delay, error text, ad identifier (an implementor's Invoke_OnAdShow).
    using ShowCallback = std::function<void(AdActionResultType, int, const std::string&, const std::string&)>;

    // A template of the resources, loaded on first use and kept; a failed load is tried again.
    template <class T>
    class ResourceAsset {
    public:
        explicit ResourceAsset(std::string resourcePath) : path(std::move(resourcePath)) {}
        std::string path;
        Engine::Handle<Engine::GameObject> asset;

        Engine::GameObject* Value()
        {
            if (!asset.IsAlive()) asset = Engine::Handle<Engine::GameObject>(Engine::Resources::LoadPrefab(path));
            return asset.Get();
        }
    };

    // A template of the resources and its one live copy, made at the scene root.
    template <class T>
    class ResourceSceneObject : public ResourceAsset<T> {
    public:
        using ResourceAsset<T>::ResourceAsset;
        Engine::Handle<Engine::GameObject> instance;

        // Nothing while the copy lives; else a copy of the template. Without a template (or
        // one without a T) nothing is made.
        void Instantiate();
        // The live copy's T, made when needed; null without a usable template.
        T* Instance()
        {
            Instantiate();
            Engine::GameObject* live = instance.Get();
            return live ? live->GetComponent<T>() : nullptr;
        }
        // The live copy's T, never making one.
        T* Live() const
        {
            Engine::GameObject* live = instance.Get();
            return live ? live->GetComponent<T>() : nullptr;
        }
    };

    static ResourceSceneObject<AdvertisingEditorCanvas>& CanvasTemplate();
    // (module, result) of every close, one frame after it.
    static Engine::Signal<AdModule, AdActionResultType>& OnEditorAdHide();

    Engine::Handle<Engine::Button> closeButton;
    Engine::Handle<BannerView> bannerView;
    Engine::Handle<Engine::GameObject> fullScreenAdView;
    Engine::Handle<Engine::Text> fullScreenAdText;
    Engine::Handle<Engine::Text> timerText;
    Engine::Handle<Engine::Text> placementText;
    // Copied under the canvas when the scene has no UI event system.
    Engine::Handle<Engine::GameObject> eventSystemTemplate;
    Engine::Handle<Engine::CanvasScaler> canvasScaler;
    BRIM_FIELDS(closeButton, bannerView, fullScreenAdView, fullScreenAdText, timerText, placementText,
                eventSystemTemplate, canvasScaler)

    void ShowBanner(const std::string& placementName, const CustomBannerSettings& bannerSettings, ShowCallback showCallback);
    void ShowInterstitial(const std::string& placementName, const VideoSettings& videoSettings,
                          const AdModuleSettings& moduleSettings, ShowCallback showCallback);
    void ShowRewardedVideo(const std::string& placementName, const VideoSettings& videoSettings,
                           const AdModuleSettings& moduleSettings, ShowCallback showCallback);
    // Hides the module's view and announces the close next frame; a module other than the
    // three is an error and announces nothing.
    void HideAdView(AdModule module, AdActionResultType result);
    void ChangeCloseButtonActivity(bool isActive);
    // Success once the countdown ran out, else Skip.
    void CloseButton_OnClick();

    AdModule CurrentModule() const { return currentModule; }
    // Whether an ad of the module shows now (shown and not closed since).
    bool IsShowing(AdModule module) const { return (showingModules & static_cast<int>(module)) != 0; }
    const SimpleTimer& Timer() const { return timer; }
    const SimpleTimer& InterstitialCloseButtonTimer() const { return interstitialCloseButtonTimer; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The per-frame step on a given frame time (Update passes the frame's): both timers, the
    // countdown label, the hot keys.
    void Step(float deltaTime);

private:
    void ShowFullScreen(AdModule module, const std::string& placementName, const VideoSettings& videoSettings,
                        const AdModuleSettings& moduleSettings);
    void AnswerShowNextFrame(ShowCallback showCallback);
    void CheckHotKeys();
    // Stops both countdowns, their callbacks dropped.
    void ResetTimers();

    SimpleTimer timer{0.0f, nullptr};
    SimpleTimer interstitialCloseButtonTimer{0.0f, nullptr};
    AdModule currentModule = AdModule::None;
    std::map<AdModule, std::vector<AdCloseStatusHotKey>> moduleHotKeys;
    bool shouldTimersUseUnscaledDeltaTime = false;

    int showingModules = 0;
    Engine::UiListenerId closeListener = 0;
    // The whole seconds on the label, to write it only when they change (-1: not yet).
    int shownTimerValue = -1;
};

} // namespace Modules::Advertising
