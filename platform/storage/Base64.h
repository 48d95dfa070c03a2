// Base64 (the standard alphabet of RFC 4648, padded, no line breaks) as streams.
//
// Base64Writer turns bytes into text on its base stream. After any Flush the base stream
// holds valid padded text of every byte written so far: an incomplete last group is
// written with its padding and the position is set back before it, so that the next
// bytes overwrite it. Flushing in the middle of a group therefore needs a base stream
// whose position can be set.
//
// Base64Reader turns text back into bytes. "=" is skipped wherever it stands; any other
// character outside the alphabet (line breaks and spaces included) is a FormatException
// "Non-valid character in base64"; text that ends inside a group of four is an
// EndOfStreamException "Unexpected end of stream.". The bits that padding leaves over at
// the end of a group are dropped.
//
// Both use their base stream after construction and dispose it with themselves only when
// asked to (autoDisposeBaseStream); a second Dispose does nothing, and any other use of a
// disposed reader or writer is an ObjectDisposedException.
#pragma once

#include "engine/io/Stream.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

struct Base64CharSet {
    static constexpr std::string_view Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Code of a character -> its 6-bit value; 64 or more marks a character outside the alphabet.
    static const std::array<std::uint8_t, 256> DecodeLookup;
};

class Base64Reader {
public:
    Base64Reader(Engine::StreamPtr input, bool autoDisposeBaseStream);
    ~Base64Reader();
    Base64Reader(const Base64Reader&) = delete;
    Base64Reader& operator=(const Base64Reader&) = delete;

    const Engine::StreamPtr& BaseStream() const { return baseStream_; }
    bool AutoDisposeBaseStream() const { return autoDisposeBaseStream_; }

    // The next byte, or -1 at the end of the text.
    int ReadByte();
    // Bytes stored into `buffer`; fewer than asked only at the end.
    std::size_t Read(std::span<std::uint8_t> buffer);
    void Dispose();

private:
    Engine::StreamPtr baseStream_;
    bool autoDisposeBaseStream_;
    std::uint32_t buffer_ = 0;
    int bufferLength_ = 0;
    bool disposed_ = false;
};

class Base64Writer {
public:
    Base64Writer(Engine::StreamPtr output, bool autoDisposeBaseStream);
    // Disposes (flushing) when not done yet; errors are swallowed there.
    ~Base64Writer();
    Base64Writer(const Base64Writer&) = delete;
    Base64Writer& operator=(const Base64Writer&) = delete;

    const Engine::StreamPtr& BaseStream() const { return baseStream_; }
    bool AutoDisposeBaseStream() const { return autoDisposeBaseStream_; }

    void Write(std::uint8_t value);
    void Write(std::span<const std::uint8_t> buffer);
    void Flush();
    void Dispose();

private:
    Engine::StreamPtr baseStream_;
    bool autoDisposeBaseStream_;
    std::uint32_t buffer_ = 0;
    int bufferIndex_ = 0;
    bool isFlushed_ = true;
    bool disposed_ = false;
};

enum class Base64StreamMode : std::int32_t { Encode = 0, Decode = 1 };

// A stream that encodes what is written to it (Encode) or decodes what is read from it
// (Decode) over a base stream, through one reader or writer that leaves the base stream
// open. Closing it flushes a pending group; the base stream stays open. It cannot seek:
// Length, Position, SetPosition, Seek and SetLength are NotSupportedException, as are
// reads in Encode mode and writes in Decode mode (message "Base64Stream").
class Base64Stream final : public Engine::Stream {
public:
    // NotImplementedException for a mode other than the two.
    Base64Stream(Engine::StreamPtr baseStream, Base64StreamMode mode);
    ~Base64Stream() override;

    Base64StreamMode Mode() const { return mode_; }

    bool CanRead() const override;
    bool CanWrite() const override;
    bool CanSeek() const override { return false; }
    std::size_t Read(std::span<std::uint8_t> buffer) override;
    int ReadByte() override;
    void Write(std::span<const std::uint8_t> buffer) override;
    void WriteByte(std::uint8_t value) override;
    std::int64_t Length() const override;
    void SetLength(std::int64_t length) override;
    std::int64_t Position() const override;
    void SetPosition(std::int64_t position) override;
    std::int64_t Seek(std::int64_t offset, Engine::SeekOrigin origin) override;
    // The writer's pending group (Encode mode), then the base stream.
    void Flush() override;
    void Close() override;
    bool IsClosed() const override { return closed_; }

private:
    Base64Reader& Reader();
    Base64Writer& Writer();

    Engine::StreamPtr baseStream_;
    Base64StreamMode mode_;
    std::unique_ptr<Base64Reader> reader_;
    std::unique_ptr<Base64Writer> writer_;
    bool closed_ = false;
};

// Whole texts: the encoding of `bytes`, and the bytes of `text` (the reader's rules and errors).
std::string Base64Encode(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> Base64Decode(std::string_view text);

} // namespace Corvel
