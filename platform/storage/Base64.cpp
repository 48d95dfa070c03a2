/*
 * Converts between bytes and Base64 text in groups of three bytes to four characters. The writer
 * gathers bytes until a group is full or a flush asks for it; the reader collects six bits per
 * character and hands out whole bytes. Base64Stream puts one of the two, chosen by its mode,
 * behind the general stream interface, and the whole-text functions run them over a memory stream.
 * The writer must be flushed or disposed before its output is read, or an incomplete last group is
 * absent.
 */
#include "platform/storage/Base64.h"

#include "engine/types/Exceptions.h"
#include "framework/common/BuildInfo.h"

namespace Corvel {

namespace {

// The reader rejects values of 64 and up, so this mark must stay out of the range 0 to 63. "="
// gets it too, which is why the reader tests for padding before looking a character up.
constexpr std::uint8_t kOutside = 66;

std::array<std::uint8_t, 256> MakeDecodeLookup()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(kOutside);
    // The place in the alphabet is the value: "A" becomes 0, "a" 26, "0" 52 and "/" 63.
    for (std::size_t i = 0; i < Base64CharSet::Alphabet.size(); ++i)
        table[static_cast<unsigned char>(Base64CharSet::Alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

} // namespace

const std::array<std::uint8_t, 256> Base64CharSet::DecodeLookup = MakeDecodeLookup();

// ---------------------------------------------------------------- reader

Base64Reader::Base64Reader(Engine::StreamPtr input, bool autoDisposeBaseStream)
    : baseStream_(std::move(input)), autoDisposeBaseStream_(autoDisposeBaseStream)
{
    if (!baseStream_) throw Engine::ArgumentNullException("input");
}

Base64Reader::~Base64Reader()
{
    // Closing the base stream may throw, and an exception leaving a destructor would end the
    // program.
    try {
        Dispose();
    } catch (...) {
    }
}

int Base64Reader::ReadByte()
{
    if (disposed_) throw Engine::ObjectDisposedException("Base64Reader");
    // Takes the oldest eight pending bits. Bits already handed out may remain above them in
    // buffer_, and the mask removes those.
    auto take = [this] {
        bufferLength_ -= 8;
        return static_cast<int>((buffer_ >> bufferLength_) & 0xFFu);
    };
    // A full group holds 24 bits, so one read of four characters serves three calls; the base
    // stream is touched again only when fewer than eight bits remain.
    if (bufferLength_ >= 8) return take();

    int count = 0;
    for (;;) {
        const int c = baseStream_->ReadByte();
        if (c < 0) {
            // The text may end only between groups; after one to three characters of a group the
            // end is an error.
            if (count == 0) return -1;
            throw Engine::EndOfStreamException("Unexpected end of stream.");
        }
        ++count;
        // Padding counts towards the four characters but adds no bits. "TQ==" gives 19 and 16,
        // that is 12 bits; four are spare, and the remaining eight are 77, the letter "M".
        if (c != '=') {
            const std::uint8_t bits = Base64CharSet::DecodeLookup[static_cast<std::size_t>(c)];
            if (bits >= 64) throw Engine::FormatException("Non-valid character in base64");
            buffer_ = (buffer_ << 6) | bits;
            bufferLength_ += 6;
        }
        if (count == 4) {
            // Padding leaves bits that belong to no byte; dropping them keeps the next
            // group aligned, and a group of padding alone carries nothing.
            const int spare = bufferLength_ % 8;
            buffer_ >>= spare;
            bufferLength_ -= spare;
            if (bufferLength_ >= 8) return take();
            // Reached when the group gave no whole byte, as with "====". Reading goes on with the
            // next group, because -1 would tell the caller that the text is over.
            buffer_ = 0;
            count = 0;
        }
    }
}

std::size_t Base64Reader::Read(std::span<std::uint8_t> buffer)
{
    std::size_t stored = 0;
    while (stored < buffer.size()) {
        // An exception passes straight through, so the caller gets no count for bytes already
        // stored by this call.
        const int byte = ReadByte();
        if (byte < 0) break;
        buffer[stored++] = static_cast<std::uint8_t>(byte);
    }
    return stored;
}

void Base64Reader::Dispose()
{
    if (disposed_) return;
    // Set before closing, so a Close that throws is not tried again by the destructor.
    disposed_ = true;
    if (autoDisposeBaseStream_) baseStream_->Close();
}

// ---------------------------------------------------------------- writer

Base64Writer::Base64Writer(Engine::StreamPtr output, bool autoDisposeBaseStream)
    : baseStream_(std::move(output)), autoDisposeBaseStream_(autoDisposeBaseStream)
{
    if (!baseStream_) throw Engine::ArgumentNullException("output");
}

Base64Writer::~Base64Writer()
{
    try {
        Dispose();
    } catch (...) {
    }
}

void Base64Writer::Write(std::uint8_t value)
{
    if (disposed_) throw Engine::ObjectDisposedException("Base64Writer");
    // The first byte takes bits 16 to 23, the second 8 to 15, the third 0 to 7; "M" (0x4D) alone
    // makes 0x4D0000.
    buffer_ |= static_cast<std::uint32_t>(value) << (16 - 8 * bufferIndex_);
    ++bufferIndex_;
    isFlushed_ = false;
    if (bufferIndex_ == 3) Flush();
}

void Base64Writer::Write(std::span<const std::uint8_t> buffer)
{
    for (std::uint8_t value : buffer) Write(value);
}

void Base64Writer::Flush()
{
    if (disposed_) throw Engine::ObjectDisposedException("Base64Writer");
    // Nothing was added since the last flush, so the base stream already holds the current text.
    if (isFlushed_) return;
    std::uint8_t chars[4];
    // Cuts the 24 bits into four values from the top. For 0x4D0000 they are 19, 16, 0 and 0, or
    // "TQAA", whose last two characters then turn into padding.
    for (int i = 0; i < 4; ++i)
        chars[i] = static_cast<std::uint8_t>(Base64CharSet::Alphabet[(buffer_ >> (18 - 6 * i)) & 0x3Fu]);
    if (bufferIndex_ == 3) {
        baseStream_->Write(chars);
        buffer_ = 0;
        bufferIndex_ = 0;
    } else if (bufferIndex_ > 0) {
        // Provisional: the group is written with its padding and overwritten once it is complete.
        for (int i = bufferIndex_ + 1; i < 4; ++i) chars[i] = '=';
        // buffer_ and bufferIndex_ are kept, so the next flush writes the whole group again:
        // "TQ==" is overwritten by "TWE=" once "a" follows "M". Until then the base stream's
        // position stands before the group, not at the end of the text.
        const std::int64_t position = baseStream_->Position();
        baseStream_->Write(chars);
        baseStream_->SetPosition(position);
    }
    isFlushed_ = true;
}

void Base64Writer::Dispose()
{
    if (disposed_) return;
    // Has to come before disposed_ is set, since Flush throws on a disposed writer. If it fails,
    // the writer stays undisposed and the destructor tries once more.
    Flush();
    disposed_ = true;
    if (autoDisposeBaseStream_) baseStream_->Close();
}

// ---------------------------------------------------------------- stream

namespace {
// Being noreturn, it lets the non-void members below call it without returning a value.
[[noreturn]] void Unsupported() { throw Engine::NotSupportedException("Specified method is not supported."); }
} // namespace

Base64Stream::Base64Stream(Engine::StreamPtr baseStream, Base64StreamMode mode) : baseStream_(std::move(baseStream)), mode_(mode)
{
    if (!baseStream_) throw Engine::ArgumentNullException("baseStream");
    switch (mode_) {
    // The false leaves the base stream open when the writer or reader is disposed.
    case Base64StreamMode::Encode: writer_ = std::make_unique<Base64Writer>(baseStream_, false); break;
    case Base64StreamMode::Decode: reader_ = std::make_unique<Base64Reader>(baseStream_, false); break;
    default: throw NotImplementedException();
    }
}

Base64Stream::~Base64Stream()
{
    try {
        Close();
    } catch (...) {
    }
}

bool Base64Stream::CanRead() const { return !closed_ && mode_ == Base64StreamMode::Decode && baseStream_->CanRead(); }
bool Base64Stream::CanWrite() const { return !closed_ && mode_ == Base64StreamMode::Encode && baseStream_->CanWrite(); }

Base64Reader& Base64Stream::Reader()
{
    // Tested before the mode, so a closed stream reports that it is closed even when the call
    // would not suit its mode.
    if (closed_) throw Engine::ObjectDisposedException("Base64Stream");
    if (!reader_) throw Engine::NotSupportedException("Base64Stream");
    return *reader_;
}

Base64Writer& Base64Stream::Writer()
{
    if (closed_) throw Engine::ObjectDisposedException("Base64Stream");
    if (!writer_) throw Engine::NotSupportedException("Base64Stream");
    return *writer_;
}

std::size_t Base64Stream::Read(std::span<std::uint8_t> buffer) { return Reader().Read(buffer); }
int Base64Stream::ReadByte() { return Reader().ReadByte(); }
void Base64Stream::Write(std::span<const std::uint8_t> buffer) { Writer().Write(buffer); }
void Base64Stream::WriteByte(std::uint8_t value) { Writer().Write(value); }

std::int64_t Base64Stream::Length() const { Unsupported(); }
void Base64Stream::SetLength(std::int64_t) { Unsupported(); }
std::int64_t Base64Stream::Position() const { Unsupported(); }
void Base64Stream::SetPosition(std::int64_t) { Unsupported(); }
std::int64_t Base64Stream::Seek(std::int64_t, Engine::SeekOrigin) { Unsupported(); }

void Base64Stream::Flush()
{
    if (closed_) throw Engine::ObjectDisposedException("Base64Stream");
    // The writer goes first so that its pending characters are in the base stream when that is
    // flushed in turn.
    if (writer_) writer_->Flush();
    baseStream_->Flush();
}

void Base64Stream::Close()
{
    if (closed_) return;
    closed_ = true;
    if (writer_) writer_->Dispose();
    if (reader_) reader_->Dispose();
}

// ---------------------------------------------------------------- whole texts

std::string Base64Encode(std::span<const std::uint8_t> bytes)
{
    auto text = std::make_shared<Engine::MemoryStream>();
    {
        Base64Writer writer(text, false);
        writer.Write(bytes);
        // Disposed by hand so that an error reaches the caller; the destructor would swallow it.
        writer.Dispose();
    }
    // Takes the whole content rather than reading from the current position, which stands before
    // an incomplete last group.
    return std::string(text->Bytes().begin(), text->Bytes().end());
}

std::vector<std::uint8_t> Base64Decode(std::string_view text)
{
    auto input = std::make_shared<Engine::MemoryStream>(std::vector<std::uint8_t>(text.begin(), text.end()));
    Base64Reader reader(input, false);
    std::vector<std::uint8_t> out;
    // Four characters give at most three bytes, so 8 characters reserve 6; padding only makes the
    // result shorter.
    out.reserve(text.size() / 4 * 3);
    for (int byte = reader.ReadByte(); byte >= 0; byte = reader.ReadByte()) out.push_back(static_cast<std::uint8_t>(byte));
    return out;
}

} // namespace Corvel
