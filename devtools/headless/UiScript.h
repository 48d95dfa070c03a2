// Scripts that drive a headless run's UI, one command a line:
//
//   wait S             let S seconds of frame time (unscaled) pass
//   tap NAME           tap the shown object NAME (see UiInspector.h for names)
//   dump               print the UI dump now
//   snapshot FILE      write a PNG of this frame (main camera, UI drawn over it)
//   expect-text TEXT   some shown label's text contains TEXT
//   wait-text S TEXT   wait until some shown label's text contains TEXT (at most S seconds
//                      of frame time)
//   expect-shown NAME  NAME is shown
//   quit [CODE]        end the run with exit code CODE (default 0, at most 255)
//   wait-state STATE [S]  wait until the game is in STATE (at most S seconds of frame time)
//   expect-state STATE the game is in STATE
//   state STATE        set the game's state (as the battle button and the result windows do)
//   pause, resume      fire the game's pause signal (true, false)
//   autopilot on|off   the joystick autopilot (Autopilot.h) plays the battles from now on,
//                      or lifts its finger and stops
//   autopick on|off    the first tile of every in-run card offer is tapped (Autopick.h)
//                      from now on, or no longer
//   clock +S           move the run's wall clock S seconds forward
//   dev WHAT [ARG]     a developer menu command: reset, add-coins N, add-chest ID,
//                      add-card ID, add-shards ID, skip-chest-timer, skip-tutorial,
//                      skip-gameplay-tutorial (N: any whole number parses; add-coins
//                      refuses one below 0 or beyond 2147483647 when it runs), and the
//                      cheats zero-damage on|off (the heroes deal no damage) and
//                      health-bars on|off (every character's health bar shows at its hits)
//   save               fire the game's SignalSaveGame (the whole record is written)
//   print-save         print both stored copies of the saved game and the one a load takes
//                      (lines "brimrock: save ...", as --print-save prints them)
//   background         the phone sends the game to the background (focus, pause, visibility)
//   foreground         the phone brings it back
//   network WHAT       the device's network becomes none, wwan or wifi
//   native-calls       print every call the game made into the phone's native library
//   sdk-calls          print every call the game made into the analytics SDKs that are not
//                      on the native library, then the crash reports
//   hint TEXT          show TEXT as the hint layer's simple hint
//   confirm CAPTION [| DESCRIPTION]
//                      ask a confirm question on the popup canvas; its answer is printed
//                      ("brimrock: confirm 'CAPTION': OK" or "Cancel")
//   ua TEXT[=VALUE]    the developer menu's first widget whose label or button text is
//                      TEXT takes VALUE as a user would give it ("true", a number, an
//                      option's text, "#RRGGBBAA"; nothing for a button), the menu opened
//                      for it and closed again when it was closed
//   key NAME           press a key for one frame (a key name: "F1", "Escape", "A")
//   ad MODULE [PLACEMENT]
//                      ask the ad manager to show an ad of MODULE (RewardedVideo,
//                      Interstitial or Banner) for PLACEMENT (default "Default"); its
//                      answer is printed when it comes, which for a show that goes ahead
//                      may be frames later ("brimrock: ad RewardedVideo 'Default':
//                      NotAvailable"); the script goes on at once
//
// In the texts of hint and confirm the two characters \n stand for a line break.
// STATE is a state name of the game ("InMenu"); an unknown name does not parse.
// Blank lines and lines starting with '#' are skipped. NAME, TEXT and FILE are the rest
// of the line, trimmed; double quotes around it are taken off.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Brimrock::Headless {

struct UiScriptCommand {
    enum class Kind {
        Wait, Tap, Dump, Snapshot, ExpectText, ExpectShown, Quit,
        WaitState, ExpectState, State, Pause, Resume, Autopilot, Autopick, Clock, Dev, Save, PrintSave,
        Background, Foreground, Network, NativeCalls, SdkCalls, Notifications, Hint, Confirm, WaitText, Ua, Key, Ad,
    };
    Kind kind = Kind::Dump;
    std::string argument; // NAME, TEXT, FILE, STATE, CAPTION, the developer command, the network, on / off (autopilot, autopick)
    std::string detail;   // the developer command's ID; the confirm question's DESCRIPTION; ua's VALUE; ad's PLACEMENT
    bool hasValue = false; // ua: a VALUE was given (it may be empty)
    double seconds = 0.0; // wait, clock; wait-state, wait-text: the limit (negative: none)
    int code = 0;         // quit; the developer command's switch (1 on, 0 off); key: the key code; ad: the module's number
    std::int64_t amount = 0; // the developer command's N (beyond 64 bits: the nearest end)
    // Where it came from, for messages: "script line 3", "--tap".
    std::string origin;
    // The command as written.
    std::string text;
};

class UiScript {
public:
    // The commands of a script; false with `error` naming the first line that does not
    // parse ("line 4: unknown command 'tapp'").
    static bool Parse(std::string_view script, std::vector<UiScriptCommand>& commands, std::string& error);
    // A tap given on the command line.
    static UiScriptCommand Tap(std::string name);
    // A developer menu value given on the command line ("TEXT[=VALUE]"); false with
    // `error` when it does not parse.
    static bool Ua(std::string_view text, UiScriptCommand& command, std::string& error);
};

} // namespace Brimrock::Headless
