// The three classes of the games services share one answering switch and one way of
// answering a request's proxy.
#pragma once

#include "engine/sdk/NativeSimulator.h"

#include <string>

namespace Engine::Sdk::Internal {

void InstallZuSocialGPGS(NativeSimulator& sim);
void InstallZuLocalUserGPGS(NativeSimulator& sim);
void InstallZuSavedGamesGPGS(NativeSimulator& sim);

// False when a test made the native side hang.
bool GamesServicesAnswering(const NativeSimulator& sim);
// Keeps the proxy at args[proxyIndex] in the slot named `method` and, while answering,
// calls it with `answer` on the native thread.
void AnswerRequest(NativeSimulator& sim, const std::string& method, const JavaArgs& args, std::size_t proxyIndex,
                   JavaValue answer);

} // namespace Engine::Sdk::Internal
