// Reading and writing records as JSON, field by field.
//
// Read(value, field, context) fills one field from a JSON value; Write does the
// reverse. Fields of reflected records (BRIM_FIELDS) are members by name, in list
// order; missing members keep their defaults; a member that maps to no field (a typo
// such as "Coins" for "coins") is ignored with a warning naming it. Members whose name
// starts with '$' belong to the content format and are never fields. Numbers,
// text, enums (as numbers), vectors ([x, y, z] or {"x":..}), colours, curves,
// gradients, lists, text-keyed and number-keyed maps and optionals are built in.
// Content-only forms:
//   {"$type": "Name", ...}   a polymorphic record (a registered class) for a shared_ptr field
//   {"$ref": "Path"}         another asset by resource path (shared_ptr field) or a
//                            prefab template (Handle field)
//   {"$path": "A/B"}         an object of the same prefab, by path below its root
//                            ("" is the root); a Handle to a component takes that
//                            object's first component of the field's class
// A class can take over its own form with member functions
//   void ReadJson(const Json::Value&, Json::ReadContext&) and
//   void WriteJson(Json::Value&, Json::WriteContext&) const.
// A reflected record can bound what it read with a member
//   void CheckContent(Json::ReadContext&)
// run after its fields: content is editor data, and a number far outside what the system
// can play (a collider of 1e19 m, a wave of a billion enemies) is refused with a warning
// naming the field (KeepWithin), the field keeping a safe value. A whole number too large
// for its field is refused the same way and the field keeps its default.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/math/Guid.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/math/VectorInt.h"
#include "engine/types/TypeRegistry.h"

#include "engine/content/JsonMembers.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Engine::Json {

// Keeps member order as written; finding a member by name costs O(1) in a large object
// (see JsonMembers.h).
using Value = nlohmann::basic_json<OrderedMembers>;

struct ReadContext {
    // The content file being read, for messages.
    std::string file;
    // Where in the file the reader is ("fields.hp"), for messages.
    std::string where;
    std::vector<std::string> errors;
    // Members that map to no field: the record still loads.
    std::vector<std::string> warnings;
    // Members the next record read takes as known although it has no field of that name
    // (a component's "enabled", which the prefab builder reads); used up by that read.
    std::vector<std::string> knownMembers;
    // The prefab being built, for {"$path"} references.
    GameObject* prefabRoot = nullptr;
    // Work that waits until the whole prefab exists (references inside it).
    std::vector<std::function<void()>> deferred;

    void Error(const std::string& message);
    void Warning(const std::string& message);
    bool Ok() const { return errors.empty(); }
};

// Sets a context's `where` for one nested read and puts the old one back when it ends,
// however it ends.
class WhereScope {
public:
    WhereScope(ReadContext& ctx, const std::string& where) : ctx_(ctx), saved_(ctx.where) { ctx.where = where; }
    ~WhereScope() { ctx_.where = saved_; }
    WhereScope(const WhereScope&) = delete;
    WhereScope& operator=(const WhereScope&) = delete;

private:
    ReadContext& ctx_;
    std::string saved_;
};

struct WriteContext {
    // Leave out fields whose value equals the default-constructed record's.
    bool skipDefaults = false;
};

// Finds a registered class by the text of a "$type" (full name, then simple name).
TypeId FindType(std::string_view name);
// Loads another asset for a {"$ref"}; errors go to the context. Defined by Resources.
ObjectPtr LoadReferencedAsset(const std::string& path, TypeId wanted, ReadContext& ctx);
GameObject* LoadReferencedPrefab(const std::string& path, ReadContext& ctx);
// The resource path an asset was loaded from, or empty.
std::string ResourcePathOf(const Object* asset);

// Type-erased readers of registered classes (filled by BRIM_ASSET / BRIM_RECORD / BRIM_COMPONENT).
struct JsonType {
    void (*read)(Object& target, const Value& value, ReadContext& ctx) = nullptr;
    void (*write)(const Object& source, Value& value, WriteContext& ctx) = nullptr;
};

template <class T> void Read(const Value& value, T& out, ReadContext& ctx);
template <class T> void Write(Value& value, const T& in, WriteContext& ctx);

