// Path text helpers with the platform's semantics, on '/'-separated UTF-8 strings. They
// look at the text only (no disk access) except GetFullPath, which reads the working folder.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Path {
public:
    // Joins parts with '/', skipping empty parts; a rooted part discards what came before
    // ("a" + "/b" -> "/b"), as the platform does.
    static std::string Combine(std::initializer_list<std::string_view> parts);
    static std::string Combine(const std::vector<std::string>& parts);
    template <class... Rest>
    static std::string Combine(std::string_view first, std::string_view second, const Rest&... rest)
    {
        return Combine({first, second, std::string_view(rest)...});
    }

    // "a/b.txt" -> "b.txt"; "a/b/" -> "".
    static std::string GetFileName(std::string_view path);
    // "a/b.tar.gz" -> "b.tar"; ".hidden" -> "".
    static std::string GetFileNameWithoutExtension(std::string_view path);
    // The extension with its dot ("a/b.tar.gz" -> ".gz"); "" when none or the name ends in '.'.
    static std::string GetExtension(std::string_view path);
    // "a/b/c.txt" -> "a/b"; "c.txt" -> ""; "/c.txt" -> "/"; "/" -> "".
    static std::string GetDirectoryName(std::string_view path);
    // Replaces the extension; the new one may be given with or without its dot. An empty
    // extension removes the old one together with its dot.
    static std::string ChangeExtension(std::string_view path, std::string_view extension);
    static bool IsPathRooted(std::string_view path);
    // Absolute (against the working folder) and with "." and ".." resolved.
    static std::string GetFullPath(std::string_view path);

    // True when candidate, once normalised, lies strictly under root: "..", "." and repeated
    // separators cannot escape it, and "/data2" is not under "/data". A relative candidate
    // is taken relative to root; the root itself is not inside. Purely textual: a symbolic
    // link inside root that points elsewhere is not detected.
    static bool IsInside(std::string_view root, std::string_view candidate);
    // The same after resolving the symbolic links of both paths (of the part that exists):
    // a link inside root that leads elsewhere is outside, one that leads back inside is
    // inside. For paths that something is about to be written to. False when a path cannot
    // be resolved (a loop of links, no permission).
    static bool IsInsideResolved(std::string_view root, std::string_view candidate);
};

} // namespace Engine
