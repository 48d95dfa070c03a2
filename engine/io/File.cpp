/*
 * Reads, writes, copies, moves and deletes whole files, reporting failures as IOException or, in
 * the Try forms, as nullopt. Reads share ReadRaw, with the text forms also dropping a byte order
 * mark. Plain writes go through WriteFile straight into the target, whereas the atomic ones go
 * through WriteAtomic, which fills and flushes a temporary neighbour before renaming it over the
 * target. Both write paths use WriteFully and close the descriptor before throwing.
 */
#include "engine/io/File.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace Engine {
namespace {

std::string Describe(const char* what, const std::string& path, int error)
{
    return std::string(what) + " '" + path + "': " + std::strerror(error);
}

std::optional<std::string> ReadRaw(const std::string& path)
{
    std::error_code ec;
    // Folders, devices and pipes are turned away before opening, since a pipe could block and has
    // no size to measure.
    if (!fs::is_regular_file(fs::path(path), ec)) return std::nullopt;
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::string data;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    // An empty file skips the read and yields an empty string, which callers can tell apart from
    // nullopt.
    if (size > 0) {
        data.resize(static_cast<size_t>(size));
        in.seekg(0);
        in.read(data.data(), size);
        // If the file shrank after it was measured, the read comes up short and fails the stream,
        // so no partly filled buffer gets out.
        if (!in) return std::nullopt;
    }
    return data;
}

void StripBom(std::string& text)
{
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        text.erase(0, 3);
}

// Writes everything, retrying short writes and interruptions. Returns errno or 0.
int WriteFully(int fd, const void* data, size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            // A signal arrived before anything was written, so the same range is tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // write may accept fewer bytes than asked: if 4096 of 10000 go through, the next round
        // starts at offset 4096 with 5904 left.
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// The caller's flags choose between replacing (O_TRUNC) and adding at the end (O_APPEND). A
// missing file is created, but a missing parent folder is an error. The 0644 mode is narrowed by
// the umask and applies only to a newly created file.
void WriteFile(const std::string& path, const void* data, size_t size, int flags, bool sync)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (fd < 0) throw IOException(Describe("Could not open file for writing", path, errno), path);
    int error = WriteFully(fd, data, size);
    if (error == 0 && sync && ::fsync(fd) != 0) error = errno;
    // close can report a write error that was held back until now. It counts only if nothing
    // failed earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) throw IOException(Describe("Could not write file", path, error), path);
}

void SyncParentFolder(const std::string& path)
{
    // The rename itself lives in the folder's entry table; without this a power cut may
    // forget it even though the data blocks are safe.
    std::string folder = fs::path(path).parent_path().string();
    // A bare name such as "save.dat" has no parent part and lives in the working folder.
    if (folder.empty()) folder = ".";
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the rename has already happened, so a failure here is not reported as a failed
    // write.
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

// What is at `path` without following a link: 0 when nothing is, else the st_mode bits.
mode_t ModeAt(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return 0;
    return info.st_mode;
}

// The temporary of an atomic write, made by this call alone: a name that already holds
// something other than a plain file (a link, a device, a folder) is never written through.
int OpenTemporary(const std::string& temp)
{
    // The second attempt exists for the case where the first found a leftover and removed it. If
    // the name is taken again by then, the call gives up instead of looping.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // O_EXCL makes open fail with EEXIST when the name is taken, even by a dangling link, so a
        // descriptor returned here belongs to a newly created file.
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        const int error = errno;
        if (error != EEXIST) throw IOException(Describe("Could not create the temporary file", temp, error), temp);
        // A plain file there is the leftover of a write cut short: it goes.
        if (!S_ISREG(ModeAt(temp)) || (::unlink(temp.c_str()) != 0 && errno != ENOENT))
            throw IOException("Could not create the temporary file '" + temp + "': something that is not a file "
                              "of ours is in its place", temp);
    }
    throw IOException("Could not create the temporary file '" + temp + "': it keeps coming back", temp);
}

void WriteAtomic(const std::string& path, const void* data, size_t size)
{
    // Renaming over a link, a device or a pipe would replace it with a plain file.
    if (const mode_t mode = ModeAt(path); mode != 0 && !S_ISREG(mode))
        throw IOException("Could not replace '" + path + "': it exists and is not a regular file", path);
    // The temporary sits in the target's own folder because rename cannot cross file systems:
    // "save.json" is written as "save.json.tmp".
    const std::string temp = path + ".tmp";
    const int fd = OpenTemporary(temp);
    int error = WriteFully(fd, data, size);
    // The data must reach the disk before the rename; otherwise a power cut could leave the final
    // name pointing at incomplete contents.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        throw IOException(Describe("Could not write file", temp, error), temp);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        const int renameError = errno;
        ::unlink(temp.c_str());
        throw IOException(Describe("Could not replace file", path, renameError), path);
    }
    SyncParentFolder(path);
}

} // namespace

