// A record in a file, with a copy of the previous save beside it.
//
//   Roaming/Profile.dat        the record (Actual)
//   Roaming/Profile_bak.dat    the record before the last save (Backup)
//   Roaming/Profile_tmp.dat    the record being written (Temp)
//
// Saving with KeepPreviousCopy writes the temp file first and stops if that fails, so
// neither the actual file nor the backup is touched; then the actual file becomes the
// backup and the temp file the actual one. At any moment either the actual file or the
// backup holds a complete record, and loading falls back to the backup when the actual
// file is missing or unreadable. With Disabled there is only the actual file; a save
// still goes through a temporary file renamed over it, so a failed save keeps the old one.
//
// Reading and writing never raise: problems are logged and give null or false. The
// constructor's argument checks and an unknown backup mode or file kind raise at once.
#pragma once

#include "platform/storage/DataModel.h"
#include "platform/storage/FileSystemStorage.h"
#include "platform/storage/Serializers.h"

#include <optional>

namespace Corvel {

// What a file source is, apart from its record type.
class FileSystemDataSourceBase {
public:
    const std::string& Path() const { return path_; }
    StorageScope Scope() const { return scope_; }
    DataSourceBackupMode BackupMode() const { return backupMode_; }
    const SerializerPtr& Serializer() const { return serializer_; }
    const std::shared_ptr<IFileSystemStorage>& Storage() const { return storage_; }

    // A rooted path as it is; with scope Undefined the path itself; otherwise the scope's
    // folder combined with the path. Asked of the storage once.
    const std::string& GetAbsolutePath();
    // The file of a kind: with Disabled the absolute path for every kind; otherwise
    // "<folder>/<name>_bak<extension>" and "_tmp" for the backup and the temp file.
    std::string GetAbsolutePath(DataSourceFileKind kind);

protected:
    // Engine::ArgumentNullException "path" (null or blank), "storage", "serializer".
    FileSystemDataSourceBase(std::string path, std::shared_ptr<IFileSystemStorage> storage, SerializerPtr serializer,
                             StorageScope scope, DataSourceBackupMode backupMode);
    virtual ~FileSystemDataSourceBase() = default;

    bool AnyFileExists();
    Engine::ObjectPtr ReadRecord(Engine::TypeId type);
    Engine::ObjectPtr ReadFile(const std::string& path, Engine::TypeId type);
    bool WriteRecord(const Engine::Object& record);
    bool WriteFile(const std::string& path, const Engine::Object& record);
    void DeleteFiles();
    void DeleteFile(DataSourceFileKind kind);

private:
    std::string SiblingPath(const char* tag);
    // Moves the written temp file into place; false (logged) when a step fails.
    bool Commit(const std::string& temp, const std::string& actual, const std::string* backup);
    [[noreturn]] void ThrowBackupMode() const;

    std::string path_;
    StorageScope scope_;
    DataSourceBackupMode backupMode_;
    SerializerPtr serializer_;
    std::shared_ptr<IFileSystemStorage> storage_;
    std::optional<std::string> absolutePath_;
};

template <class T>
class FileSystemDataSource final : public DataSource<T>, public FileSystemDataSourceBase {
public:
    FileSystemDataSource(const std::string& identifier, std::string path, std::shared_ptr<IFileSystemStorage> storage,
                         SerializerPtr serializer, StorageScope scope, DataSourceBackupMode backupMode)
        : DataSource<T>(identifier),
          FileSystemDataSourceBase(std::move(path), std::move(storage), std::move(serializer), scope, backupMode)
    {
        (void)Engine::TypeOf<FileSystemDataSource>();
    }
    FileSystemDataSource(std::string path, std::shared_ptr<IFileSystemStorage> storage, SerializerPtr serializer,
                         StorageScope scope, DataSourceBackupMode backupMode)
        : FileSystemDataSource(std::string(), std::move(path), std::move(storage), std::move(serializer), scope, backupMode)
    {
    }

    bool IsExists() override { return AnyFileExists(); }
    // With KeepPreviousCopy the temp file, then the actual file, then the backup.
    void Delete() override { DeleteFiles(); }
    void Delete(DataSourceFileKind kind) { DeleteFile(kind); }
    // The record in the file of that kind, with its OnAfterLoad run, not kept; null when none.
    std::shared_ptr<T> Peek(DataSourceFileKind kind)
    {
        return this->PeekFrom(ReadFile(GetAbsolutePath(kind), Engine::TypeOf<T>()));
    }

protected:
    Engine::ObjectPtr LoadDataModel() override { return ReadRecord(Engine::TypeOf<T>()); }
    bool SaveDataModel(const T& model) override { return WriteRecord(model); }
};

} // namespace Corvel

CORVEL_STORAGE_GENERIC_TYPE(Corvel::FileSystemDataSource, "FileSystemDataSource`1")
