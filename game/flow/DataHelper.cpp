/*
 * Wipes stored data on two routes: preferences through the preference store, files one at a time
 * through FileHandling, whose logged failure does not stop the loop. DeleteAll lets pending saves
 * finish, then runs both.
 */
#include "game/flow/DataHelper.h"

#include "game/flow/LocalStorageDao.h"

#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/Path.h"
#include "engine/prefs/PlayerPrefs.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/FileHandling.h"

#include <exception>

namespace Brimrock::Flow {

void DataHelper::PlayerPrefsDeleteAll() { Engine::PlayerPrefs::DeleteAll(); }

void DataHelper::DeleteGameDataInPersistentDataPath()
{
    const std::string folder = Engine::AppPaths::PersistentDataPath();
    if (!Engine::Directory::Exists(folder)) return;
    const std::string prefs = Engine::PlayerPrefs::FilePath();
    std::vector<std::string> files;
    try {
        // A listing that throws ends the call here, before the first file is deleted.
        files = Engine::Directory::GetFiles(folder);
    } catch (const std::exception& e) {
        Corvel::CustomDebug::LogError(e.what());
        return;
    }
    for (const std::string& file : files) {
        // rfind with position 0 matches only at the start, so this skips the preference path
        // itself and paths that continue it with a suffix.
        if (file.rfind(prefs, 0) == 0) continue; // the store and its journals
        FileHandling::DeleteIfExists(file);
    }
}

void DataHelper::DeleteAll()
{
    // A saved game still being written would come back after the deletion.
    GameDataLocalStorage::WaitForWrites();
    PlayerPrefsDeleteAll();
    DeleteGameDataInPersistentDataPath();
}

} // namespace Brimrock::Flow