bool File::Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

std::optional<std::string> File::TryReadAllText(const std::string& path)
{
    auto text = ReadRaw(path);
    if (text) StripBom(*text);
    return text;
}

std::string File::ReadAllText(const std::string& path)
{
    auto text = TryReadAllText(path);
    // An empty file is a valid result; only nullopt, for a missing or unreadable file, throws.
    if (!text) throw IOException("Could not read file '" + path + "'", path);
    return std::move(*text);
}

std::optional<std::vector<std::uint8_t>> File::TryReadAllBytes(const std::string& path)
{
    auto raw = ReadRaw(path);
    if (!raw) return std::nullopt;
    // Bytes are returned as stored; a byte order mark is kept here, unlike in the text form.
    return std::vector<std::uint8_t>(raw->begin(), raw->end());
}

std::vector<std::uint8_t> File::ReadAllBytes(const std::string& path)
{
    auto bytes = TryReadAllBytes(path);
    if (!bytes) throw IOException("Could not read file '" + path + "'", path);
    return std::move(*bytes);
}

void File::WriteAllText(const std::string& path, std::string_view text)
{
    WriteFile(path, text.data(), text.size(), O_TRUNC, false);
}

void File::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes)
{
    WriteFile(path, bytes.data(), bytes.size(), O_TRUNC, false);
}

void File::AppendAllText(const std::string& path, std::string_view text)
{
    // With O_APPEND the system moves to the end of the file for each write, so existing content is
    // kept.
    WriteFile(path, text.data(), text.size(), O_APPEND, false);
}

void File::WriteAllTextAtomic(const std::string& path, std::string_view text)
{
    // Readers opening the path see either the old contents or the new ones, never a mixture,
    // because the switch is a single rename.
    WriteAtomic(path, text.data(), text.size());
}

void File::WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes)
{
    WriteAtomic(path, bytes.data(), bytes.size());
}

void File::Delete(const std::string& path)
{
    std::error_code ec;
    const auto p = fs::path(path);
    // Looks at the entry itself and not at what a link points to, so a link is removed and its
    // target stays. A path with nothing there returns quietly.
    auto status = fs::symlink_status(p, ec);
    if (ec || !fs::exists(status)) return;
    if (fs::is_directory(status)) throw IOException("Cannot delete a folder as a file: '" + path + "'", path);
    if (!fs::remove(p, ec) || ec)
        throw IOException("Could not delete file '" + path + "': " + ec.message(), path);
}

void File::Copy(const std::string& source, const std::string& destination, bool overwrite)
{
    if (!Exists(source)) throw IOException("Could not find file '" + source + "'", source);
    std::error_code ec;
    const auto options = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
    // Without overwrite, an existing destination makes copy_file fail and keeps its contents.
    if (!fs::copy_file(fs::path(source), fs::path(destination), options, ec) || ec) {
        const std::string reason = ec ? ec.message() : "target exists";
        throw IOException("Could not copy '" + source + "' to '" + destination + "': " + reason, destination);
    }
}

void File::Move(const std::string& source, const std::string& destination, bool overwrite)
{
    if (!Exists(source)) throw IOException("Could not find file '" + source + "'", source);
    std::error_code ec;
    // rename replaces an existing file without asking, so the refusal has to come first.
    if (!overwrite && fs::exists(fs::path(destination), ec))
        throw IOException("Could not move '" + source + "' to '" + destination + "': target exists", destination);
    fs::rename(fs::path(source), fs::path(destination), ec);
    // rename cannot move data between file systems, so the file is copied and the source deleted
    // afterwards. If the copy throws, the source is still there. Passing true is in keeping with
    // the caller's choice, as the overwrite test was made above.
    if (ec == std::errc::cross_device_link) {
        Copy(source, destination, true);
        Delete(source);
        return;
    }
    if (ec) throw IOException("Could not move '" + source + "' to '" + destination + "': " + ec.message(), destination);
}

} // namespace Engine
