/*
 * Stores one record as a file, with the given storage doing the file work and the given serializer
 * the conversion. File locations start from GetAbsolutePath, which resolves the path once and
 * caches it; backup and temp names are derived from it. A save runs from WriteRecord through
 * WriteFile, which fills a temp file, to Commit, which renames it into place. A load runs from
 * ReadRecord to ReadFile, whose null result sends KeepPreviousCopy on to the backup. The backup
 * mode is checked when an operation needs it, not at construction.
 */
#include "platform/storage/FileSystemDataSource.h"

#include "engine/io/Path.h"
#include "engine/types/Exceptions.h"
#include "platform/storage/internal/SourceLog.h"
#include "platform/storage/internal/StreamCloser.h"

#include <algorithm>
#include <cctype>

namespace Corvel {

namespace {

// An empty string counts as blank, since all_of is true over an empty range.
bool IsBlank(const std::string& text)
{
    // Taking the character as unsigned char keeps it in the range isspace accepts; a negative char
    // would be undefined behaviour.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

} // namespace

FileSystemDataSourceBase::FileSystemDataSourceBase(std::string path, std::shared_ptr<IFileSystemStorage> storage,
                                                   SerializerPtr serializer, StorageScope scope, DataSourceBackupMode backupMode)
    : path_(std::move(path)), scope_(scope), backupMode_(backupMode), serializer_(std::move(serializer)), storage_(std::move(storage))
{
    // The members are tested because the parameters have already been moved from.
    if (IsBlank(path_)) throw Engine::ArgumentNullException("path");
    if (!storage_) throw Engine::ArgumentNullException("storage");
    if (!serializer_) throw Engine::ArgumentNullException("serializer");
    // A rooted path overrides the scope passed in, so Scope() reports Undefined for it.
    if (Engine::Path::IsPathRooted(path_)) scope_ = StorageScope::Undefined;
}

void FileSystemDataSourceBase::ThrowBackupMode() const
{
    throw Engine::NotSupportedException("Backup mode '" + ToString(backupMode_) + "' is not supported.");
}

const std::string& FileSystemDataSourceBase::GetAbsolutePath()
{
    // If the storage throws while naming the scope's folder, the cache stays empty and the next
    // call asks again.
    if (!absolutePath_) {
        if (scope_ == StorageScope::Undefined || Engine::Path::IsPathRooted(path_)) absolutePath_ = path_;
        else absolutePath_ = Engine::Path::Combine(storage_->GetRootPath(scope_), path_);
    }
    return *absolutePath_;
}

// Roaming/Profile.dat with "tmp" goes through Roaming/Profile to Roaming/Profile_tmp.dat. Staying
// in the same folder lets Commit rename the file without crossing volumes.
std::string FileSystemDataSourceBase::SiblingPath(const char* tag)
{
    const std::string& actual = GetAbsolutePath();
    return Engine::Path::Combine(Engine::Path::GetDirectoryName(actual), Engine::Path::GetFileNameWithoutExtension(actual)) + "_" +
           tag + Engine::Path::GetExtension(actual);
}

std::string FileSystemDataSourceBase::GetAbsolutePath(DataSourceFileKind kind)
{
    if (backupMode_ == DataSourceBackupMode::Disabled) return GetAbsolutePath();
    if (backupMode_ != DataSourceBackupMode::KeepPreviousCopy) ThrowBackupMode();
    switch (kind) {
    case DataSourceFileKind::Actual: return GetAbsolutePath();
    case DataSourceFileKind::Backup: return SiblingPath("bak");
    case DataSourceFileKind::Temp: return SiblingPath("tmp");
    }
    throw Engine::NotSupportedException("File kind '" + ToString(kind) + "' is not supported.");
}

bool FileSystemDataSourceBase::AnyFileExists()
{
    switch (backupMode_) {
    case DataSourceBackupMode::Disabled: return storage_->FileExists(GetAbsolutePath());
    case DataSourceBackupMode::KeepPreviousCopy:
        // A lone backup counts, because ReadRecord can load from it; a lone temp file does not.
        return storage_->FileExists(GetAbsolutePath()) || storage_->FileExists(GetAbsolutePath(DataSourceFileKind::Backup));
    }
    ThrowBackupMode();
}

Engine::ObjectPtr FileSystemDataSourceBase::ReadRecord(Engine::TypeId type)
{
    switch (backupMode_) {
    case DataSourceBackupMode::Disabled: return ReadFile(GetAbsolutePath(), type);
    case DataSourceBackupMode::KeepPreviousCopy:
        // Null covers a missing file, a failed read and content that deserializes to null, and
        // each of them leads to the backup.
        if (Engine::ObjectPtr actual = ReadFile(GetAbsolutePath(), type)) return actual;
        return ReadFile(GetAbsolutePath(DataSourceFileKind::Backup), type);
    }
    ThrowBackupMode();
}

Engine::ObjectPtr FileSystemDataSourceBase::ReadFile(const std::string& path, Engine::TypeId type)
{
    if (!storage_->FileExists(path)) return nullptr;
    const Internal::SerializerForms forms = Internal::FormsOf(*serializer_, "Unsupported serializer type: ");
    if (!forms.Any()) return nullptr;
    try {
        std::unique_ptr<Engine::Stream> stream = storage_->OpenFile(path);
        // The stream form wins when a serializer offers both.
        if (forms.stream) return forms.stream->Deserialize(*stream, type);
        return forms.text->Deserialize(Internal::ReadTextAndClose(*stream), type);
    } catch (const Engine::IOException&) {
        Internal::LogFailure("Failed to load file '" + path + "'. See below for details.");
    } catch (...) {
        Internal::LogFailure("Failed to deserialize object from file '" + path + "'. See below for details.");
    }
    return nullptr;
}

bool FileSystemDataSourceBase::WriteRecord(const Engine::Object& record)
{
    switch (backupMode_) {
    case DataSourceBackupMode::Disabled: {
        // The only copy is replaced in one rename, never rewritten in place.
        const std::string temp = SiblingPath("tmp");
        return WriteFile(temp, record) && Commit(temp, GetAbsolutePath(), nullptr);
    }
    case DataSourceBackupMode::KeepPreviousCopy: {
        const std::string temp = GetAbsolutePath(DataSourceFileKind::Temp);
        const std::string backup = GetAbsolutePath(DataSourceFileKind::Backup);
        // The && keeps Commit from running after a failed write, so an incomplete temp file is not
        // renamed into place.
        return WriteFile(temp, record) && Commit(temp, GetAbsolutePath(), &backup);
    }
    }
    ThrowBackupMode();
}

bool FileSystemDataSourceBase::Commit(const std::string& temp, const std::string& actual, const std::string* backup)
{
    try {
        if (!backup) {
            storage_->ReplaceFile(temp, actual);
            return true;
        }
        // There is no actual file on a first save, or after a save that stopped between the two
        // moves. In the second case the backup is the only committed copy, so it must stay until
        // the temp file has been moved.
        if (storage_->FileExists(actual)) {
            // MoveFile refuses an existing destination, so the old backup has to go first; the
            // actual file is still in place at this point.
            storage_->DeleteFile(*backup);
            storage_->MoveFile(actual, *backup);
        }
        storage_->MoveFile(temp, actual);
        return true;
    } catch (...) {
        Internal::LogFailure("Failed to save file '" + actual + "'. See below for details.");
    }
    return false;
}

bool FileSystemDataSourceBase::WriteFile(const std::string& path, const Engine::Object& record)
{
    // Asked before the file is made: a record that cannot be written must not empty it.
    const Internal::SerializerForms forms = Internal::FormsOf(*serializer_, "Unsupported serializer type: ");
    if (!forms.Any()) return false;
    try {
        // A storage without folders does not implement this interface and skips the step. A bare
        // file name has an empty folder and needs none created.
        if (auto* folders = dynamic_cast<IHierarchicalFileSystemStorage*>(storage_.get())) {
            const std::string folder = Engine::Path::GetDirectoryName(path);
            if (!folder.empty() && !folders->DirectoryExists(folder)) folders->CreateDirectory(folder);
        }
        std::unique_ptr<Engine::Stream> stream = storage_->CreateFile(path);
        if (forms.stream) {
            forms.stream->Serialize(*stream, &record);
        } else {
            Internal::StreamCloser closer(*stream);
            // If this throws, the created file stays behind. WriteRecord passes the temp path, so
            // the next save just truncates that leftover.
            const std::string text = forms.text->Serialize(&record);
            Internal::WriteTextAndClose(*stream, text);
        }
        return true;
    } catch (const Engine::IOException&) {
        Internal::LogFailure("Failed to save file '" + path + "'. See below for details.");
    } catch (...) {
        Internal::LogFailure("Failed to serialize object to file '" + path + "'. See below for details.");
    }
    return false;
}

// Storage errors reach the caller here, unlike in reading and writing. Files that do not exist are
// no error, so no existence checks are needed.
void FileSystemDataSourceBase::DeleteFiles()
{
    switch (backupMode_) {
    case DataSourceBackupMode::Disabled: storage_->DeleteFile(GetAbsolutePath()); return;
    case DataSourceBackupMode::KeepPreviousCopy:
        storage_->DeleteFile(GetAbsolutePath(DataSourceFileKind::Temp));
        storage_->DeleteFile(GetAbsolutePath());
        storage_->DeleteFile(GetAbsolutePath(DataSourceFileKind::Backup));
        return;
    }
    ThrowBackupMode();
}

// With Disabled each kind resolves to the actual file, so asking for Backup or Temp deletes the
// record itself.
void FileSystemDataSourceBase::DeleteFile(DataSourceFileKind kind) { storage_->DeleteFile(GetAbsolutePath(kind)); }

} // namespace Corvel
