// Path operations of the framework: streaming-asset file paths, extension and
// component removal by its own rules, URL prefixes for streaming-asset reads, separator
// clean-up and the pattern search of the tools. "Separator" is "/" on every platform
// this system runs on.
#pragma once

#include <string>
#include <string_view>

namespace Corvel {

enum class PathPatternType : int { File = 1, Directory = 2 };

class PathUtils {
public:
    static constexpr char DirectorySeparator = '/';
    static constexpr const char* CSV_EXTENSION = "csv";
    static constexpr const char* PNG_EXTENSION = "png";
    static constexpr const char* CAF_EXTENSION = "caf";
    static constexpr const char* WWW_FILE_PREFIX = "file://";
    static constexpr const char* WWW_JAR_PREFIX = "jar:";
    static constexpr const char* PATH_SEPARATORS = "/\\";

    // The streaming-assets folder.
    static std::string GetDataRoot();
    static std::string GetStreamingAssetsFile(std::string_view fileName, std::string_view extension = {});
    static std::string GetStreamingAssetsCsv(std::string_view fileName) { return GetStreamingAssetsFile(fileName, CSV_EXTENSION); }
    static std::string GetStreamingAssetsPng(std::string_view fileName) { return GetStreamingAssetsFile(fileName, PNG_EXTENSION); }
    static std::string GetStreamingAssetsCaf(std::string_view fileName) { return GetStreamingAssetsFile(fileName, CAF_EXTENSION); }

    // Platform join: a rooted component replaces the path; an empty one adds nothing.
    static std::string AppendPathComponent(std::string_view path, std::string_view component);
    // "{0}.{1}".
    static std::string AppendPathExtension(std::string_view path, std::string_view extension);
    // The text before the last "." found searching back from the second-to-last
    // character; empty when the text is shorter than 2 characters or that "." is
    // missing or first.
    static std::string RemovePathExtension(std::string_view path);
    // The same rule with the separator in place of ".".
    static std::string RemoveLastPathComponent(std::string_view path);
    static std::string AppendWwwFilePrefix(std::string_view path);
    static std::string AppendWwwJarPrefix(std::string_view path);
    // The text in double quotes, for a shell command line.
    static std::string ShellString(std::string_view text);
    // Split at "/" and "\", empty pieces dropped, joined with the separator.
    static std::string ValidatePathSeparators(std::string_view path);

    // Searches the application's data folder for one file or folder whose name is the
    // pattern's last component and whose folders end with the pattern's folder part
    // (tools only). Empty when none fits; a second fit is warned about.
    [[deprecated("tools only; prefer a known path")]] static std::string FindPathByPattern(std::string_view pattern,
                                                                                          PathPatternType type);
    // Compares the pattern's pieces, last first, with the directory's name and its
    // parents' names upward; an empty pattern passes.
    static bool IsDirectoryInDirectoriesPattern(std::string_view directory, std::string_view pattern);

private:
    static std::string RemoveLastAfter(std::string_view path, char mark);
};

} // namespace Corvel
