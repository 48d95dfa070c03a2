// The older sound module's bridge to a native audio back-end: play, update, stop and pause
// of native sounds by id, and the listener's position. This platform has no such back-end,
// so the native entry points are empty and every public operation only makes sure the
// bridge's one-time set-up ran. The back-end would report stopped sounds (by id) and errors
// (as text) through the two callbacks made at set-up; they reach the two events below.
//
// The events may be subscribed from any thread: a subscription swaps the handler list with
// a compare-and-swap retry, so a raise never waits for a subscriber and sees one whole list.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/math/Vector3.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Modules::Audio::Legacy {

// A handler list replaced as a whole on each change; handlers are named by the token that
// adding them returned.
template <class... Args>
class LockFreeEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t;

    Token Add(Handler handler)
    {
        const Token token = next_.fetch_add(1, std::memory_order_relaxed);
        std::shared_ptr<const List> current = list_.load();
        for (;;) {
            auto changed = current ? std::make_shared<List>(*current) : std::make_shared<List>();
            changed->push_back(Entry{token, handler});
            if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(changed)))) return token;
        }
    }

    // False when the token names no handler.
    bool Remove(Token token)
    {
        std::shared_ptr<const List> current = list_.load();
        for (;;) {
            if (!current) return false;
            auto changed = std::make_shared<List>();
            changed->reserve(current->size());
            for (const Entry& e : *current)
                if (e.token != token) changed->push_back(e);
            if (changed->size() == current->size()) return false;
            std::shared_ptr<const List> next = changed->empty() ? nullptr : std::shared_ptr<const List>(std::move(changed));
            if (list_.compare_exchange_weak(current, next)) return true;
        }
    }

    bool HasHandlers() const
    {
        const auto current = list_.load();
        return current && !current->empty();
    }

    // Each handler of the list as it stood when the raise began.
    void Raise(Args... args) const
    {
        const std::shared_ptr<const List> current = list_.load();
        if (!current) return;
        for (const Entry& e : *current) e.handler(args...);
    }

    void Clear() { list_.store(nullptr); }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    using List = std::vector<Entry>;
    std::atomic<std::shared_ptr<const List>> list_;
    std::atomic<Token> next_{1};
};

// One call of the bridge, as a test sees it.
struct ZuSoundCall {
    std::string operation;
    std::string uid;
    std::string filePath;
    float volume = 0.0f;
    float pitch = 0.0f;
    bool looped = false;
    Engine::Vector3 position;
    float minDistance = 0.0f;
    float maxDistance = 0.0f;
    Engine::AudioRolloffMode rolloff = Engine::AudioRolloffMode::Logarithmic;
    bool pause = false;
};

class ZuSoundManager {
public:
    // The source count the back-end is set up with.
    static constexpr int SOURCE_AMOUNT = 28;
    // What the native side calls back with: one text, no result.
    using ZuCallbackDelegate = void (*)(const char*);

    // Argument: the sound's id.
    static LockFreeEvent<const std::string&> OnStoppedSound;
    // Argument: the error text.
    static LockFreeEvent<const std::string&> OnErrorSound;

    static void PlaySound(const std::string& uid, const std::string& filePath, float volume, float pitch, bool looped,
                          const Engine::Vector3& position, float minDistance, float maxDistance,
                          Engine::AudioRolloffMode rolloff);
    // At the zero position, with the file name as its id.
    static void PlaySound(const std::string& fileName);
    static void UpdateSound(const std::string& uid, float volume, float pitch, bool looped,
                            const Engine::Vector3& position, float minDistance, float maxDistance,
                            Engine::AudioRolloffMode rolloff);
    static void StopSound(const std::string& uid);
    static void PauseSound(const std::string& uid, bool pause);
    static void SetListenerPosition(const Engine::Vector3& position);

    // Once per process: makes the two native callbacks.
    static void Initialize();
    static bool IsInitialized() { return initialized.load(); }
    // The callbacks handed to the native side (null before the set-up).
    static ZuCallbackDelegate StopCallback() { return callbackStop; }
    static ZuCallbackDelegate ErrorCallback() { return callbackError; }

    // What the native side reports.
    static void OnStoppedSoundCallback(const std::string& uid);
    static void OnErrorSoundCallback(const std::string& error);

    // Back to the start of the process (tests only): not set up, no handlers, no recorder.
    static void ResetForTests();
    // Sees every call of the six operations (tests only: the back-end is empty, so this is
    // the only way to watch what the sound objects hand over). Empty: nothing is recorded.
    static void SetCallRecorderForTests(std::function<void(const ZuSoundCall&)> recorder);

private:
    static void Record(ZuSoundCall call);

    static std::atomic<bool> initialized;
    static ZuCallbackDelegate callbackStop;
    static ZuCallbackDelegate callbackError;
};

} // namespace Modules::Audio::Legacy
