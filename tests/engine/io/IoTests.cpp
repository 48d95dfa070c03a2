// Files, folders, path helpers and the application folders.
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

namespace fs = std::filesystem;

// Each test works in a fresh folder under the system temp folder.
class IoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place and creates the folder, so it needs a
        // writable buffer; root is taken from it afterwards.
        std::string pattern = (fs::temp_directory_path() / "brim-io-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    // Pass relative names only: Combine lets a rooted part replace what came before it, so a
    // leading slash would lead out of the temporary folder.
    std::string At(std::string_view relative) const { return Path::Combine(root, relative); }

    std::string root;
};

// ---------------------------------------------------------------- File

TEST_F(IoTest, TextAndBytesRoundTrip)
{
    const std::string text = "h\xC3\xA9llo\nw\0rld";
    File::WriteAllText(At("a.txt"), std::string_view(text.data(), 13));
    EXPECT_EQ(File::ReadAllText(At("a.txt")), std::string(text.data(), 13));

    const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0, 128};
    File::WriteAllBytes(At("b.bin"), bytes);
    EXPECT_EQ(File::ReadAllBytes(At("b.bin")), bytes);

    // Shorter than the earlier content, so a write that did not truncate would leave a tail.
    File::WriteAllText(At("a.txt"), "short");
    EXPECT_EQ(File::ReadAllText(At("a.txt")), "short");
    File::AppendAllText(At("a.txt"), "+more");
    File::AppendAllText(At("new.txt"), "created");
    EXPECT_EQ(File::ReadAllText(At("a.txt")), "short+more");
    EXPECT_EQ(File::ReadAllText(At("new.txt")), "created");

    File::WriteAllText(At("empty.txt"), "");
    EXPECT_EQ(File::ReadAllText(At("empty.txt")), "");
    EXPECT_TRUE(File::Exists(At("empty.txt")));
}

TEST_F(IoTest, TextHasNoByteOrderMarkAndAReadDropsOne)
{
    File::WriteAllText(At("plain.txt"), "x");
    EXPECT_EQ(File::ReadAllBytes(At("plain.txt")), (std::vector<std::uint8_t>{'x'}));

    File::WriteAllBytes(At("bom.txt"), std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF, 'h', 'i'});
    EXPECT_EQ(File::ReadAllText(At("bom.txt")), "hi");
    // Only the text reader strips the three mark bytes; the byte reader returns all five.
    EXPECT_EQ(File::ReadAllBytes(At("bom.txt")).size(), 5u);
}

TEST_F(IoTest, MissingFilesAndFoldersAreReported)
{
    EXPECT_FALSE(File::TryReadAllText(At("nope.txt")));
    EXPECT_FALSE(File::TryReadAllBytes(At("nope.txt")));
    EXPECT_FALSE(File::Exists(root)) << "a folder is not a file";
    EXPECT_FALSE(File::TryReadAllText(root));
    try {
        File::ReadAllText(At("nope.txt"));
        FAIL() << "expected IOException";
    } catch (const IOException& e) {
        EXPECT_NE(std::string(e.what()).find("nope.txt"), std::string::npos);
        EXPECT_EQ(e.Path(), At("nope.txt"));
    }
    EXPECT_THROW(File::ReadAllBytes(At("nope.txt")), IOException);

    // Writers make the file only, never its folders.
    EXPECT_THROW(File::WriteAllText(At("sub/x.txt"), "x"), IOException);
    EXPECT_THROW(File::WriteAllTextAtomic(At("sub/x.txt"), "x"), IOException);
    EXPECT_FALSE(Directory::Exists(At("sub")));
}

