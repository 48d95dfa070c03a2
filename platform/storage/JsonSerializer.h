// Records as JSON, field by field, with converters that take over the form of chosen
// value types (colours, vectors).
//
//   JsonSerializerSettings settings;
//   settings.converters.push_back(std::make_shared<ColorConverter>());
//   JsonSerializer json(settings);
//   Json::Value v = json.ToJson(record);          // any type with a JSON form
//   json.Populate(v, other);                      // fills; JsonSerializationException
//
// A record lists its fields with BRIM_FIELDS; its members are its fields by name, in list
// order; missing members keep what the target holds, unknown ones are ignored. The
// serializer walks records, lists, maps, optionals and shared records itself, so a
// converter applies at any depth; everything else takes the engine's JSON form
// (engine/content/Json.h). An 8-bit colour without a converter is {"r","g","b","a"} bytes.
//
// The type-erased calls (WriteObject, ReadObject) work for classes registered with
// BRIM_SERIALIZABLE (or RegisterSerializable<T>()); the framework's data sources register
// their record type themselves.
#pragma once

#include "engine/content/Json.h"
#include "engine/math/Color.h"
#include "engine/types/TypeRegistry.h"

#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace Corvel {

using JsonValue = Engine::Json::Value;

class JsonSerializer;

// Takes over the JSON form of the types it can convert.
class JsonConverter {
public:
    virtual ~JsonConverter() = default;
    // `value` holds a value of a type CanConvert accepted; an empty one stands for null.
    virtual void WriteJson(JsonValue& writer, const std::any& value, const JsonSerializer& serializer) const = 0;
    // A value of `objectType` read from `reader`; errors propagate to the serializer's caller.
    virtual std::any ReadJson(const JsonValue& reader, Engine::TypeId objectType, const JsonSerializer& serializer) const = 0;
    virtual bool CanConvert(Engine::TypeId objectType) const = 0;
};

using JsonConverterPtr = std::shared_ptr<JsonConverter>;

// What happens to a member that already holds a record or a collection when it is read:
// Auto and Reuse fill it (lists get the read elements appended, maps the read keys set),
// Replace puts the read value in its place.
enum class ObjectCreationHandling : std::int32_t { Auto = 0, Reuse = 1, Replace = 2 };

enum class Formatting : std::int32_t { None = 0, Indented = 1 };

struct JsonSerializerSettings {
    ObjectCreationHandling objectCreationHandling = ObjectCreationHandling::Auto;
    // Indented text uses two spaces per level.
    Formatting formatting = Formatting::None;
    // Asked in order; the first that can convert a type writes and reads it.
    std::vector<JsonConverterPtr> converters;
};

// A JSON value that does not fit the type asked for, or a type without a JSON form.
class JsonSerializationException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace Internal {
template <class T>
struct IsSharedRecord : std::false_type {};
template <class E>
struct IsSharedRecord<std::shared_ptr<E>> : std::bool_constant<Engine::Reflected<E>> {};

// The type-erased form of a class, kept on its TypeInfo.
struct SerializableType {
    void (*write)(const JsonSerializer&, const Engine::Object&, JsonValue&) = nullptr;
    void (*read)(const JsonSerializer&, const JsonValue&, Engine::Object&, Engine::Json::ReadContext&) = nullptr;
};
} // namespace Internal

class JsonSerializer {
public:
    JsonSerializer() = default;
    explicit JsonSerializer(JsonSerializerSettings settings) : settings_(std::move(settings)) {}

    const JsonSerializerSettings& Settings() const { return settings_; }
    const JsonConverter* FindConverter(Engine::TypeId type) const;

    template <class T>
    JsonValue ToJson(const T& value) const
    {
        JsonValue out;
        Write(out, value);
        return out;
    }
    // Fills `target` from `json`; JsonSerializationException naming every member that did
    // not fit (what did fit is read).
    template <class T>
    void Populate(const JsonValue& json, T& target) const
    {
        Engine::Json::ReadContext ctx;
        Read(json, target, ctx);
        ThrowIfFailed(ctx);
    }
    template <class T>
    T FromJson(const JsonValue& json) const
    {
        T out{};
        Populate(json, out);
        return out;
    }

    // Null gives JSON null. JsonSerializationException for an unregistered class.
    JsonValue WriteObject(const Engine::Object* value) const;
    // A new object of `type` filled from `json`; null for JSON null.
    Engine::ObjectPtr ReadObject(const JsonValue& json, Engine::TypeId type) const;
    // The text of a value, indented as the settings ask.
    std::string Dump(const JsonValue& json) const;

