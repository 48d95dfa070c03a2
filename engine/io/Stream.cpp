/*
 * Implements byte streams over a vector in memory and over a C stdio file, on a base that builds
 * single-byte calls and ReadToEnd from Read and Write. Reads, writes and seeks first check that
 * the stream is open, and FileStream also checks the direction it was opened for. Seek in both
 * classes turns its origin into an absolute offset with Resolve and passes that to SetPosition.
 * Bytes written to a file wait in the stdio buffer, so size, truncation and sync calls flush
 * first, and a write error may surface only there or in Close.
 */
#include "engine/io/Stream.h"

#include "engine/types/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

// ---------------------------------------------------------------- base

int Stream::ReadByte()
{
    std::uint8_t byte = 0;
    // The int result keeps the byte 255 distinct from the -1 that marks the end.
    return Read(std::span<std::uint8_t>(&byte, 1)) == 1 ? byte : -1;
}

void Stream::WriteByte(std::uint8_t value) { Write(std::span<const std::uint8_t>(&value, 1)); }

std::vector<std::uint8_t> Stream::ReadToEnd()
{
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16 * 1024];
    for (;;) {
        // A short read is not the end; only a count of zero stops the loop.
        const std::size_t n = Read(chunk);
        if (n == 0) break;
        out.insert(out.end(), chunk, chunk + n);
    }
    return out;
}

namespace {

// Turns an origin and offset into an absolute position. With length 10, End and -3 give 7, while
// End and -11 give -1 and throw.
std::int64_t Resolve(std::int64_t offset, SeekOrigin origin, std::int64_t position, std::int64_t length)
{
    std::int64_t base = 0;
    switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::Current: base = position; break;
    case SeekOrigin::End: base = length; break;
    default: throw ArgumentException("Invalid seek origin.", "origin");
    }
    // The upper bound is tested by subtraction because base + offset could itself overflow. A
    // negative offset needs no such test, as base is never below zero.
    if ((offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) || base + offset < 0)
        throw ArgumentOutOfRangeException("offset", "An attempt was made to move the position before the beginning of the stream.");
    return base + offset;
}

} // namespace

// ---------------------------------------------------------------- memory

void MemoryStream::CheckOpen() const
{
    if (closed_) throw ObjectDisposedException("MemoryStream");
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer)
{
    CheckOpen();
    // The position may lie past the end, where the unsigned subtraction below would wrap to a huge
    // count.
    if (position_ >= bytes_.size()) return 0;
    const std::size_t n = std::min(buffer.size(), bytes_.size() - position_);
    std::memcpy(buffer.data(), bytes_.data() + position_, n);
    position_ += n;
    return n;
}

void MemoryStream::Write(std::span<const std::uint8_t> buffer)
{
    CheckOpen();
    // Without this return, an empty write past the end would still grow the buffer up to the
    // position.
    if (buffer.empty()) return;
    const std::size_t end = position_ + buffer.size();
    // Growing fills any gap with zeros: with 4 bytes and position 6, writing 2 bytes resizes to 8
    // and leaves bytes 4 and 5 zero.
    if (end > bytes_.size()) bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer.data(), buffer.size());
    position_ = end;
}

std::int64_t MemoryStream::Length() const
{
    CheckOpen();
    return static_cast<std::int64_t>(bytes_.size());
}

void MemoryStream::SetLength(std::int64_t length)
{
    CheckOpen();
    if (length < 0) throw ArgumentOutOfRangeException("value", "Stream length must be non-negative.");
    bytes_.resize(static_cast<std::size_t>(length));
    position_ = std::min(position_, bytes_.size());
}

std::int64_t MemoryStream::Position() const
{
    CheckOpen();
    return static_cast<std::int64_t>(position_);
}

void MemoryStream::SetPosition(std::int64_t position)
{
    CheckOpen();
    if (position < 0) throw ArgumentOutOfRangeException("value", "Non-negative number required.");
    position_ = static_cast<std::size_t>(position);
}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    SetPosition(Resolve(offset, origin, Position(), Length()));
    return Position();
}

// ---------------------------------------------------------------- file

namespace {

// The error number is passed in, so a caller can save errno before a later call overwrites it.
std::string Describe(const char* what, const std::string& path, int error)
{
    return std::string(what) + " '" + path + "': " + std::strerror(error);
}

} // namespace

// Takes ownership of the open handle, which Close releases.
FileStream::FileStream(std::FILE* file, std::string path, bool writable, bool syncOnClose)
    : file_(file), path_(std::move(path)), writable_(writable), syncOnClose_(syncOnClose)
{
}

std::unique_ptr<FileStream> FileStream::Open(const std::string& path)
{
    // The "e" flag closes the descriptor on exec, so a launched program does not inherit it.
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (!file) throw IOException(Describe("Could not open file for reading", path, errno), path);
    struct stat info {};
    // Opening a folder for reading can succeed and fail only at the first read, so it is refused
    // here. The handle is closed by hand because no stream owns it yet.
    if (::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        throw IOException(Describe("Could not open file for reading", path, EISDIR), path);
    }
    return std::unique_ptr<FileStream>(new FileStream(file, path, false, false));
}