TEST_F(IoTest, AtomicWriteReplacesContentAndLeavesNoTemporary)
{
    const std::string target = At("save.json");
    // Longer than the new content, so any leftover of the old file would show up in the
    // comparison.
    File::WriteAllText(target, "old content that is longer");
    // A temporary left over from an earlier crash is simply overwritten.
    File::WriteAllText(target + ".tmp", "half-writ");

    File::WriteAllTextAtomic(target, "new");
    EXPECT_EQ(File::ReadAllText(target), "new");
    // The write goes through the target's name plus .tmp; after success that name must be free
    // again.
    EXPECT_FALSE(fs::exists(target + ".tmp"));

    File::WriteAllBytesAtomic(target, std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_EQ(File::ReadAllBytes(target), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fs::exists(target + ".tmp"));

    File::WriteAllTextAtomic(At("fresh.json"), "{}");
    EXPECT_EQ(File::ReadAllText(At("fresh.json")), "{}");
    // Counting the files catches a temporary under some other name: only save.json and fresh.json
    // may remain.
    EXPECT_EQ(Directory::GetFiles(root).size(), 2u);
}

TEST_F(IoTest, AtomicWriteOverAFolderFailsAndCleansUp)
{
    Directory::CreateDirectory(At("taken/inner"));
    EXPECT_THROW(File::WriteAllTextAtomic(At("taken"), "x"), IOException);
    EXPECT_FALSE(fs::exists(At("taken.tmp")));
    EXPECT_TRUE(Directory::Exists(At("taken/inner")));
}

// What sits at the target or at its temporary is never written through or replaced unless
// it is a plain file: a link, a device node or a pipe stays what it was.
TEST_F(IoTest, AtomicWriteRefusesATargetOrTemporaryThatIsNotAPlainFile)
{
    File::WriteAllText(At("real.txt"), "kept");
    fs::create_symlink(At("real.txt"), At("link.txt"));
    // Nobody reads from this pipe, so an ordinary blocking open for writing would hang the test;
    // the write has to be refused without one.
    ASSERT_EQ(::mkfifo(At("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string target;
    };
    const Case cases[] = {
        {"a link to a file", At("link.txt")},
        {"a dangling link", [&] {
             // The link points to a file that does not exist. Following it would create
             // nowhere.txt, which the check after the loop rules out.
             fs::create_symlink(At("nowhere.txt"), At("dangling.txt"));
             return At("dangling.txt");
         }()},
        {"a named pipe", At("pipe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            File::WriteAllTextAtomic(c.target, "new");
            FAIL() << "expected IOException";
        } catch (const IOException& e) {
            EXPECT_EQ(e.Path(), c.target);
            EXPECT_NE(std::string(e.what()).find("is not a regular file"), std::string::npos) << e.what();
        }
        // symlink_status looks at the link itself, where status would follow it and find nothing
        // behind the dangling one.
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(c.target)) || fs::is_fifo(fs::status(c.target)));
        // Asked through symlink_status so that even a dangling link under the temporary's name
        // would count as present.
        EXPECT_FALSE(fs::exists(fs::symlink_status(c.target + ".tmp")));
    }
    EXPECT_EQ(File::ReadAllText(At("real.txt")), "kept");
    EXPECT_FALSE(fs::exists(At("nowhere.txt")));

    // A link planted as the temporary is not followed, and a folder there fails the write.
    const std::string target = At("save.json");
    File::WriteAllText(target, "old");
    // If the write followed this link, the new content would land in real.txt.
    fs::create_symlink(At("real.txt"), target + ".tmp");
    EXPECT_THROW(File::WriteAllTextAtomic(target, "new"), IOException);
    EXPECT_EQ(File::ReadAllText(At("real.txt")), "kept");
    EXPECT_EQ(File::ReadAllText(target), "old");
    fs::remove(target + ".tmp");
    Directory::CreateDirectory(target + ".tmp");
    EXPECT_THROW(File::WriteAllTextAtomic(target, "new"), IOException);
    EXPECT_EQ(File::ReadAllText(target), "old");
    // Clean-up after a failure covers what the write made itself, not a folder that was there
    // before.
    EXPECT_TRUE(Directory::Exists(target + ".tmp"));
}

TEST_F(IoTest, DeleteCopyMove)
{
    EXPECT_NO_THROW(File::Delete(At("absent")));
    File::WriteAllText(At("a"), "A");
    File::WriteAllText(At("b"), "B");

    // Copy and Move refuse an existing target unless the last argument is true.
    EXPECT_THROW(File::Copy(At("a"), At("b")), IOException);
    EXPECT_EQ(File::ReadAllText(At("b")), "B");
    File::Copy(At("a"), At("b"), true);
    EXPECT_EQ(File::ReadAllText(At("b")), "A");
    File::Copy(At("a"), At("c"));
    EXPECT_THROW(File::Copy(At("missing"), At("d")), IOException);

    EXPECT_THROW(File::Move(At("a"), At("c")), IOException);
    File::Move(At("a"), At("moved"));
    EXPECT_FALSE(File::Exists(At("a")));
    EXPECT_EQ(File::ReadAllText(At("moved")), "A");
    // c held A like moved, so it gets its own content to make the overwrite visible.
    File::WriteAllText(At("c"), "C");
    File::Move(At("c"), At("moved"), true);
    EXPECT_EQ(File::ReadAllText(At("moved")), "C");

    File::Delete(At("moved"));
    EXPECT_FALSE(File::Exists(At("moved")));
    Directory::CreateDirectory(At("dir"));
    // std::filesystem::remove would take an empty folder; Delete must refuse it.
    EXPECT_THROW(File::Delete(At("dir")), IOException);
}

// ---------------------------------------------------------------- Directory

TEST_F(IoTest, CreateAndDeleteFolders)
{
    Directory::CreateDirectory(At("a/b/c"));
    EXPECT_TRUE(Directory::Exists(At("a/b/c")));
    // Creating an existing folder is fine, but a file in the place of the folder or of one of its
    // parents is an error.
    EXPECT_NO_THROW(Directory::CreateDirectory(At("a/b/c")));
    File::WriteAllText(At("a/file"), "x");
    EXPECT_THROW(Directory::CreateDirectory(At("a/file")), IOException);
    EXPECT_THROW(Directory::CreateDirectory(At("a/file/sub")), IOException);
    EXPECT_FALSE(Directory::Exists(At("a/file")));

    EXPECT_THROW(Directory::Delete(At("a")), IOException) << "not empty";
    EXPECT_THROW(Directory::Delete(At("zzz")), IOException) << "missing";
    Directory::Delete(At("a/b/c"));
    EXPECT_FALSE(Directory::Exists(At("a/b/c")));
    Directory::Delete(At("a"), true);
    EXPECT_FALSE(Directory::Exists(At("a")));
}

TEST_F(IoTest, ListingsFilterByPatternAndAreSorted)
{
    for (const char* f : {"b.json", "a.json", "a.json.meta", "c.txt", "noext", "sub/d.json", "sub/deep/e.json", "sub/f.txt"}) {
        // For names in the root this is the root itself, which works because creating an existing
        // folder is not an error.
        Directory::CreateDirectory(Path::GetDirectoryName(At(f)));
        File::WriteAllText(At(f), f);
    }
    Directory::CreateDirectory(At("sub.json"));  // a folder matching a file pattern

    struct Case {
        const char* pattern;
        bool recursive;
        std::vector<std::string> expected;
    };
    // The expected names are relative to root and sorted. *.json takes neither a.json.meta, since
    // the pattern must cover the whole name, nor the folder sub.json. *.* also takes noext, which
    // has no dot.
    const std::vector<Case> cases = {
        {"*", false, {"a.json", "a.json.meta", "b.json", "c.txt", "noext"}},
        {"*.json", false, {"a.json", "b.json"}},
        {"?.json", false, {"a.json", "b.json"}},
        {"*.*", false, {"a.json", "a.json.meta", "b.json", "c.txt", "noext"}},
        {"*.json", true, {"a.json", "b.json", "sub/d.json", "sub/deep/e.json"}},
        {"*.txt", true, {"c.txt", "sub/f.txt"}},
        {"none*", true, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected;
        for (const auto& e : c.expected) expected.push_back(At(e));
        EXPECT_EQ(Directory::GetFiles(root, c.pattern, c.recursive), expected)
            << c.pattern << (c.recursive ? " recursive" : "");
    }

    EXPECT_EQ(Directory::GetDirectories(root), (std::vector<std::string>{At("sub"), At("sub.json")}));
    // The order is by bytes of the full path: the dot sorts before the slash, so sub.json comes
    // before sub/deep.
    EXPECT_EQ(Directory::GetDirectories(root, "*", true),
              (std::vector<std::string>{At("sub"), At("sub.json"), At("sub/deep")}));
    EXPECT_THROW(Directory::GetFiles(At("missing")), IOException);
}

TEST(PatternTest, WildcardTable)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The match covers the whole name and respects case. ? stands for one character, not one byte:
    // the accented letter in the table is two bytes in UTF-8. For abcbc against a*bc the star
    // cannot stop at the first bc, because a second bc would be left over; it has to take bc first
    // and let the last two letters match. *.* accepts names without a dot.
    const Case cases[] = {
        {"a.json", "*", true},        {"", "*", true},
        {"", "?", false},             {"a.json", "*.json", true},
        {"a.jsonx", "*.json", false}, {"a.json", "a.*", true},
        {"ab", "a?", true},           {"a", "a?", false},
        {"abc", "a?", false},         {"abc", "a*c", true},
        {"abcbc", "a*bc", true},      {"abcbd", "a*bc", false},
        {"A.json", "a.json", false},  {"x.y.z", "*.*.*", true},
        {"\xC3\xA9.txt", "?.txt", true}, {"aXbYc", "a*b*c", true},
        {"noext", "*.*", true},       {"a.b", "*.?", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Directory::MatchesPattern(c.name, c.pattern), c.matches) << c.name << " vs " << c.pattern;
}

// ---------------------------------------------------------------- Path

TEST(PathTest, CombineTable)
{
    EXPECT_EQ(Path::Combine("a", "b"), "a/b");
    EXPECT_EQ(Path::Combine("a/", "b"), "a/b");
    EXPECT_EQ(Path::Combine("a", "b", "c.txt"), "a/b/c.txt");
    // Empty parts add no separator, and a rooted part discards everything before it.
    EXPECT_EQ(Path::Combine("a", "", "c"), "a/c");
    EXPECT_EQ(Path::Combine("", "c"), "c");
    EXPECT_EQ(Path::Combine("a", "/abs", "c"), "/abs/c");
    EXPECT_EQ(Path::Combine(std::vector<std::string>{"x", "y", "z"}), "x/y/z");
    std::string owned = "owned";
    EXPECT_EQ(Path::Combine("/r", owned, std::string("s"), "t"), "/r/owned/s/t");
}

TEST(PathTest, NamePartsTable)
{
    struct Case {
        const char* path;
        const char* fileName;
        const char* withoutExtension;
        const char* extension;
        const char* directory;
    };
    // The extension starts at the last dot of the last part, so c.tar.gz gives .gz and the dot in
    // a.d/noext does not count. A leading dot counts too, which leaves .hidden with an empty name.
    // A closing dot gives no extension but is dropped from the name. A path ending in a slash has
    // no file name, and its directory is the path without the slash, while / alone has none.
    const Case cases[] = {
        {"a/b/c.txt", "c.txt", "c", ".txt", "a/b"},
        {"c.tar.gz", "c.tar.gz", "c.tar", ".gz", ""},
        {"/c.txt", "c.txt", "c", ".txt", "/"},
        {"a/b/", "", "", "", "a/b"},
        {"a/.hidden", ".hidden", "", ".hidden", "a"},
        {"a/name.", "name.", "name", "", "a"},
        {"a.d/noext", "noext", "noext", "", "a.d"},
        {"/", "", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Path::GetFileName(c.path), c.fileName);
        EXPECT_EQ(Path::GetFileNameWithoutExtension(c.path), c.withoutExtension);
        EXPECT_EQ(Path::GetExtension(c.path), c.extension);
        EXPECT_EQ(Path::GetDirectoryName(c.path), c.directory);
    }
}

TEST(PathTest, ChangeExtensionRootedAndFullPath)
{
    EXPECT_EQ(Path::ChangeExtension("a/b.txt", ".json"), "a/b.json");
    // A missing dot is added, a dot in a folder name is left alone, only the last extension is
    // replaced, and an empty one removes the dot as well.
    EXPECT_EQ(Path::ChangeExtension("a/b.txt", "json"), "a/b.json");
    EXPECT_EQ(Path::ChangeExtension("a.d/b", ".json"), "a.d/b.json");
    EXPECT_EQ(Path::ChangeExtension("a/b.tar.gz", ".zip"), "a/b.tar.zip");
    EXPECT_EQ(Path::ChangeExtension("a/b.txt", ""), "a/b");

    EXPECT_TRUE(Path::IsPathRooted("/x"));
    EXPECT_FALSE(Path::IsPathRooted("x/y"));
    EXPECT_FALSE(Path::IsPathRooted(""));

    // The path does not have to exist for its dots to be resolved; a relative one starts at the
    // current folder.
    EXPECT_EQ(Path::GetFullPath("/a/./b/../c"), "/a/c");
    EXPECT_EQ(Path::GetFullPath("x/y"), (fs::current_path() / "x/y").string());
}

TEST(PathTest, IsInsideTable)
{
    struct Case {
        const char* root;
        const char* candidate;
        bool inside;
    };
    // A relative candidate is taken from the root, so ../data/x leaves /data and comes back to
    // /data/x, which is inside. The comparison goes by whole path parts: /data2/a.bin shares the
    // letters of /data but not the folder. The root itself does not count as inside, and an empty
    // root or an empty candidate gives false.
    const Case cases[] = {
        {"/data", "/data/a.bin", true},
        {"/data/", "/data/sub/a.bin", true},
        {"/data", "/data/sub/../a.bin", true},
        {"/data", "/data/../etc/passwd", false},
        {"/data", "/data/sub/../../etc", false},
        {"/data", "/data2/a.bin", false},
        {"/data", "/data", false},
        {"/data", "/data/", false},
        {"/data", "/data/.", false},
        {"/data", "/", false},
        {"/data", "a/b.bin", true},
        {"/data", "../data/x", true},
        {"/data", "../x", false},
        {"/data", "a/../../x", false},
        {"/data", "//data//a", true},
        {"/data", "", false},
        {"", "/data/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::IsInside(c.root, c.candidate), c.inside) << c.root << " / " << c.candidate;
}

// Links inside the root are followed before the check: one leading out is outside, one
// leading to another place inside is inside.
TEST(PathTest, IsInsideResolvedFollowsLinks)
{
    std::string pattern = (fs::temp_directory_path() / "brim-inside-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path top(pattern);
    const fs::path data = top / "data";
    fs::create_directories(data / "sub");
    fs::create_directories(top / "outside");
    std::ofstream(top / "outside" / "secret.txt") << "x";
    fs::create_directory_symlink(top / "outside", data / "out");
    // A relative link target is read from the folder that holds the link, so alias leads to
    // data/sub.
    fs::create_directory_symlink("sub", data / "alias");
    fs::create_symlink(top / "outside" / "secret.txt", data / "sub" / "file-link");
    // Points to itself, so it can never be resolved; such a path has to count as outside.
    fs::create_symlink("loop", data / "loop");
    // Reaches the root by another name, to check that the root is resolved as well as the
    // candidate.
    fs::create_directory_symlink(data, top / "data-link");

    struct Case {
        std::string root;
        std::string candidate;
        bool inside;
    };
    const std::string root = data.string();
    // Files that do not exist yet are judged by the folders that do, so new/folders/x.csv is
    // accepted. In out/../sub/x.csv the text alone would give data/sub/x.csv, but out leads to
    // top/outside, whose parent is top, and the result is top/sub/x.csv, outside the root.
    const Case cases[] = {
        {root, "sub/new.csv", true},
        {root, "new/folders/x.csv", true},
        {root, "alias/x.csv", true},
        {root, "out/x.csv", false},
        {root, "out/../sub/x.csv", false},  // the link's parent is outside
        {root, "sub/file-link", false},
        {root, "loop/x", false},
        {root, (data / "out" / "x.csv").string(), false},
        {(top / "data-link").string(), "sub/x.csv", true},
        {(top / "data-link").string(), (data / "sub/x.csv").string(), true},
        {root, "../outside/x.csv", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Path::IsInsideResolved(c.root, c.candidate), c.inside) << c.root << " / " << c.candidate;
    EXPECT_TRUE(Path::IsInside(root, "out/x.csv")) << "the textual check does not see links";
    fs::remove_all(top);
}

// ---------------------------------------------------------------- AppPaths

class AppPathsTest : public IoTest {
protected:
    void TearDown() override
    {
        // The configured paths are static and would otherwise point other tests at the folder
        // removed in the next line.
        AppPaths::Reset();
        IoTest::TearDown();
    }
};

// Sets or clears an environment variable for the scope of a test.
class ScopedEnv {
public:
    // A null value clears the variable. The name is kept as a pointer and used again in the
    // destructor, so it must outlive the object; the tests pass literals.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // Copied before the change, because setenv may invalidate what getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty means the variable was not set, which is different from set to an empty string and is
    // restored by unsetting it.
    std::optional<std::string> old_;
};

TEST_F(AppPathsTest, DefaultsComeFromTheEnvironment)
{
    ScopedEnv content("BRIM_CONTENT_DIR", At("game-content").c_str());
    ScopedEnv data("BRIM_DATA_DIR", At("save").c_str());
    // Drops paths worked out earlier, so that the getters below read the variables just set.
    AppPaths::Reset();
    EXPECT_EQ(AppPaths::ContentPath(), At("game-content"));
    EXPECT_EQ(AppPaths::DataPath(), At("game-content"));
    EXPECT_EQ(AppPaths::StreamingAssetsPath(), At("game-content/StreamingAssets"));
    EXPECT_EQ(AppPaths::PersistentDataPath(), At("save"));
    EXPECT_EQ(AppPaths::TemporaryCachePath(), (fs::temp_directory_path() / "brimrock").string());
}

TEST_F(AppPathsTest, FallbacksWithoutEnvironment)
{
    ScopedEnv content("BRIM_CONTENT_DIR", nullptr);
    ScopedEnv data("BRIM_DATA_DIR", nullptr);
    // Set to a fixed value so the expected path does not depend on the user running the test.
    ScopedEnv home("HOME", "/home/tester");
    AppPaths::Reset();
    EXPECT_EQ(AppPaths::ContentPath(), (fs::current_path() / "content").string());
    EXPECT_EQ(AppPaths::PersistentDataPath(), "/home/tester/.local/share/brimrock");
}

TEST_F(AppPathsTest, ConfigureOverridesAndFillsTheRest)
{
    AppPathsConfig config;
    config.contentPath = At("c");
    config.persistentDataPath = At("p/q");
    AppPaths::Configure(config);
    EXPECT_EQ(AppPaths::ContentPath(), At("c"));
    EXPECT_EQ(AppPaths::StreamingAssetsPath(), At("c/StreamingAssets"));
    EXPECT_EQ(AppPaths::PersistentDataPath(), At("p/q"));

    LogCapture capture;
    EXPECT_EQ(AppPaths::EnsurePersistentDataPath(), At("p/q"));
    EXPECT_TRUE(Directory::Exists(At("p/q")));
    EXPECT_TRUE(capture.Contains(LogType::Log, At("p/q")));
    capture.Clear();
    AppPaths::EnsurePersistentDataPath();
    EXPECT_EQ(capture.Size(), 0u) << "nothing to create the second time";

    // A file stands where a parent folder is needed, so creation must fail; that is reported in
    // the log as an error and not thrown.
    File::WriteAllText(At("blocked"), "");
    config.persistentDataPath = At("blocked/sub");
    AppPaths::Configure(config);
    AppPaths::EnsurePersistentDataPath();
    EXPECT_TRUE(capture.Contains(LogType::Error, At("blocked/sub")));
}

} // namespace
} // namespace Engine