    // One value; `out` is replaced.
    template <class T>
    void Write(JsonValue& out, const T& in) const;
    // One value, in place; problems go to `ctx`.
    template <class T>
    void Read(const JsonValue& in, T& out, Engine::Json::ReadContext& ctx) const;

private:
    template <class T>
    void ReadMember(const JsonValue& in, T& out, Engine::Json::ReadContext& ctx) const;
    bool Replaces() const { return settings_.objectCreationHandling == ObjectCreationHandling::Replace; }
    static void ThrowIfFailed(const Engine::Json::ReadContext& ctx);
    [[noreturn]] static void ThrowUnregistered(Engine::TypeId type);

    JsonSerializerSettings settings_;
};

// Gives T its type-erased JSON form (once; main thread).
template <class T>
void RegisterSerializable()
{
    static const bool registered = [] {
        auto& ext = const_cast<Engine::TypeInfo&>(*Engine::TypeOf<T>()).EnsureExtension<Internal::SerializableType>();
        ext.write = [](const JsonSerializer& s, const Engine::Object& o, JsonValue& out) { s.Write(out, dynamic_cast<const T&>(o)); };
        ext.read = [](const JsonSerializer& s, const JsonValue& in, Engine::Object& o, Engine::Json::ReadContext& ctx) {
            s.Read(in, dynamic_cast<T&>(o), ctx);
        };
        return true;
    }();
    (void)registered;
}

// ---------------------------------------------------------------- walker

template <class T>
void JsonSerializer::Write(JsonValue& out, const T& in) const
{
    using namespace Engine::Json::detail;
    if constexpr (std::is_copy_constructible_v<T>) {
        if (const JsonConverter* converter = FindConverter(Engine::TypeOf<T>())) {
            converter->WriteJson(out, std::any(in), *this);
            return;
        }
    }
    if constexpr (CustomWrite<T>) {
        Engine::Json::WriteContext ctx;
        in.WriteJson(out, ctx);
    } else if constexpr (Engine::Reflected<T>) {
        out = JsonValue::object();
        auto visit = [&](const char* name, const auto& field) {
            JsonValue member;
            Write(member, field);
            out[name] = std::move(member);
        };
        const_cast<T&>(in).VisitFields(visit);
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        out = JsonValue::array();
        for (const auto& element : in) {
            JsonValue item;
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                const bool b = element;
                Write(item, b);
            } else {
                Write(item, element);
            }
            out.push_back(std::move(item));
        }
    } else if constexpr (IsMap<T>::value) {
        out = JsonValue::object();
        for (const auto& [key, value] : in) {
            if constexpr (std::is_same_v<std::decay_t<decltype(key)>, std::string>) Write(out[key], value);
            else Write(out[std::to_string(static_cast<long long>(key))], value);
        }
    } else if constexpr (IsOptional<T>::value) {
        if (in) Write(out, *in);
        else out = nullptr;
    } else if constexpr (Internal::IsSharedRecord<T>::value) {
        if (in) Write(out, *in);
        else out = nullptr;
    } else if constexpr (std::is_same_v<T, Engine::Color32>) {
        out = JsonValue{{"r", in.r}, {"g", in.g}, {"b", in.b}, {"a", in.a}};
    } else {
        Engine::Json::WriteContext ctx;
        Engine::Json::Write(out, in, ctx);
    }
}

