// Facts about the running application and its life events.
#pragma once

#include "engine/core/Signal.h"

#include <string>

namespace Engine {

enum class RuntimePlatform { LinuxPlayer = 13, LinuxEditor = 16, Android = 11, IPhonePlayer = 8 };
enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Application {
public:
    static const std::string& PersistentDataPath();
    static const std::string& StreamingAssetsPath();
    static const std::string& TemporaryCachePath();
    static const std::string& DataPath();

    static const std::string& Version();
    static const std::string& Identifier();
    static const std::string& ProductName();
    static const std::string& CompanyName();
    static bool IsEditor();
    static bool IsMobilePlatform();
    static bool IsDebugBuild();
    static RuntimePlatform Platform();
    // True while the runtime is initialised.
    static bool IsPlaying();
    static bool IsFocused();

    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool RunInBackground();
    static void SetRunInBackground(bool value);

    // The network state as the platform reports it; on this machine it comes from a
    // setting (BRIM_REACHABILITY=0/1/2, default local area) and can be set by tests.
    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability value);

    // Opening a URL hands it to the system; headless it is logged and remembered.
    static void OpenURL(const std::string& url);
    static const std::string& LastOpenedURL();

    // Ends the main loop after the current frame; the quitting signal fires first.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();

    // Life events: focus changed, paused (true) or resumed (false), about to quit.
    static Signal<bool>& FocusChanged();
    static Signal<bool>& PauseChanged();
    static Signal<>& Quitting();
    // Raises the pause/focus events and the matching behaviour messages (used by a
    // window backend, the phone bridge and tests).
    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);

    struct Info {
        std::string version = "1.0.0";
        std::string identifier = "com.brimrock.game";
        std::string productName = "Brimrock";
        std::string companyName = "Brimrock";
        RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
        bool isEditor = false;
        bool isDebugBuild = false;
    };
    static void Configure(const Info& info);
};

} // namespace Engine
