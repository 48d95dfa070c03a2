// The phone's Java side on this machine, started with the engine, and the moves of the
// headless script that play the phone's events through it.
//
//   ThreadDispatcher::Initialize();                 // StartNativeSimulator does it first
//   auto sim = StartNativeSimulator(answersFile);   // before the first scene
//   ...
//   NativeScript::SendToBackground();               // script: background
//   NativeScript::SetNetwork("none");               // script: network none
//   for (auto& line : NativeScript::CallRecord()) std::puts(line.c_str());   // script: native-calls
#pragma once

#include "engine/sdk/NativeSimulator.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ZunKit {

// Makes the thread dispatcher, then a fresh native simulator with the answers of
// `answersFile` (JSON, see NativeSimulator::LoadAnswers; empty: the defaults), installed
// as the Java bridge. Main thread. A file that cannot be read or used fails with
// std::runtime_error naming it, and nothing is installed.
std::shared_ptr<Engine::Sdk::NativeSimulator> StartNativeSimulator(const std::string& answersFile = {});

// The script's moves. Main thread, between frames; each returns once the simulator's
// native thread has delivered its report (the main thread's queue runs meanwhile, so the
// switch to the background has been handled when it returns; the return to the front is
// handled on the next frame, and ForegroundHandled says when it has been).
// Engine::InvalidOperationException when no simulator runs.
class NativeScript {
public:
    // Longest wait for the native thread (beyond the background switch's own 2 s).
    static constexpr double DeliveryTimeoutSeconds = 3.0;

    // "background": focus lost and paused, then the activity reports it is not visible.
    static void SendToBackground();
    // "foreground": resumed and focused, then the activity reports it is visible.
    static void BringToForeground();
    // Whether every return to the front has reached the game's subscribers.
    static bool ForegroundHandled();
    // "network none|wwan|wifi": the device's network changes; the engine's reading follows
    // and the native library reports the new status. Engine::ArgumentException for
    // another word.
    static void SetNetwork(std::string_view word);
    // "native-calls": one line per call the game made, in order.
    static std::vector<std::string> CallRecord();
};

} // namespace ZunKit
