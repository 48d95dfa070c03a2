// Whole-file reads and writes. Paths are UTF-8 strings. Text is written as UTF-8 without a
// byte-order mark; a leading mark is dropped on read. Writers create the file only, never
// missing parent folders. Failures throw IOException naming the path, except the Try* forms.
#pragma once

#include "engine/io/IOException.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class File {
public:
    // True for an existing regular file (a folder is not a file).
    static bool Exists(const std::string& path);

    static std::optional<std::string> TryReadAllText(const std::string& path);
    static std::string ReadAllText(const std::string& path);
    static std::optional<std::vector<std::uint8_t>> TryReadAllBytes(const std::string& path);
    static std::vector<std::uint8_t> ReadAllBytes(const std::string& path);

    // Replaces the file's content (creating the file when missing).
    static void WriteAllText(const std::string& path, std::string_view text);
    static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
    static void AppendAllText(const std::string& path, std::string_view text);

    // Crash-safe replacement: writes "<path>.tmp", flushes it to the disk, then renames it
    // over the target. A reader sees either the old or the new content, never a mix, and no
    // temporary file is left behind on success or on a reported failure. A target that
    // exists and is not a regular file (a link, a device, a folder) is refused, never
    // replaced; the temporary is created by this call alone (a leftover plain file of a
    // write cut short is removed first; anything else in its place fails the write).
    static void WriteAllTextAtomic(const std::string& path, std::string_view text);
    static void WriteAllBytesAtomic(const std::string& path, std::span<const std::uint8_t> bytes);

    // Removes the file; nothing happens when it does not exist.
    static void Delete(const std::string& path);
    // Throws when the source is missing, or the target exists and overwrite is false.
    static void Copy(const std::string& source, const std::string& destination, bool overwrite = false);
    // Renames (copying across file systems); throws when the target exists and overwrite is false.
    static void Move(const std::string& source, const std::string& destination, bool overwrite = false);
};

} // namespace Engine
