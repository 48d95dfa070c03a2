/*
 * Passes each sound operation through the same two steps: Initialize, then Record, which gives a
 * description of the call to the recorder if one is set. Reports travel the other way: a
 * trampoline turns the C text into a string, and the matching callback raises its event. Set-up
 * flag, callbacks, events and recorder are all static, so the whole process shares them.
 */
#include "modules/audio/ZuSoundManager.h"

#include "framework/common/CustomDebug.h"

namespace Modules::Audio::Legacy {

namespace {

// The native back-end's entry points, kept so that the contract reads whole. This platform
// has no back-end: they do nothing, and nothing calls them.
[[maybe_unused]] void ZuSoundsManagerInit(int /*sources*/, ZuSoundManager::ZuCallbackDelegate /*callbackStop*/,
                                          ZuSoundManager::ZuCallbackDelegate /*callbackError*/)
{
}
[[maybe_unused]] void ZuSoundsManagerPlaySound(const char* /*uid*/, const char* /*filePath*/, float /*volume*/,
                                               float /*pitch*/, bool /*looped*/, const Engine::Vector3& /*position*/,
                                               float /*minDistance*/, float /*maxDistance*/, int /*rolloff*/)
{
}
[[maybe_unused]] void ZuSoundsManagerUpdateSound(const char* /*uid*/, float /*volume*/, float /*pitch*/,
                                                 bool /*looped*/, const Engine::Vector3& /*position*/,
                                                 float /*minDistance*/, float /*maxDistance*/, int /*rolloff*/)
{
}
[[maybe_unused]] void ZuSoundsManagerStopSound(const char* /*uid*/) {}
[[maybe_unused]] void ZuSoundsManagerPauseSound(const char* /*uid*/, bool /*pause*/) {}
[[maybe_unused]] void ZuSoundsManagerSetListenerPosition(const Engine::Vector3& /*position*/) {}

// A function-local static is built on first use, whatever the order of static initialization. The
// reference lets callers replace the recorder through it.
std::function<void(const ZuSoundCall&)>& Recorder()
{
    static std::function<void(const ZuSoundCall&)> recorder;
    return recorder;
}

// The callback type is a bare function pointer, so these are plain functions without state. Null
// becomes an empty text, because building a std::string from null is undefined.
void StoppedTrampoline(const char* uid) { ZuSoundManager::OnStoppedSoundCallback(uid ? uid : ""); }
void ErrorTrampoline(const char* error) { ZuSoundManager::OnErrorSoundCallback(error ? error : ""); }

} // namespace

LockFreeEvent<const std::string&> ZuSoundManager::OnStoppedSound;
LockFreeEvent<const std::string&> ZuSoundManager::OnErrorSound;
std::atomic<bool> ZuSoundManager::initialized{false};
ZuSoundManager::ZuCallbackDelegate ZuSoundManager::callbackStop = nullptr;
ZuSoundManager::ZuCallbackDelegate ZuSoundManager::callbackError = nullptr;

void ZuSoundManager::Initialize()
{
    if (initialized.load()) return;
    callbackStop = &StoppedTrampoline;
    // The flag is stored after both pointers, so a thread that reads it as true also sees them
    // set.
    callbackError = &ErrorTrampoline;
    // A back-end would be set up here: ZuSoundsManagerInit(SOURCE_AMOUNT, callbackStop, callbackError).
    initialized.store(true);
}

void ZuSoundManager::Record(ZuSoundCall call)
{
    // Calling an empty std::function throws std::bad_function_call, hence the test.
    if (Recorder()) Recorder()(call);
}

void ZuSoundManager::SetCallRecorderForTests(std::function<void(const ZuSoundCall&)> recorder)
{
    Recorder() = std::move(recorder);
}

void ZuSoundManager::PlaySound(const std::string& uid, const std::string& filePath, float volume, float pitch,
                               bool looped, const Engine::Vector3& position, float minDistance, float maxDistance,
                               Engine::AudioRolloffMode rolloff)
{
    Initialize();
    // Positional initialization: the values must follow the field order of ZuSoundCall, and the
    // closing false is its pause field. A field inserted in the middle of the struct has to be
    // added here and in UpdateSound too.
    Record({"PlaySound", uid, filePath, volume, pitch, looped, position, minDistance, maxDistance, rolloff, false});
}

void ZuSoundManager::PlaySound(const std::string& fileName)
{
    // Full volume, normal pitch, no loop, distances 1 to 500. PlaySound("a.ogg") records "a.ogg"
    // as both uid and filePath, so StopSound("a.ogg") names the same sound.
    PlaySound(fileName, fileName, 1.0f, 1.0f, false, Engine::Vector3{}, 1.0f, 500.0f,
              Engine::AudioRolloffMode::Logarithmic);
}

void ZuSoundManager::UpdateSound(const std::string& uid, float volume, float pitch, bool looped,
                                 const Engine::Vector3& position, float minDistance, float maxDistance,
                                 Engine::AudioRolloffMode rolloff)
{
    Initialize();
    // The empty third value is filePath: an update names its sound by uid alone.
    Record({"UpdateSound", uid, {}, volume, pitch, looped, position, minDistance, maxDistance, rolloff, false});
}

void ZuSoundManager::StopSound(const std::string& uid)
{
    Initialize();
    // Only the fields this operation uses are filled. The rest keep their defaults, so a volume of
    // 0 in this record is not a request for silence.
    ZuSoundCall call;
    call.operation = "StopSound";
    call.uid = uid;
    Record(std::move(call));
}

void ZuSoundManager::PauseSound(const std::string& uid, bool pause)
{
    Initialize();
    ZuSoundCall call;
    call.operation = "PauseSound";
    call.uid = uid;
    call.pause = pause;
    Record(std::move(call));
}

void ZuSoundManager::SetListenerPosition(const Engine::Vector3& position)
{
    Initialize();
    ZuSoundCall call;
    call.operation = "SetListenerPosition";
    call.position = position;
    Record(std::move(call));
}

void ZuSoundManager::OnStoppedSoundCallback(const std::string& uid)
{
    // A handler removed between the test and the raise does no harm, as Raise loads the list again
    // and returns on null.
    if (OnStoppedSound.HasHandlers()) OnStoppedSound.Raise(uid);
}

void ZuSoundManager::OnErrorSoundCallback(const std::string& error)
{
    // Logged before the raise, so the text is kept even when nobody subscribes.
    Corvel::CustomDebug::Log(error);
    if (OnErrorSound.HasHandlers()) OnErrorSound.Raise(error);
}

void ZuSoundManager::ResetForTests()
{
    initialized.store(false);
    callbackStop = nullptr;
    callbackError = nullptr;
    // Clear drops the handlers but not the token counter, so a token from before the reset cannot
    // remove a handler added after it.
    OnStoppedSound.Clear();
    OnErrorSound.Clear();
    // Assigning null empties the recorder, which turns recording off.
    Recorder() = nullptr;
}

} // namespace Modules::Audio::Legacy
