// Where the file data sources keep their files: the operations they need of a file
// system, and the one over the device's folders.
//
// Errors are Engine::IOException (a file that cannot be opened, a move onto an existing
// file); the data sources turn them into log lines.
#pragma once

#include "engine/io/Stream.h"
#include "engine/types/Object.h"
#include "platform/storage/DataModel.h"

#include <memory>
#include <string>

namespace Corvel {

class IFileSystemStorage {
public:
    virtual ~IFileSystemStorage() = default;
    // The folder of a scope.
    virtual std::string GetRootPath(StorageScope scope) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // Created or truncated, for writing; the content is on the disk once the stream is closed.
    virtual std::unique_ptr<Engine::Stream> CreateFile(const std::string& path) = 0;
    // For reading.
    virtual std::unique_ptr<Engine::Stream> OpenFile(const std::string& path) = 0;
    // A missing file is no error.
    virtual void DeleteFile(const std::string& path) = 0;
    // The destination must not exist.
    virtual void CopyFile(const std::string& source, const std::string& destination) = 0;
    virtual void MoveFile(const std::string& source, const std::string& destination) = 0;
    // Renames `source` over `destination` in one step: a reader sees the old file or the new one.
    virtual void ReplaceFile(const std::string& source, const std::string& destination) = 0;
};

class IHierarchicalFileSystemStorage : public IFileSystemStorage {
public:
    virtual bool DirectoryExists(const std::string& path) = 0;
    // With its missing parents.
    virtual void CreateDirectory(const std::string& path) = 0;
    // With its content.
    virtual void DeleteDirectory(const std::string& path) = 0;
};

// The device's file system; a scope's folder is the current host's storage service's
// answer (Engine::InvalidOperationException when no host is attached).
class CommonFileSystemStorage : public Engine::Object, public IHierarchicalFileSystemStorage {
public:
    std::string GetRootPath(StorageScope scope) override;
    bool FileExists(const std::string& path) override;
    std::unique_ptr<Engine::Stream> CreateFile(const std::string& path) override;
    std::unique_ptr<Engine::Stream> OpenFile(const std::string& path) override;
    void DeleteFile(const std::string& path) override;
    void CopyFile(const std::string& source, const std::string& destination) override;
    void MoveFile(const std::string& source, const std::string& destination) override;
    void ReplaceFile(const std::string& source, const std::string& destination) override;
    bool DirectoryExists(const std::string& path) override;
    void CreateDirectory(const std::string& path) override;
    void DeleteDirectory(const std::string& path) override;
};

} // namespace Corvel
