// Maintenance operations on the stored data (no caller in the game; for tools and tests).
#pragma once

namespace Brimrock::Flow {

class DataHelper {
public:
    // Deletes every preference (written at the next preference save).
    static void PlayerPrefsDeleteAll();
    // Deletes each file directly inside the persistent-data folder, not its subfolders. The
    // preferences' own files are left to PlayerPrefsDeleteAll: they are open while the game runs.
    static void DeleteGameDataInPersistentDataPath();
    // Both, preferences first.
    static void DeleteAll();
};

} // namespace Brimrock::Flow
