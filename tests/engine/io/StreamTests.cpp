// The seekable byte streams: a buffer in memory and a file.
#include "engine/io/File.h"
#include "engine/io/Stream.h"
#include "engine/types/Exceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace Engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

class FileStreamTest : public ::testing::Test {
protected:
    // GoogleTest skips the test body when this fails fatally, so the tests can count on root
    // naming a real folder.
    void SetUp() override
    {
        // mkdtemp overwrites the six trailing X characters in place, so the template has to be a
        // writable string, and root may take its value only after the call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "brim-stream-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    std::string root;
};

// The same story on both kinds: write, seek back and overwrite, write past the end,
// read it all back from the start.
void WriteSeekAndReadBack(Stream& writer, const std::function<std::unique_ptr<Stream>()>& reopen)
{
    // Five bytes put the position at 5, and four back from there is 1, so the 'a' replaces the 'e'
    // and gives "hallo". Position 7 lies past the length of 5. The single byte written there makes
    // the length 8 and leaves bytes 5 and 6 as zeros.
    writer.Write(Bytes("hello"));
    EXPECT_EQ(writer.Position(), 5);
    EXPECT_EQ(writer.Seek(-4, SeekOrigin::Current), 1);
    writer.WriteByte('a');
    writer.SetPosition(7);
    writer.Write(Bytes("!"));
    EXPECT_EQ(writer.Length(), 8);
    EXPECT_EQ(writer.Seek(0, SeekOrigin::End), 8);
    // Nine back from an end of 8 would be position -1.
    EXPECT_THROW(writer.Seek(-9, SeekOrigin::End), ArgumentOutOfRangeException);

    // Call reopen only after the last use of the writer, because the file variant closes the
    // writer inside it.
    std::unique_ptr<Stream> reader = reopen();
    std::uint8_t head[3];
    EXPECT_EQ(reader->Read(head), 3u);
    EXPECT_EQ(Text({head, head + 3}), "hal");
    EXPECT_EQ(reader->ReadByte(), 'l');
    // The explicit count of 4 keeps the zero bytes; built from the bare literal, the string would
    // stop after the "o".
    EXPECT_EQ(Text(reader->ReadToEnd()), std::string("o\0\0!", 4));
    // The end of the data is reported by return value, -1 for a byte and 0 for a block, not by an
    // exception.
    EXPECT_EQ(reader->ReadByte(), -1);
    EXPECT_EQ(reader->Read(head), 0u);
}

TEST(MemoryStreamTest, WritesSeeksAndReadsBack)
{
    auto stream = std::make_shared<MemoryStream>();
    WriteSeekAndReadBack(*stream, [&] {
        auto copy = std::make_unique<MemoryStream>(stream->ToArray());
        return copy;
    });
    // The position stood at 8 after the seek to the end, so shortening the stream has to pull it
    // back to the new length.
    stream->SetLength(2);
    EXPECT_EQ(Text(stream->Bytes()), "ha");
    EXPECT_EQ(stream->Position(), 2);
}

TEST(MemoryStreamTest, AClosedStreamRefusesUseButKeepsItsBytes)
{
    MemoryStream stream(Bytes("abc"));
    stream.Close();
    stream.Close();
    EXPECT_TRUE(stream.IsClosed());
    EXPECT_FALSE(stream.CanRead());
    EXPECT_THROW(stream.ReadByte(), ObjectDisposedException);
    EXPECT_THROW(stream.Write(Bytes("d")), ObjectDisposedException);
    EXPECT_EQ(Text(stream.ToArray()), "abc");
}

TEST_F(FileStreamTest, WritesSeeksAndReadsBack)
{
    const std::string path = root + "/data.bin";
    auto writer = FileStream::Create(path, true);
    EXPECT_TRUE(writer->CanWrite());
    EXPECT_FALSE(writer->CanRead());
    WriteSeekAndReadBack(*writer, [&] {
        writer->Close();
        return FileStream::Open(path);
    });
}

TEST_F(FileStreamTest, CreateTruncatesAndEachSideRefusesTheOther)
{
    const std::string path = root + "/data.bin";
    // The old text is longer than the new one on purpose: without truncation the file would read
    // back as "new content".
    File::WriteAllText(path, "old content");
    auto writer = FileStream::Create(path);
    EXPECT_THROW(writer->ReadByte(), NotSupportedException);
    writer->Write(Bytes("new"));
    writer->Close();
    EXPECT_EQ(File::ReadAllText(path), "new");

    auto reader = FileStream::Open(path);
    EXPECT_EQ(reader->Length(), 3);
    EXPECT_THROW(reader->WriteByte('x'), NotSupportedException);
    reader->Close();
    EXPECT_THROW(reader->ReadByte(), ObjectDisposedException);
}

TEST_F(FileStreamTest, OpeningWhatIsNotAReadableFileNamesThePath)
{
    // The second path is the folder itself, which exists but must be refused just like a missing
    // file.
    for (const std::string& path : {root + "/missing.bin", root}) {
        try {
            FileStream::Open(path);
            // Without this line an Open that returns normally would let the test pass unnoticed.
            ADD_FAILURE() << path << " opened";
        } catch (const IOException& e) {
            EXPECT_EQ(e.Path(), path);
        }
    }
    EXPECT_THROW(FileStream::Create(root + "/no/such/folder.bin"), IOException);
}

} // namespace
} // namespace Engine