namespace detail {

template <class F> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class F> struct IsArray : std::false_type {};
template <class T, std::size_t N> struct IsArray<std::array<T, N>> : std::true_type {};
template <class F> struct IsMap : std::false_type {};
template <class K, class V> struct IsMap<std::map<K, V>> : std::true_type {};
template <class K, class V> struct IsMap<std::unordered_map<K, V>> : std::true_type {};
template <class F> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class F> struct IsShared : std::false_type {};
template <class T> struct IsShared<std::shared_ptr<T>> : std::true_type {};
template <class F> struct IsHandle : std::false_type {};
template <class T> struct IsHandle<Handle<T>> : std::true_type {};

// Whether an integer JSON number fits the integer type U.
template <class U>
bool FitsInteger(const Value& value)
{
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<U>::max());
    const long long n = value.get<long long>();
    if constexpr (std::is_signed_v<U>)
        return n >= static_cast<long long>(std::numeric_limits<U>::min()) &&
               n <= static_cast<long long>(std::numeric_limits<U>::max());
    else
        return n >= 0 && static_cast<unsigned long long>(n) <= static_cast<unsigned long long>(std::numeric_limits<U>::max());
}

template <class T>
concept CustomRead = requires(T& t, const Value& v, ReadContext& c) { t.ReadJson(v, c); };
template <class T>
concept CustomWrite = requires(const T& t, Value& v, WriteContext& c) { t.WriteJson(v, c); };

std::string TypeNameOf(const Value& value);
// A number as a person reads it ("1e+10", "0.5", "NaN"): `digits` significant digits, 7
// for a float's, 9 for anything else.
std::string NumberText(double value, int digits = 9);
bool ReadFloat(const Value& value, float& out, ReadContext& ctx);
bool ReadNumberArray(const Value& value, float* out, std::size_t count, const char* const* names, ReadContext& ctx);
void WriteNumberArray(Value& value, const float* in, std::size_t count);
ObjectPtr CreatePolymorphic(const Value& value, TypeId base, ReadContext& ctx);
void ReadRegistered(Object& target, const Value& value, ReadContext& ctx);
void WriteRegistered(const Object& source, Value& value, WriteContext& ctx, bool withType);
void ReadCurve(const Value& value, AnimationCurve& out, ReadContext& ctx);
void WriteCurve(Value& value, const AnimationCurve& in);
void ReadGradient(const Value& value, Gradient& out, ReadContext& ctx);
void WriteGradient(Value& value, const Gradient& in);
void ResolvePath(const std::string& path, TypeId wanted, std::function<void(SceneObject*)> assign, ReadContext& ctx);
template <class T>
concept CheckedContent = requires(T& t, ReadContext& c) { t.CheckContent(c); };

// One warning per member of `object` that is neither a field nor known nor a '$' member.
void WarnUnknownMembers(const Value& object, const std::vector<const char*>& fields,
                        const std::vector<std::string>& known, ReadContext& ctx);

struct FieldReader {
    const Value* object;
    ReadContext* ctx;
    std::vector<const char*> visited;
    template <class F>
    void operator()(const char* name, F& field)
    {
        visited.push_back(name);
        auto it = object->find(name);
        if (it == object->end()) return;
        std::string saved = ctx->where;
        ctx->where = saved.empty() ? std::string(name) : saved + "." + name;
        Read(*it, field, *ctx);
        ctx->where = std::move(saved);
    }
};

struct FieldWriter {
    Value* object;
    WriteContext* ctx;
    template <class F>
    void operator()(const char* name, F& field)
    {
        Value v;
        Write(v, field, *ctx);
        (*object)[name] = std::move(v);
    }
};

template <class T>
void ReadFields(const Value& value, T& out, ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("expected an object, found " + TypeNameOf(value));
        return;
    }
    std::vector<std::string> known = std::move(ctx.knownMembers);
    ctx.knownMembers.clear();
    FieldReader reader{&value, &ctx, {}};
    out.VisitFields(reader);
    WarnUnknownMembers(value, reader.visited, known, ctx);
    if constexpr (CheckedContent<T>) out.CheckContent(ctx);
}

template <class T>
void WriteFields(Value& value, const T& in, WriteContext& ctx)
{
    if (!value.is_object()) value = Value::object();
    FieldWriter writer{&value, &ctx};
    const_cast<T&>(in).VisitFields(writer);
    if (ctx.skipDefaults) {
        if constexpr (std::is_default_constructible_v<T>) {
            Value defaults = Value::object();
            WriteContext plain;
            T fresh{};
            FieldWriter dw{&defaults, &plain};
            fresh.VisitFields(dw);
            for (auto it = defaults.begin(); it != defaults.end(); ++it)
                if (value.contains(it.key()) && value[it.key()] == it.value()) value.erase(it.key());
        }
    }
}

} // namespace detail

