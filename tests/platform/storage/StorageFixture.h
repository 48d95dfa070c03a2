// Records, serializers and storages the framework storage tests share.
#pragma once

#include "engine/io/File.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "platform/storage/DataModel.h"
#include "platform/storage/FileSystemStorage.h"
#include "platform/storage/Serializers.h"

#include <cstdint>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace StorageTest {

// A BSON document of `depth` levels: each document's only member "a" is the next one.
inline std::vector<std::uint8_t> NestedBson(int depth)
{
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(depth) * 8 + 5);
    auto size = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (int level = 0; level < depth - 1; ++level) {
        size(static_cast<std::uint32_t>(5 + 8 * (depth - 1 - level)));
        out.insert(out.end(), {0x03, 'a', 0});
    }
    size(5);
    out.push_back(0);
    out.insert(out.end(), static_cast<std::size_t>(depth - 1), 0);
    return out;
}

struct Tint {
    std::string name;
    Engine::Color color;
    BRIM_FIELDS(name, color)
};

// A record as a game would keep one: plain values, a colour, a list of nested records.
class Settings : public Corvel::DataModel {
public:
    std::string name = "default";
    int volume = 5;
    Engine::Color accent = Engine::Color::white;
    Engine::Color32 badge{10, 20, 30, 255};
    Engine::Vector3 spawn;
    std::vector<Tint> tints;
    BRIM_FIELDS(name, volume, accent, badge, spawn, tints)

    void OnAfterLoad() override { ++afterLoadCalls; }
    void OnBeforeSave() override { ++beforeSaveCalls; }

    int afterLoadCalls = 0;
    int beforeSaveCalls = 0;
};

class Profile : public Corvel::DataModel {
public:
    int level = 1;
    BRIM_FIELDS(level)
};

// A serializer that is neither kind.
class OpaqueSerializer final : public Corvel::ISerializer {};

// A string serializer that fails or hands back a record of another type on request.
class ScriptedSerializer final : public Corvel::IStringSerializer {
public:
    std::string Serialize(const Engine::Object*) override
    {
        if (failWrite) throw std::runtime_error("cannot write");
        return "text";
    }
    Engine::ObjectPtr Deserialize(const std::string&, Engine::TypeId) override
    {
        if (failRead) throw std::runtime_error("cannot read");
        return answer;
    }
    bool failWrite = false;
    bool failRead = false;
    Engine::ObjectPtr answer;
};

// The device's file system with a fault injected at one step of a save: the named
// operation on the named kind of file throws, before or after it takes effect, as a
// crash at that point would leave the files.
class FaultyStorage final : public Corvel::CommonFileSystemStorage {
public:
    explicit FaultyStorage(std::string root) : root_(std::move(root)) {}

    std::string GetRootPath(Corvel::StorageScope scope) override { return root_ + "/" + Corvel::ToString(scope); }

    void DeleteFile(const std::string& path) override { Step("delete", path, [&] { CommonFileSystemStorage::DeleteFile(path); }); }
    void MoveFile(const std::string& source, const std::string& destination) override
    {
        Step("move", source, [&] { CommonFileSystemStorage::MoveFile(source, destination); });
    }
    void CreateDirectory(const std::string& path) override
    {
        createdDirectories.push_back(path);
        CommonFileSystemStorage::CreateDirectory(path);
    }
    std::unique_ptr<Engine::Stream> OpenFile(const std::string& path) override
    {
        std::unique_ptr<Engine::Stream> stream;
        Step("open", path, [&] { stream = CommonFileSystemStorage::OpenFile(path); });
        return stream;
    }

    // "delete", "move" or "open"; the path must end with `pathSuffix`.
    std::string failOperation;
    std::string pathSuffix;
    bool failAfter = false;
    std::vector<std::string> createdDirectories;

private:
    template <class F>
    void Step(const std::string& operation, const std::string& path, F&& action)
    {
        const bool hit = operation == failOperation && path.size() >= pathSuffix.size() &&
                         path.compare(path.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0;
        if (hit && !failAfter) throw Engine::IOException("injected fault before " + operation, path);
        action();
        if (hit) throw Engine::IOException("injected fault after " + operation, path);
    }

    std::string root_;
};

} // namespace StorageTest
