// Seekable byte streams: the base every reader and writer of bytes works against, one
// over a growable buffer in memory and one over a file.
//
//   auto file = FileStream::Create(path, /*syncOnClose=*/true);
//   file->Write(bytes);
//   file->Close();                   // flushed (and on the disk) or an IOException
//
// Positions and lengths are in bytes from the start. Close() may be called any number
// of times; other calls on a closed stream throw ObjectDisposedException. A stream that
// cannot do something (read, write, seek) throws NotSupportedException. Destroying an
// open stream closes it and swallows any error: close explicitly where a failed write
// must be seen. Not thread-safe.
#pragma once

#include "engine/io/IOException.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

// The stream ended in the middle of something that needed more bytes.
class EndOfStreamException : public IOException {
public:
    explicit EndOfStreamException(const std::string& message = "Unexpected end of stream.") : IOException(message, {}) {}
};

enum class SeekOrigin : std::int32_t { Begin = 0, Current = 1, End = 2 };

class Stream {
public:
    Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    virtual bool CanRead() const = 0;
    virtual bool CanWrite() const = 0;
    virtual bool CanSeek() const = 0;

    // Up to buffer.size() bytes; 0 only at the end (or for an empty buffer).
    virtual std::size_t Read(std::span<std::uint8_t> buffer) = 0;
    // The next byte, or -1 at the end.
    virtual int ReadByte();
    virtual void Write(std::span<const std::uint8_t> buffer) = 0;
    virtual void WriteByte(std::uint8_t value);

    virtual std::int64_t Length() const = 0;
    virtual void SetLength(std::int64_t length) = 0;
    virtual std::int64_t Position() const = 0;
    // A position past the end is allowed; a write there fills the gap with zeros.
    virtual void SetPosition(std::int64_t position) = 0;
    // The new position; ArgumentOutOfRangeException for one before the start.
    virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
    virtual void Flush() = 0;

    virtual void Close() = 0;
    virtual bool IsClosed() const = 0;

    // Everything from the current position to the end.
    std::vector<std::uint8_t> ReadToEnd();
};

using StreamPtr = std::shared_ptr<Stream>;

class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    ~MemoryStream() override = default;

    bool CanRead() const override { return !closed_; }
    bool CanWrite() const override { return !closed_; }
    bool CanSeek() const override { return !closed_; }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    void Write(std::span<const std::uint8_t> buffer) override;
    std::int64_t Length() const override;
    void SetLength(std::int64_t length) override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    void Flush() override {}
    void Close() override { closed_ = true; }
    bool IsClosed() const override { return closed_; }

    // The content, also after Close (a writer closes its stream; its bytes stay readable).
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> ToArray() const { return bytes_; }

private:
    void CheckOpen() const;

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
    bool closed_ = false;
};

// A file opened for reading (Open) or created or truncated for writing (Create). A
// writable file can also seek back and overwrite what it wrote. Errors are IOException
// naming the path.
class FileStream final : public Stream {
public:
    // The existing file, read-only.
    static std::unique_ptr<FileStream> Open(const std::string& path);
    // A new or emptied file, write-only. With syncOnClose, Close also puts the content on
    // the disk before it returns, so a rename that follows cannot outlive the data.
    static std::unique_ptr<FileStream> Create(const std::string& path, bool syncOnClose = false);
    ~FileStream() override;

    const std::string& Path() const { return path_; }

    bool CanRead() const override { return file_ && !writable_; }
    bool CanWrite() const override { return file_ && writable_; }
    bool CanSeek() const override { return file_ != nullptr; }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    int ReadByte() override;
    void Write(std::span<const std::uint8_t> buffer) override;
    void WriteByte(std::uint8_t value) override;
    std::int64_t Length() const override;
    void SetLength(std::int64_t length) override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
    // Hands the buffered bytes to the system; with toDisk, waits until they are on the disk.
    void Flush() override { Flush(false); }
    void Flush(bool toDisk);
    void Close() override;
    bool IsClosed() const override { return file_ == nullptr; }

private:
    FileStream(std::FILE* file, std::string path, bool writable, bool syncOnClose);
    void CheckOpen() const;
    void CheckCan(bool can, const char* what) const;
    [[noreturn]] void Fail(const char* what, int error) const;

    std::FILE* file_;
    std::string path_;
    bool writable_;
    bool syncOnClose_;
};

} // namespace Engine