template <class T>
void Read(const Value& value, T& out, ReadContext& ctx)
{
    using namespace detail;
    if constexpr (CustomRead<T>) {
        out.ReadJson(value, ctx);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (value.is_boolean()) out = value.get<bool>();
        else if (value.is_number_integer()) out = value.get<long long>() != 0;
        else ctx.Error("expected a boolean, found " + TypeNameOf(value));
    } else if constexpr (std::is_enum_v<T>) {
        if (!value.is_number_integer()) ctx.Error("expected an enumeration number, found " + TypeNameOf(value));
        else if (!FitsInteger<std::underlying_type_t<T>>(value)) ctx.Warning(value.dump() + " does not fit the field; its default is kept");
        else out = static_cast<T>(value.get<long long>());
    } else if constexpr (std::is_integral_v<T>) {
        if (value.is_number_integer()) {
            if (!FitsInteger<T>(value)) ctx.Warning(value.dump() + " does not fit the field; its default is kept");
            else if (value.is_number_unsigned()) out = static_cast<T>(value.get<unsigned long long>());
            else out = static_cast<T>(value.get<long long>());
        } else if (value.is_number_float() && value.get<double>() == std::floor(value.get<double>())) {
            // Whole numbers written as 3.0: within [min, max] of the field, whose ends are
            // -2^digits (signed) or 0 and 2^digits - 1.
            const double whole = value.get<double>();
            const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
            if (whole >= end || whole < (std::is_signed_v<T> ? -end : 0.0))
                ctx.Warning(value.dump() + " does not fit the field; its default is kept");
            else out = static_cast<T>(whole);
        } else {
            ctx.Error("expected a whole number, found " + TypeNameOf(value));
        }
    } else if constexpr (std::is_floating_point_v<T>) {
        if (value.is_number()) out = static_cast<T>(value.get<double>());
        else if (value.is_string() && (value == "Infinity" || value == "-Infinity" || value == "NaN"))
            out = value == "NaN" ? T(NAN) : (value == "Infinity" ? T(INFINITY) : T(-INFINITY));
        else ctx.Error("expected a number, found " + TypeNameOf(value));
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (value.is_string()) out = value.get<std::string>();
        else if (value.is_null()) out.clear();
        else ctx.Error("expected a text, found " + TypeNameOf(value));
    } else if constexpr (std::is_same_v<T, Vector2>) {
        static const char* const names[] = {"x", "y"};
        ReadNumberArray(value, &out.x, 2, names, ctx);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        static const char* const names[] = {"x", "y", "z"};
        ReadNumberArray(value, &out.x, 3, names, ctx);
    } else if constexpr (std::is_same_v<T, Vector4>) {
        static const char* const names[] = {"x", "y", "z", "w"};
        ReadNumberArray(value, &out.x, 4, names, ctx);
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        static const char* const names[] = {"x", "y", "z", "w"};
        ReadNumberArray(value, &out.x, 4, names, ctx);
    } else if constexpr (std::is_same_v<T, Color>) {
        static const char* const names[] = {"r", "g", "b", "a"};
        if (value.is_array() && value.size() == 3) {
            out.a = 1.0f;
            ReadNumberArray(value, &out.r, 3, names, ctx);
        } else {
            ReadNumberArray(value, &out.r, 4, names, ctx);
        }
    } else if constexpr (std::is_same_v<T, Rect>) {
        static const char* const names[] = {"x", "y", "width", "height"};
        float f[4] = {out.x, out.y, out.width, out.height};
        if (ReadNumberArray(value, f, 4, names, ctx)) out = Rect(f[0], f[1], f[2], f[3]);
    } else if constexpr (std::is_same_v<T, Vector2Int> || std::is_same_v<T, Vector3Int>) {
        constexpr std::size_t n = std::is_same_v<T, Vector2Int> ? 2 : 3;
        static const char* const names[] = {"x", "y", "z"};
        float f[3] = {};
        if (ReadNumberArray(value, f, n, names, ctx)) {
            out.x = static_cast<int>(f[0]);
            out.y = static_cast<int>(f[1]);
            if constexpr (n == 3) out.z = static_cast<int>(f[2]);
        }
    } else if constexpr (std::is_same_v<T, Bounds>) {
        Vector3 c = out.center, s = out.Size();
        if (value.is_object() && value.contains("center")) Read(value["center"], c, ctx);
        if (value.is_object() && value.contains("size")) Read(value["size"], s, ctx);
        out = Bounds(c, s);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        ReadCurve(value, out, ctx);
    } else if constexpr (std::is_same_v<T, Gradient>) {
        ReadGradient(value, out, ctx);
    } else if constexpr (std::is_same_v<T, Guid>) {
        if (!value.is_string() || !Guid::TryParse(value.get<std::string>(), out))
            ctx.Error("expected a GUID text, found " + TypeNameOf(value));
    } else if constexpr (IsOptional<T>::value) {
        if (value.is_null()) out.reset();
        else {
            typename T::value_type v{};
            Read(value, v, ctx);
            out = std::move(v);
        }
    } else if constexpr (IsVector<T>::value) {
        if (value.is_null()) { out.clear(); return; }
        if (!value.is_array()) { ctx.Error("expected a list, found " + TypeNameOf(value)); return; }
        // Sized first: references inside the prefab are filled in later through the
        // elements' addresses, which must not move.
        out.clear();
        out.resize(value.size());
        std::string saved = ctx.where;
        for (std::size_t i = 0; i < value.size(); ++i) {
            ctx.where = saved + "[" + std::to_string(i) + "]";
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool b = false; // vector<bool> hands out proxies, not references
                Read(value[i], b, ctx);
                out[i] = b;
            } else {
                Read(value[i], out[i], ctx);
            }
        }
        ctx.where = saved;
    } else if constexpr (IsArray<T>::value) {
        if (!value.is_array()) { ctx.Error("expected a list, found " + TypeNameOf(value)); return; }
        for (std::size_t i = 0; i < out.size() && i < value.size(); ++i) Read(value[i], out[i], ctx);
    } else if constexpr (IsMap<T>::value) {
        using K = typename T::key_type;
        if (value.is_null()) { out.clear(); return; }
        if (!value.is_object()) { ctx.Error("expected an object, found " + TypeNameOf(value)); return; }
        out.clear();
        for (auto it = value.begin(); it != value.end(); ++it) {
            K key{};
            if constexpr (std::is_same_v<K, std::string>) key = it.key();
            else if constexpr (std::is_enum_v<K> || std::is_integral_v<K>) {
                try {
                    key = static_cast<K>(std::stoll(it.key()));
                } catch (...) {
                    ctx.Error("map key '" + it.key() + "' is not a number");
                    continue;
                }
            } else static_assert(sizeof(K) == 0, "map keys must be text, numbers or enumerations");
            Read(it.value(), out[key], ctx);
        }
    } else if constexpr (IsShared<T>::value) {
        using E = typename T::element_type;
        if (value.is_null()) { out.reset(); return; }
        if (value.is_object() && value.contains("$ref")) {
            if constexpr (std::is_base_of_v<Object, E> || std::is_polymorphic_v<E>) {
                ObjectPtr asset = LoadReferencedAsset(value["$ref"].get<std::string>(), TypeOf<E>(), ctx);
                out = std::dynamic_pointer_cast<E>(asset);
            } else {
                ctx.Error("a $ref needs a field of an asset class");
            }
            return;
        }
        if (value.is_object() && value.contains("$type")) {
            if constexpr (std::is_polymorphic_v<E>) {
                ObjectPtr made = CreatePolymorphic(value, TypeOf<E>(), ctx);
                out = std::dynamic_pointer_cast<E>(made);
                if (made && !out) ctx.Error("'" + value["$type"].get<std::string>() + "' is not a " + TypeOf<E>()->FullName());
                return;
            }
        }
        if constexpr (!std::is_abstract_v<E> && std::is_default_constructible_v<E>) {
            if (!out) out = std::make_shared<E>();
            Read(value, *out, ctx);
        } else {
            ctx.Error("the field needs a \"$type\" or a \"$ref\"");
        }
    } else if constexpr (IsHandle<T>::value) {
        using E = typename T::element_type;
        if (value.is_null()) { out.Reset(); return; }
        if (value.is_object() && value.contains("$ref")) {
            GameObject* prefab = LoadReferencedPrefab(value["$ref"].get<std::string>(), ctx);
            if constexpr (std::is_same_v<E, GameObject>) out = T(prefab);
            else if (prefab) {
                E* comp = nullptr;
                if constexpr (std::is_base_of_v<Transform, E>) comp = dynamic_cast<E*>(prefab->GetTransform());
                else comp = prefab->GetComponent<E>();
                if (!comp) ctx.Error("the prefab '" + value["$ref"].get<std::string>() + "' has no " + TypeOf<E>()->FullName());
                out = T(comp);
            }
            return;
        }
        if (value.is_object() && value.contains("$path")) {
            T* target = &out;
            ResolvePath(value["$path"].get<std::string>(), TypeOf<E>(),
                        [target](SceneObject* found) { *target = T(dynamic_cast<E*>(found)); }, ctx);
            return;
        }
        ctx.Error("expected {\"$path\": ...} or {\"$ref\": ...} for an object reference, found " + TypeNameOf(value));
    } else if constexpr (std::is_base_of_v<Object, T> && requires { TypeOf<T>(); }) {
        if constexpr (Reflected<T>) ReadFields(value, out, ctx);
        else ReadRegistered(out, value, ctx);
    } else if constexpr (Reflected<T>) {
        ReadFields(value, out, ctx);
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this field type: add BRIM_FIELDS or ReadJson");
    }
}

