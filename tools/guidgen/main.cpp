// Writes the asset-id table "guids" of the streaming assets: a JSON object from each
// content file's GUID to its project path ("content/Resources/Data/X.json").
//
// A JSON asset may fix its GUID with a top-level "$guid"; every other file gets one
// derived from its project path, so ids stay the same from build to build.
//
//   guidgen <content folder> <output file>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::uint64_t Fnv1a(const std::string& text, std::uint64_t seed)
{
    std::uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string PathGuid(const std::string& projectPath)
{
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx",
                  static_cast<unsigned long long>(Fnv1a(projectPath, 14695981039346656037ULL)),
                  static_cast<unsigned long long>(Fnv1a(projectPath, 0x84222325cbf29ce4ULL)));
    return buf;
}

bool IsHex32(const std::string& s)
{
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: guidgen <content folder> <output file>\n");
        return 2;
    }
    const fs::path content = fs::absolute(argv[1]);
    const fs::path output = fs::absolute(argv[2]);
    std::map<std::string, std::string> table; // ordered: the file is stable
    std::map<std::string, std::string> pathOfGuid;
    int errors = 0;
    for (const char* folder : {"Resources", "StreamingAssets"}) {
        fs::path root = content / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            if (fs::absolute(entry.path()) == output) continue;
            if (entry.path().filename().string().front() == '.') continue; // .gitkeep and the like
            if (entry.path().extension() == ".tmp") continue;
            std::string rel = fs::relative(entry.path(), content.parent_path()).generic_string();
            std::string guid;
            if (entry.path().extension() == ".json") {
                std::ifstream in(entry.path());
                std::stringstream ss;
                ss << in.rdbuf();
                auto doc = nlohmann::json::parse(ss.str(), nullptr, false);
                if (!doc.is_discarded() && doc.is_object() && doc.contains("$guid") && doc["$guid"].is_string())
                    guid = doc["$guid"].get<std::string>();
            }
            if (guid.empty()) guid = PathGuid(rel);
            std::transform(guid.begin(), guid.end(), guid.begin(), [](unsigned char c) { return std::tolower(c); });
            if (!IsHex32(guid)) {
                std::fprintf(stderr, "guidgen: %s: \"$guid\" must be 32 hexadecimal digits\n", rel.c_str());
                ++errors;
                continue;
            }
            if (auto dup = pathOfGuid.find(guid); dup != pathOfGuid.end()) {
                std::fprintf(stderr, "guidgen: %s and %s share the GUID %s\n", dup->second.c_str(), rel.c_str(), guid.c_str());
                ++errors;
                continue;
            }
            pathOfGuid[guid] = rel;
            table[guid] = rel;
        }
    }
    if (errors) return 1;
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const auto& [guid, path] : table) out[guid] = path;
    std::string text = out.dump(1) + "\n";
    // Leave the file untouched when nothing changed, so the build stays quiet.
    std::ifstream old(output);
    std::stringstream oldText;
    oldText << old.rdbuf();
    if (old && oldText.str() == text) return 0;
    old.close();
    fs::create_directories(output.parent_path());
    fs::path tmp = output;
    tmp += ".tmp";
    {
        std::ofstream o(tmp, std::ios::binary);
        o << text;
    }
    fs::rename(tmp, output);
    return 0;
}
