// The streaming Base64 writer and reader and the stream over them.
#include "engine/types/Exceptions.h"
#include "framework/common/BuildInfo.h"
#include "platform/storage/Base64.h"
#include "tests/platform/host/ErrorText.h"

#include <gtest/gtest.h>

using namespace Corvel;
using BrimTest::ErrorOf;

namespace {

// Exercises Base64 in both directions over in-memory streams: whole strings, the incremental
// writer and reader, and the stream class that wraps them. These helpers turn literals into bytes
// or a readable stream and back, so expectations can be written as text. The writer tests look at
// the output and its position between calls, because a flush may leave a group open. The remaining
// tests fix the error texts, who closes the base stream, and which operations each stream mode
// refuses.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }
std::shared_ptr<Engine::MemoryStream> TextStream(std::string_view text) { return std::make_shared<Engine::MemoryStream>(Bytes(text)); }

struct Vector {
    const char* plain;
    const char* encoded;
};

class Rfc4648 : public testing::TestWithParam<Vector> {};

TEST_P(Rfc4648, EncodesAndDecodes)
{
    EXPECT_EQ(Base64Encode(Bytes(GetParam().plain)), GetParam().encoded);
    EXPECT_EQ(Text(Base64Decode(GetParam().encoded)), GetParam().plain);
}

// Lengths 0 to 6 meet each remainder of three at least twice: one byte left over gives two padding
// signs, as in "f" to "Zg==", two give one, as in "fo" to "Zm8=", and none gives no padding.
INSTANTIATE_TEST_SUITE_P(Vectors, Rfc4648,
                         testing::Values(Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
                                         Vector{"foob", "Zm9vYg=="}, Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"}));

TEST(Base64WriterTest, AFullGroupIsWrittenAtOnce)
{
    auto out = std::make_shared<Engine::MemoryStream>();
    Base64Writer writer(out, false);
    // Three bytes are 24 bits, exactly four characters, so they appear without a Flush.
    writer.Write(Bytes("ABC"));
    EXPECT_EQ(Text(out->Bytes()), "QUJD");
    EXPECT_EQ(out->Position(), 4);
}

// The padded quartet of a flush is provisional: the position stays before it and the
// bytes that complete the group overwrite it.
TEST(Base64WriterTest, AFlushedPartialGroupIsOverwrittenByTheBytesThatCompleteIt)
{
    auto out = std::make_shared<Engine::MemoryStream>();
    Base64Writer writer(out, false);
    writer.Write(Bytes("ABC"));
    // 'A' is 01000001: the first six bits give Q, the remaining 01 filled up with zeros gives Q
    // again, and two padding signs complete the quartet.
    writer.Write('A');
    writer.Flush();
    EXPECT_EQ(Text(out->Bytes()), "QUJDQQ==");
    EXPECT_EQ(out->Position(), 4);

    writer.Write('B');
    writer.Flush();
    EXPECT_EQ(Text(out->Bytes()), "QUJDQUI=");
    EXPECT_EQ(out->Position(), 4);

    // The third byte closes the group, so "QUJD" replaces "QUI=" without a Flush and the position
    // moves on from 4 to 8.
    writer.Write('C');
    EXPECT_EQ(Text(out->Bytes()), "QUJDQUJD");
    EXPECT_EQ(out->Position(), 8);
}

TEST(Base64WriterTest, DisposeFlushesAndClosesTheBaseStreamOnlyWhenAsked)
{
    auto kept = std::make_shared<Engine::MemoryStream>();
    {
        Base64Writer writer(kept, false);
        writer.Write('f');
        writer.Dispose();
        // A second Dispose must neither throw nor write the last group again.
        writer.Dispose();
        EXPECT_THROW(writer.Write('o'), Engine::ObjectDisposedException);
    }
    EXPECT_EQ(Text(kept->Bytes()), "Zg==");
    EXPECT_FALSE(kept->IsClosed());

    auto owned = std::make_shared<Engine::MemoryStream>();
    {
        Base64Writer writer(owned, true);
        // There is no Dispose call here: leaving the scope must write the pending byte and close
        // the stream.
        writer.Write('f');
    }
    EXPECT_TRUE(owned->IsClosed());
    EXPECT_EQ(Text(owned->Bytes()), "Zg==");
}

TEST(Base64ReaderTest, ReadsTheBytesThenTheEnd)
{
    Base64Reader reader(TextStream("QUJD"), false);
    EXPECT_EQ(reader.ReadByte(), 'A');
    EXPECT_EQ(reader.ReadByte(), 'B');
    EXPECT_EQ(reader.ReadByte(), 'C');
    EXPECT_EQ(reader.ReadByte(), -1);
    // The end is reported again on every further call; -1 cannot be mistaken for data, as bytes
    // run from 0 to 255.
    EXPECT_EQ(reader.ReadByte(), -1);
}

struct BadText {
    const char* text;
    const char* error;
};

class Base64BadText : public testing::TestWithParam<BadText> {};

TEST_P(Base64BadText, FailsWithTheReadersMessage)
{
    EXPECT_EQ(ErrorOf([] { Base64Decode(GetParam().text); }), GetParam().error);
}

// The first two texts stop inside a group, after 3 and after 4 + 2 characters; missing padding is
// not filled in. The others hold a character outside the standard alphabet. Line breaks and spaces
// count as such, and so does the '-' of the URL variant.
INSTANTIATE_TEST_SUITE_P(Texts, Base64BadText,
                         testing::Values(BadText{"QUJ", "Unexpected end of stream."}, BadText{"QUJDQQ", "Unexpected end of stream."},
                                         BadText{"QUJD\n", "Non-valid character in base64"},
                                         BadText{"QU\r\nJD", "Non-valid character in base64"},
                                         BadText{" QUJD", "Non-valid character in base64"},
                                         BadText{"QU-D", "Non-valid character in base64"},
                                         BadText{"QUJ\xC3\xA9", "Non-valid character in base64"}));

TEST(Base64ReaderTest, PaddingIsSkippedAndItsSpareBitsAreDropped)
{
    // A padded group in the middle does not shift the groups after it, and a group of
    // padding alone gives nothing.
    EXPECT_EQ(Text(Base64Decode("QQ==QUJD")), "AABC");
    // "QUI" carries 18 bits: 16 make A and B, the last two are dropped, and the next group starts
    // afresh with ABC.
    EXPECT_EQ(Text(Base64Decode("QUI=QUJD")), "ABABC");
    EXPECT_EQ(Text(Base64Decode("====")), "");
    EXPECT_EQ(Text(Base64Decode("QUJD====QQ==")), "ABCA");
}

TEST(Base64ReaderTest, ReadFillsTheBufferUntilTheEndAndDisposeClosesOnlyWhenAsked)
{
    auto in = TextStream("Zm9vYmFy");
    {
        Base64Reader reader(in, true);
        std::uint8_t buffer[4];
        // Four bytes need one whole group and the first byte of the next, so the reader must keep
        // the other two for the following call.
        EXPECT_EQ(reader.Read(buffer), 4u);
        EXPECT_EQ(Text({buffer, buffer + 4}), "foob");
        // Only two bytes are left. The rest of the buffer still holds the previous read, so the
        // check below looks at the first two alone.
        EXPECT_EQ(reader.Read(buffer), 2u);
        EXPECT_EQ(Text({buffer, buffer + 2}), "ar");
        reader.Dispose();
        EXPECT_THROW(reader.ReadByte(), Engine::ObjectDisposedException);
    }
    EXPECT_TRUE(in->IsClosed());
}

TEST(Base64StreamTest, EncodesWhatIsWrittenAndDecodesWhatIsRead)
{
    auto text = std::make_shared<Engine::MemoryStream>();
    Base64Stream encoder(text, Base64StreamMode::Encode);
    EXPECT_TRUE(encoder.CanWrite());
    EXPECT_FALSE(encoder.CanRead());
    EXPECT_FALSE(encoder.CanSeek());
    encoder.Write(Bytes("fooba"));
    encoder.Flush();
    EXPECT_EQ(Text(text->Bytes()), "Zm9vYmE=");
    // The flush above left "YmE=" open; 'r' completes that group, which becomes "YmFy".
    encoder.WriteByte('r');
    encoder.Close();
    EXPECT_EQ(Text(text->Bytes()), "Zm9vYmFy");
    EXPECT_FALSE(text->IsClosed()) << "the base stream stays open";

    Base64Stream decoder(TextStream("Zm9vYmFy"), Base64StreamMode::Decode);
    EXPECT_TRUE(decoder.CanRead());
    EXPECT_FALSE(decoder.CanWrite());
    EXPECT_EQ(decoder.ReadByte(), 'f');
    // ReadToEnd continues after the byte already taken, so the 'f' is not repeated.
    EXPECT_EQ(Text(decoder.ReadToEnd()), "oobar");
}

TEST(Base64StreamTest, RefusesWhatItCannotDo)
{
    Base64Stream encoder(std::make_shared<Engine::MemoryStream>(), Base64StreamMode::Encode);
    Base64Stream decoder(TextStream("QUJD"), Base64StreamMode::Decode);

    std::uint8_t buffer[1];
    // Using a stream in the wrong direction fails with the class name as the error text.
    EXPECT_EQ(ErrorOf([&] { encoder.ReadByte(); }), "Base64Stream");
    EXPECT_EQ(ErrorOf([&] { encoder.Read(buffer); }), "Base64Stream");
    EXPECT_EQ(ErrorOf([&] { decoder.WriteByte(1); }), "Base64Stream");
    EXPECT_EQ(ErrorOf([&] { decoder.Write(buffer); }), "Base64Stream");
    // Length, position and seeking are refused in both modes.
    for (Base64Stream* stream : {&encoder, &decoder}) {
        EXPECT_THROW(stream->Length(), Engine::NotSupportedException);
        EXPECT_THROW(stream->SetLength(0), Engine::NotSupportedException);
        EXPECT_THROW(stream->Position(), Engine::NotSupportedException);
        EXPECT_THROW(stream->SetPosition(0), Engine::NotSupportedException);
        EXPECT_THROW(stream->Seek(0, Engine::SeekOrigin::Begin), Engine::NotSupportedException);
    }
    // The value 2 is neither of the two modes used above; the constructor itself must reject it.
    EXPECT_THROW(Base64Stream(std::make_shared<Engine::MemoryStream>(), static_cast<Base64StreamMode>(2)), NotImplementedException);
}

} // namespace