template <class T>
void Write(Value& value, const T& in, WriteContext& ctx)
{
    using namespace detail;
    if constexpr (CustomWrite<T>) {
        in.WriteJson(value, ctx);
    } else if constexpr (std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, std::string>) {
        value = in;
    } else if constexpr (std::is_enum_v<T>) {
        value = static_cast<long long>(in);
    } else if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(in)) value = "NaN";
        else if (std::isinf(in)) value = in > 0 ? "Infinity" : "-Infinity";
        else value = in;
    } else if constexpr (std::is_same_v<T, Vector2>) {
        WriteNumberArray(value, &in.x, 2);
    } else if constexpr (std::is_same_v<T, Vector3>) {
        WriteNumberArray(value, &in.x, 3);
    } else if constexpr (std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion>) {
        WriteNumberArray(value, &in.x, 4);
    } else if constexpr (std::is_same_v<T, Color>) {
        WriteNumberArray(value, &in.r, 4);
    } else if constexpr (std::is_same_v<T, Rect>) {
        float f[4] = {in.x, in.y, in.width, in.height};
        WriteNumberArray(value, f, 4);
    } else if constexpr (std::is_same_v<T, Vector2Int>) {
        value = Value::array({in.x, in.y});
    } else if constexpr (std::is_same_v<T, Vector3Int>) {
        value = Value::array({in.x, in.y, in.z});
    } else if constexpr (std::is_same_v<T, Bounds>) {
        value = Value::object();
        Write(value["center"], in.center, ctx);
        Write(value["size"], in.Size(), ctx);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        WriteCurve(value, in);
    } else if constexpr (std::is_same_v<T, Gradient>) {
        WriteGradient(value, in);
    } else if constexpr (std::is_same_v<T, Guid>) {
        value = in.ToString("N");
    } else if constexpr (IsOptional<T>::value) {
        if (!in) value = nullptr;
        else Write(value, *in, ctx);
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        value = Value::array();
        for (const auto& e : in) {
            Value v;
            if constexpr (std::is_same_v<std::decay_t<decltype(e)>, bool> || std::is_same_v<typename T::value_type, bool>) {
                const bool b = e;
                Write(v, b, ctx);
            } else {
                Write(v, e, ctx);
            }
            value.push_back(std::move(v));
        }
    } else if constexpr (IsMap<T>::value) {
        value = Value::object();
        for (const auto& [k, v] : in) {
            std::string key;
            if constexpr (std::is_same_v<std::decay_t<decltype(k)>, std::string>) key = k;
            else key = std::to_string(static_cast<long long>(k));
            Write(value[key], v, ctx);
        }
    } else if constexpr (IsShared<T>::value) {
        if (!in) { value = nullptr; return; }
        using E = typename T::element_type;
        std::string ref;
        if constexpr (std::is_base_of_v<Object, E>) ref = ResourcePathOf(in.get());
        if (!ref.empty()) { value = Value{{"$ref", ref}}; return; }
        if constexpr (std::is_polymorphic_v<E>) {
            const Object* obj = dynamic_cast<const Object*>(in.get());
            if (obj && obj->GetType() != TypeOf<E>()) { WriteRegistered(*obj, value, ctx, true); return; }
        }
        if constexpr (Reflected<E>) WriteFields(value, *in, ctx);
        else if constexpr (std::is_base_of_v<Object, E>) WriteRegistered(*in, value, ctx, true);
    } else if constexpr (IsHandle<T>::value) {
        auto* obj = in.Get();
        if (!obj) { value = nullptr; return; }
        // A loaded prefab template (or a component of its root) is written as the reference
        // it was read from, so a record that names a prefab reads back.
        const GameObject* root = nullptr;
        if constexpr (std::is_same_v<typename T::element_type, GameObject>) root = obj;
        else if constexpr (std::is_base_of_v<Component, typename T::element_type>) root = obj->GetGameObject();
        if (std::string ref = root ? ResourcePathOf(root) : std::string(); !ref.empty()) { value = Value{{"$ref", ref}}; return; }
        if constexpr (std::is_base_of_v<Component, typename T::element_type>)
            value = Value{{"$path", obj->GetTransform()->HierarchyPath()}};
        else if constexpr (std::is_same_v<typename T::element_type, GameObject>)
            value = Value{{"$path", obj->GetTransform()->HierarchyPath()}};
        else value = nullptr;
    } else if constexpr (Reflected<T>) {
        WriteFields(value, in, ctx);
    } else {
        static_assert(sizeof(T) == 0, "no JSON form for this field type: add BRIM_FIELDS or WriteJson");
    }
}