template <class T>
void JsonSerializer::Read(const JsonValue& in, T& out, Engine::Json::ReadContext& ctx) const
{
    using namespace Engine::Json::detail;
    if constexpr (std::is_copy_assignable_v<T>) {
        if (const JsonConverter* converter = FindConverter(Engine::TypeOf<T>())) {
            std::any value = converter->ReadJson(in, Engine::TypeOf<T>(), *this);
            if (const T* typed = std::any_cast<T>(&value)) out = *typed;
            else ctx.Error("the converter gave no " + Engine::TypeOf<T>()->FullName());
            return;
        }
    }
    if constexpr (CustomRead<T>) {
        out.ReadJson(in, ctx);
    } else if constexpr (Engine::Reflected<T>) {
        if (!in.is_object()) {
            ctx.Error("expected an object, found " + TypeNameOf(in));
            return;
        }
        auto visit = [&](const char* name, auto& field) {
            auto it = in.find(name);
            if (it == in.end()) return;
            Engine::Json::WhereScope where(ctx, ctx.where.empty() ? std::string(name) : ctx.where + "." + name);
            ReadMember(*it, field, ctx);
        };
        out.VisitFields(visit);
    } else if constexpr (IsVector<T>::value) {
        if (in.is_null()) {
            out.clear();
            return;
        }
        if (!in.is_array()) {
            ctx.Error("expected a list, found " + TypeNameOf(in));
            return;
        }
        if (Replaces()) out.clear();
        const std::string where = ctx.where;
        for (std::size_t i = 0; i < in.size(); ++i) {
            Engine::Json::WhereScope scope(ctx, where + "[" + std::to_string(i) + "]");
            typename T::value_type element{};
            Read(in[i], element, ctx);
            out.push_back(std::move(element));
        }
    } else if constexpr (IsArray<T>::value) {
        if (!in.is_array()) {
            ctx.Error("expected a list, found " + TypeNameOf(in));
            return;
        }
        for (std::size_t i = 0; i < out.size() && i < in.size(); ++i) ReadMember(in[i], out[i], ctx);
    } else if constexpr (IsMap<T>::value) {
        using K = typename T::key_type;
        if (in.is_null()) {
            out.clear();
            return;
        }
        if (!in.is_object()) {
            ctx.Error("expected an object, found " + TypeNameOf(in));
            return;
        }
        if (Replaces()) out.clear();
        for (auto it = in.begin(); it != in.end(); ++it) {
            K key{};
            if constexpr (std::is_same_v<K, std::string>) {
                key = it.key();
            } else {
                static_assert(std::is_enum_v<K> || std::is_integral_v<K>, "map keys must be text, numbers or enumerations");
                try {
                    key = static_cast<K>(std::stoll(it.key()));
                } catch (const std::exception&) {
                    ctx.Error("map key '" + it.key() + "' is not a number");
                    continue;
                }
            }
            ReadMember(it.value(), out[key], ctx);
        }
    } else if constexpr (IsOptional<T>::value) {
        if (in.is_null()) {
            out.reset();
            return;
        }
        if (!out || Replaces()) out.emplace();
        Read(in, *out, ctx);
    } else if constexpr (Internal::IsSharedRecord<T>::value) {
        if (in.is_null()) {
            out.reset();
            return;
        }
        if (!out || Replaces()) out = std::make_shared<typename T::element_type>();
        Read(in, *out, ctx);
    } else if constexpr (std::is_same_v<T, Engine::Color32>) {
        if (!in.is_object()) {
            ctx.Error("expected an object, found " + TypeNameOf(in));
            return;
        }
        const std::size_t errorsBefore = ctx.errors.size();
        int channels[4] = {out.r, out.g, out.b, out.a};
        static const char* const names[] = {"r", "g", "b", "a"};
        for (int i = 0; i < 4; ++i)
            if (auto it = in.find(names[i]); it != in.end()) Engine::Json::Read(*it, channels[i], ctx);
        for (int& c : channels)
            if (c < 0 || c > 255) ctx.Error("a colour channel must be 0..255, found " + std::to_string(c));
        if (ctx.errors.size() == errorsBefore) out = Engine::Color32(static_cast<std::uint8_t>(channels[0]), static_cast<std::uint8_t>(channels[1]),
                                            static_cast<std::uint8_t>(channels[2]), static_cast<std::uint8_t>(channels[3]));
    } else {
        Engine::Json::Read(in, out, ctx);
    }
}

template <class T>
void JsonSerializer::ReadMember(const JsonValue& in, T& out, Engine::Json::ReadContext& ctx) const
{
    // A record member is made anew under Replace, so what the JSON leaves out takes the
    // record's defaults rather than what the member held.
    if constexpr (Engine::Reflected<T> && !std::is_base_of_v<Engine::Object, T> && std::is_default_constructible_v<T> &&
                  std::is_move_assignable_v<T>) {
        if (Replaces() && in.is_object() && !FindConverter(Engine::TypeOf<T>())) out = T{};
    }
    Read(in, out, ctx);
}

} // namespace Corvel

// Registers the type-erased JSON form of T (T also needs its BRIM_TYPE or BRIM_RECORD).
#define BRIM_SERIALIZABLE(T) \
    static const bool BRIM_TYPES_CAT(brimSerializable_, __COUNTER__) = (::Corvel::RegisterSerializable<T>(), true);
