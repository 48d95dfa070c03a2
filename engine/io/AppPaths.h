// The application folders: where the content is, where the game may persist data, and a
// cache folder. Resolved once from the environment (or set by the runtime / tests through
// Configure) and returned as absolute paths. Thread-safe.
#pragma once

#include <string>

namespace Engine {

// Empty fields take the default listed beside them.
struct AppPathsConfig {
    std::string contentPath;          // $BRIM_CONTENT_DIR, else "<working folder>/content"
    std::string dataPath;             // the content path
    std::string streamingAssetsPath;  // "<content path>/StreamingAssets"
    std::string persistentDataPath;   // $BRIM_DATA_DIR, else "$HOME/.local/share/brimrock"
    std::string temporaryCachePath;   // "<system temp folder>/brimrock"
};

class AppPaths {
public:
    // Replaces every folder; empty fields take their defaults (read from the environment now).
    static void Configure(const AppPathsConfig& config);
    // Back to the defaults, read again from the environment on next use.
    static void Reset();

    // The content root (holds Resources/ and StreamingAssets/).
    static std::string ContentPath();
    // The game's read-only data folder.
    static std::string DataPath();
    static std::string StreamingAssetsPath();
    // Writable per-user folder for saves and preferences; may not exist yet.
    static std::string PersistentDataPath();
    static std::string TemporaryCachePath();

    // Creates the persistent data folder when it is missing (logging that it did) and
    // returns its path. A failure is logged as an error; the path is returned regardless.
    static std::string EnsurePersistentDataPath();
};

} // namespace Engine