// The largest distance and size content may give in metres, on any axis.
constexpr float MaxContentExtent = 10000.0f;

// A number read from content kept within [min, max] (and finite): otherwise a warning
// naming the field and the value, and the field takes `fallback`. Returns whether the value
// was kept.
template <class T>
bool KeepWithin(ReadContext& ctx, const char* field, T& value, T min, T max, T fallback)
{
    static_assert(std::is_arithmetic_v<T>);
    bool fits = value >= min && value <= max;
    if constexpr (std::is_floating_point_v<T>) fits = fits && std::isfinite(value);
    if (fits) return true;
    WhereScope scope(ctx, ctx.where.empty() ? std::string(field) : ctx.where + "." + field);
    const int digits = std::is_same_v<T, float> ? 7 : 9;
    ctx.Warning(detail::NumberText(static_cast<double>(value), digits) + " is outside " +
                detail::NumberText(static_cast<double>(min), digits) + ".." +
                detail::NumberText(static_cast<double>(max), digits) + "; " +
                detail::NumberText(static_cast<double>(fallback), digits) + " is used");
    value = fallback;
    return false;
}
// Every component within +-limit.
bool KeepWithin(ReadContext& ctx, const char* field, Vector3& value, float limit, const Vector3& fallback);

// Registers the JSON readers of class T (used by the registration macros).
template <class T>
void RegisterJsonType()
{
    auto& info = const_cast<TypeInfo&>(*TypeOf<T>());
    JsonType& jt = info.EnsureExtension<JsonType>();
    jt.read = [](Object& target, const Value& value, ReadContext& ctx) {
        T* typed = dynamic_cast<T*>(&target);
        if (!typed) return;
        if constexpr (detail::CustomRead<T>) typed->ReadJson(value, ctx);
        else if constexpr (Reflected<T>) detail::ReadFields(value, *typed, ctx);
    };
    jt.write = [](const Object& source, Value& value, WriteContext& ctx) {
        const T* typed = dynamic_cast<const T*>(&source);
        if (!typed) return;
        if constexpr (detail::CustomWrite<T>) typed->WriteJson(value, ctx);
        else if constexpr (Reflected<T>) detail::WriteFields(value, *typed, ctx);
    };
}

// Parses text; on failure returns false and writes a message naming the line and column.
// Never throws for any text: every error of the JSON package (a syntax error, a number too
// large for a double such as 1e999) is a false with its message, and so is anything after
// the value, a NUL byte included.
bool Parse(std::string_view text, Value& out, std::string& error);
std::string Dump(const Value& value, int indent = -1);

} // namespace Engine::Json
