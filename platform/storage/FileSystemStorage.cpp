/*
 * Carries out the storage operations with the engine's File, FileStream and Directory calls, and
 * asks the attached application host for scope folders. It keeps no state and catches nothing, so
 * errors pass straight to the caller.
 */
#include "platform/storage/FileSystemStorage.h"

#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/types/Exceptions.h"
#include "platform/host/AppHost.h"

namespace Corvel {

// The host is looked up on each call, so it must be attached before a data source first resolves a
// scoped path.
std::string CommonFileSystemStorage::GetRootPath(StorageScope scope)
{
    const AppHostPtr& host = AppHost::Instance();
    if (!host) throw Engine::InvalidOperationException("Unable to determine a root path for storage scope '" + ::Corvel::ToString(scope) +
                                                       "' because no application host is attached.");
    return host->StorageService()->GetScopeLocation(scope);
}

bool CommonFileSystemStorage::FileExists(const std::string& path) { return Engine::File::Exists(path); }

std::unique_ptr<Engine::Stream> CommonFileSystemStorage::CreateFile(const std::string& path)
{
    // On the disk at close: the data sources rename what they wrote right after.
    return Engine::FileStream::Create(path, true);
}

std::unique_ptr<Engine::Stream> CommonFileSystemStorage::OpenFile(const std::string& path) { return Engine::FileStream::Open(path); }

void CommonFileSystemStorage::DeleteFile(const std::string& path) { Engine::File::Delete(path); }

void CommonFileSystemStorage::CopyFile(const std::string& source, const std::string& destination)
{
    // With false, an existing destination is not overwritten.
    Engine::File::Copy(source, destination, false);
}

void CommonFileSystemStorage::MoveFile(const std::string& source, const std::string& destination)
{
    // FileSystemDataSourceBase::Commit deletes the old backup before moving onto its name because
    // of this false.
    Engine::File::Move(source, destination, false);
}

void CommonFileSystemStorage::ReplaceFile(const std::string& source, const std::string& destination)
{
    // The true allows overwriting, which is the only difference from MoveFile; saves without a
    // backup depend on it.
    Engine::File::Move(source, destination, true);
}

bool CommonFileSystemStorage::DirectoryExists(const std::string& path) { return Engine::Directory::Exists(path); }

void CommonFileSystemStorage::CreateDirectory(const std::string& path) { Engine::Directory::CreateDirectory(path); }

void CommonFileSystemStorage::DeleteDirectory(const std::string& path) { Engine::Directory::Delete(path, true); }

} // namespace Corvel

BRIM_TYPE(Corvel::CommonFileSystemStorage, "Modules.Corvel")
