// The project's JSON writing settings and their contract resolver.
//
// The one thing the resolver decides is the key of a map entry whose key is an
// enumeration: the decimal text of the value ("2"), never its name. Engine::Json writes
// every enumeration-keyed map that way; KeyText is that rule, for writers that build
// their own objects. The saved game has no such map, so the resolver does not change it.
#pragma once

#include "engine/content/Json.h"
#include "engine/types/Object.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Brimrock::Flow {

class JsonCustomResolver final : public Engine::Object {
public:
    template <class E>
        requires std::is_enum_v<E>
    static std::string KeyText(E value)
    {
        return std::to_string(static_cast<long long>(value));
    }
};

// The settings that every project writer takes: the resolver and the engine's write options.
class JsonSerializerSettings final : public Engine::Object {
public:
    JsonSerializerSettings() : ContractResolver(std::make_shared<JsonCustomResolver>()) {}

    std::shared_ptr<JsonCustomResolver> ContractResolver;
    // Every field is written, defaults included (the stored record lists them all).
    Engine::Json::WriteContext Context() const { return {}; }
};

} // namespace Brimrock::Flow
