/*
 * Wraps writing and deleting so that a std::exception becomes a logged message and a false result;
 * a caller learns of a failure only from that result.
 */
#include "game/flow/FileHandling.h"

#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "framework/common/CustomDebug.h"

#include <exception>

namespace Brimrock::Flow {

using Corvel::CustomDebug;

bool FileHandling::CreateDirectoryIfDoesntExistAndWriteAllText(const std::string& filename, std::string_view contents)
{
    try {
        const std::string folder = Engine::Path::GetDirectoryName(filename);
        // A bare file name has no folder part, so there is nothing to create.
        if (!folder.empty() && !Engine::Directory::Exists(folder)) Engine::Directory::CreateDirectory(folder);
        Engine::File::WriteAllTextAtomic(filename, contents);
        return true;
    } catch (const std::exception& e) {
        CustomDebug::LogError(e.what());
        return false;
    }
}

bool FileHandling::DeleteIfExists(const std::string& path)
{
    try {
        // A file that is already gone counts as success, so repeated deletion is harmless.
        if (Engine::File::Exists(path)) Engine::File::Delete(path);
        return true;
    } catch (const std::exception& e) {
        CustomDebug::LogError(e.what());
        return false;
    }
}

} // namespace Brimrock::Flow