std::unique_ptr<FileStream> FileStream::Create(const std::string& path, bool syncOnClose)
{
    // Mode "w" empties an existing file at once, before anything is written.
    std::FILE* file = std::fopen(path.c_str(), "wbe");
    if (!file) throw IOException(Describe("Could not open file for writing", path, errno), path);
    return std::unique_ptr<FileStream>(new FileStream(file, path, true, syncOnClose));
}

FileStream::~FileStream()
{
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; callers that care close explicitly.
    }
}

void FileStream::CheckOpen() const
{
    if (!file_) throw ObjectDisposedException("FileStream");
}

void FileStream::CheckCan(bool can, const char* what) const
{
    // The open check comes first, so a closed stream reports being disposed rather than an
    // unsupported operation.
    CheckOpen();
    if (!can) throw NotSupportedException(std::string("Stream does not support ") + what + ".");
}

void FileStream::Fail(const char* what, int error) const { throw IOException(Describe(what, path_, error), path_); }

std::size_t FileStream::Read(std::span<std::uint8_t> buffer)
{
    CheckCan(!writable_, "reading");
    if (buffer.empty()) return 0;
    const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file_);
    // Bytes that arrived before an error are still returned; the call throws only when it got
    // none.
    if (n == 0 && std::ferror(file_)) Fail("Could not read file", errno);
    return n;
}

int FileStream::ReadByte()
{
    CheckCan(!writable_, "reading");
    const int c = std::fgetc(file_);
    // EOF stands for both the end and a failure, and ferror tells them apart.
    if (c == EOF && std::ferror(file_)) Fail("Could not read file", errno);
    return c == EOF ? -1 : c;
}

void FileStream::Write(std::span<const std::uint8_t> buffer)
{
    CheckCan(writable_, "writing");
    if (buffer.empty()) return;
    // Success means only that stdio accepted the bytes; a full disk may show up at a later flush
    // or Close.
    if (std::fwrite(buffer.data(), 1, buffer.size(), file_) != buffer.size()) Fail("Could not write file", errno);
}

void FileStream::WriteByte(std::uint8_t value)
{
    CheckCan(writable_, "writing");
    if (std::fputc(value, file_) == EOF) Fail("Could not write file", errno);
}

std::int64_t FileStream::Length() const
{
    CheckOpen();
    // fstat sees only what has reached the system, so buffered bytes would be missing from the
    // size.
    if (writable_ && std::fflush(file_) != 0) Fail("Could not write file", errno);
    struct stat info {};
    if (::fstat(::fileno(file_), &info) != 0) Fail("Could not read the size of file", errno);
    return static_cast<std::int64_t>(info.st_size);
}

void FileStream::SetLength(std::int64_t length)
{
    CheckCan(writable_, "writing");
    if (length < 0) throw ArgumentOutOfRangeException("value", "Stream length must be non-negative.");
    // Pending bytes go out before the cut; flushed afterwards, they could extend the file again.
    if (std::fflush(file_) != 0) Fail("Could not write file", errno);
    if (::ftruncate(::fileno(file_), static_cast<off_t>(length)) != 0) Fail("Could not resize file", errno);
    // Pulls the position back to the new end, so the next write leaves no gap of zeros.
    if (Position() > length) SetPosition(length);
}

std::int64_t FileStream::Position() const
{
    CheckOpen();
    // ftello counts buffered bytes too, so no flush is needed here.
    const off_t at = ::ftello(file_);
    if (at < 0) Fail("Could not read the position in file", errno);
    return static_cast<std::int64_t>(at);
}

void FileStream::SetPosition(std::int64_t position)
{
    CheckOpen();
    if (position < 0) throw ArgumentOutOfRangeException("value", "Non-negative number required.");
    if (::fseeko(file_, static_cast<off_t>(position), SEEK_SET) != 0) Fail("Could not seek in file", errno);
}

std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    // Length is fetched whatever the origin, so seeking in a writable file also flushes it and can
    // report a failed write.
    SetPosition(Resolve(offset, origin, Position(), Length()));
    return Position();
}

void FileStream::Flush(bool toDisk)
{
    CheckOpen();
    if (!writable_) return;
    if (std::fflush(file_) != 0) Fail("Could not write file", errno);
    // fsync covers only data the system already holds, hence the fflush before it.
    if (toDisk && ::fsync(::fileno(file_)) != 0) Fail("Could not write file", errno);
}

void FileStream::Close()
{
    if (!file_) return;
    std::FILE* file = file_;
    // Cleared before anything can fail, so the stream counts as closed even when this call throws,
    // and a second Close cannot release the handle twice.
    file_ = nullptr;
    int error = 0;
    if (writable_) {
        if (std::fflush(file) != 0) error = errno;
        if (error == 0 && syncOnClose_ && ::fsync(::fileno(file)) != 0) error = errno;
    }
    // The handle is released even after a failed flush or sync, and the first error is the one
    // reported.
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) Fail("Could not write file", error);
}

} // namespace Engine
